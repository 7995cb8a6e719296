// Run inside the glue's factory, before anything of its own.

// In Node the package is an ES module, where there is no __dirname; the
// glue only makes the folder it would load files from out of it, and it
// loads none: the WebAssembly is inside the glue (SINGLE_FILE).
var __dirname = '';

// The WebAssembly is in the glue as a data: address, which the glue itself
// would fetch() in a browser or worker; a page whose Content Security Policy
// keeps data: out of connect-src (as a bare default-src 'self' does) then
// logs a violation before the glue falls back to decoding it. Decoded here,
// the same way in every environment, nothing is fetched.
Module['instantiateWasm'] = function (imports, receiveInstance) {
    WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(function (output) {
        receiveInstance(output.instance, output.module);
    }, readyPromiseReject);
    return {};
};
