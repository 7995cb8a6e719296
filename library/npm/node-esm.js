// In Node the package is an ES module, where there is no __dirname; the
// glue only makes the folder it would load files from out of it, and it
// loads none: the WebAssembly is inside the glue (SINGLE_FILE).
var __dirname = '';
