#pragma once

// The scheme library for a web page, as C functions: decoding a file's bytes,
// encoding a scheme over an old file's bytes, the catalogues a page shows, and
// a file shared as a link.
//
// Memory: the caller allocates its inputs (malloc and free are exported) and
// frees them. What a function hands back (JSON text, or the encoded bytes)
// belongs to the library and stays valid until the next call of a function
// declared here. JSON is UTF-8; option ids are the catalogue's words
// ("TurnTime"), weapon records are arrays in file order [Ammo, Power, Delay, Crate].

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// {"options": [{"id", "caption", "kind": "number"|"code"|"switch", "first" and
//   "last" (numbers only), "items": [...] (lists only), "startup": text or
//   false}...] in catalogue order,
//  "weaponSlots": 45, "weaponNames": [44 names; slot 44 has none],
//  "fields": [{"caption", "record": index in a record, "first", "last",
//   "items": [...], "startup", "extraItem": {"text": "Inf", "value": 10} or null}...]
//   in panel order}
const char *vallorn_catalogue(void);

// All or nothing, as the editor loads a file:
// {"ok": true, "options": [{"id", "position", "byte", and "value": text (null
//   when the byte names no item: the option keeps what it had) or "on": bool}...]
//   in file order, "weapons": [45 records]}
// {"ok": false, "problem": "TooShort"|"BadValue", "position", "option": id or
//   null, "reason": the editor's sentences}
const char *vallorn_decode(const uint8_t *bytes, size_t size);

// Lays a scheme over an old file's bytes as the editor saves it: every byte
// the layout does not write keeps its value, the result is at least 229 bytes
// long. options: lines "id=value" (a list's item text, or true/false for a
// switch); an option not named keeps its start-up value. weapons: 45 records
// of four values, 180 in all.
// {"ok": true, "size": bytes at vallorn_encoded()}
// {"ok": false, "problem": "Unencodable"|"BadInput", "option": id or null,
//   "slot": -1 or a slot, "reason": the editor's sentence}
const char *vallorn_encode(const char *options, const int16_t *weapons, const uint8_t *old, size_t oldSize);
const uint8_t *vallorn_encoded(void);

// A link to the page at base (UTF-8) that carries the file: its name (UTF-8,
// a plain file name) and every one of its bytes.
// {"ok": true, "link": text}
// {"ok": false, "problem": "TooLong"|"BadName", "reason": a sentence for the user}
const char *vallorn_link_make(const char *base, const char *name, const uint8_t *bytes, size_t size);

// What a link carries; text is the whole link or its fragment (after '#').
// The bytes are not loaded: vallorn_decode says whether they are a scheme.
// {"ok": true, "name": text, "bytes": [numbers, 0 to 255]}
// {"ok": false, "problem": "Damaged"|"Version", "reason": a sentence for the user}
const char *vallorn_link_read(const char *text);

#ifdef __cplusplus
}
#endif
