// The module emscripten makes of library/src/scheme.cpp (scheme-module.js in
// the package): the C functions of vallorn/scheme.h, with pointers and
// size_t as numbers (wasm32), over the module's memory.

export interface SchemeModule {
    // Views of the memory; replaced when it grows, so read them after each call.
    readonly HEAPU8: Uint8Array;
    readonly HEAP16: Int16Array;
    readonly HEAP32: Int32Array;
    readonly HEAPU32: Uint32Array;
    _malloc(size: number): number;
    _free(pointer: number): void;
    UTF8ToString(pointer: number): string;
    stringToUTF8(text: string, pointer: number, size: number): void;
    lengthBytesUTF8(text: string): number;

    _vallorn_scheme_version(): number;
    _vallorn_scheme_option(option: number): number;
    _vallorn_scheme_option_index(id: number): number;
    _vallorn_scheme_weapon_name(slot: number): number;
    _vallorn_scheme_weapon_index(name: number): number;
    _vallorn_scheme_field(field: number): number;
    _vallorn_scheme_failure_clear(failure: number): void;
    _vallorn_scheme_new(): number;
    _vallorn_scheme_copy(scheme: number): number;
    _vallorn_scheme_free(scheme: number): void;
    _vallorn_scheme_decode(bytes: number, size: number, failure: number): number;
    _vallorn_scheme_get_text(scheme: number, option: number): number;
    _vallorn_scheme_get_switch(scheme: number, option: number): number;
    _vallorn_scheme_read_byte(scheme: number, option: number, hasItem: number): number;
    _vallorn_scheme_set_text(scheme: number, option: number, text: number, failure: number): number;
    _vallorn_scheme_set_switch(scheme: number, option: number, on: number, failure: number): number;
    _vallorn_scheme_get_weapon(scheme: number, slot: number, record: number): number;
    _vallorn_scheme_set_weapon(scheme: number, slot: number, record: number, failure: number): number;
    _vallorn_scheme_encode(scheme: number, old: number, oldSize: number, size: number, failure: number): number;
    _vallorn_scheme_bytes_free(bytes: number): void;
    _vallorn_scheme_link_make(base: number, name: number, bytes: number, size: number, failure: number): number;
    _vallorn_scheme_link_read(text: number, name: number, size: number, failure: number): number;
    _vallorn_scheme_text_free(text: number): void;
}

declare function createModule(settings?: object): Promise<SchemeModule>;
export default createModule;
