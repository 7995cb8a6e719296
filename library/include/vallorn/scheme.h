/*
 * vallorn/scheme.h: the scheme files (.wsc) of the game Vallorn, read and
 * written exactly as the Vallorn Scheme Editor reads and writes them.
 *
 * A scheme holds 27 options and, for each of 45 weapon slots, a record of
 * four numbers (Ammo, Power, Delay, Crate). Options are named by their ids
 * ("TurnTime"), which vallorn_scheme_option() lists.
 *
 * Every function may be called from several threads at once. The library
 * keeps nothing between calls: what a function hands over belongs to the
 * caller, who frees it with the function its comment names. Texts are UTF-8
 * and end with a NUL. Catalogue texts (ids, captions, items, weapon names)
 * live as long as the library is loaded and are never freed.
 */
#ifndef VALLORN_SCHEME_H
#define VALLORN_SCHEME_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(VALLORN_SCHEME_BUILDING)
#define VALLORN_SCHEME_API __declspec(dllexport)
#else
#define VALLORN_SCHEME_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VALLORN_SCHEME_API __attribute__((visibility("default")))
#else
#define VALLORN_SCHEME_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define VALLORN_SCHEME_OPTION_COUNT 27
#define VALLORN_SCHEME_WEAPON_SLOTS 45
/* The fields of a weapon record, in the file's order. */
#define VALLORN_SCHEME_AMMO 0
#define VALLORN_SCHEME_POWER 1
#define VALLORN_SCHEME_DELAY 2
#define VALLORN_SCHEME_CRATE 3

/* The library's version, "MAJOR.MINOR.PATCH"; the major number is the
 * shared library's (libvallorn-scheme.so.1). */
VALLORN_SCHEME_API const char *vallorn_scheme_version(void);

/* ---- The catalogue ---------------------------------------------------- */

typedef enum vallorn_scheme_kind {
    VALLORN_SCHEME_NUMBER_LIST = 0, /* a list of numbers, first to last */
    VALLORN_SCHEME_CODE_LIST = 1,   /* a list of words, each a code in the file */
    VALLORN_SCHEME_SWITCH = 2       /* on or off */
} vallorn_scheme_kind;

typedef struct vallorn_scheme_option_info {
    const char *id;      /* "TurnTime" */
    const char *caption; /* as the editor's window shows it: "Turn Time" */
    vallorn_scheme_kind kind;
    int first, last;          /* a number list's range; 0 otherwise */
    int item_count;           /* the list's items; 0 for a switch */
    const char *const *items; /* item_count texts, in the list's order */
    const char *startup;      /* the value a new scheme holds: the first item, or NULL for a switch (off) */
    int position;             /* 1-based position of the option's byte in a file */
} vallorn_scheme_option_info;

/* Option 0 to 26, in the editor's order (its first page, then the second
 * page's switches and lists); NULL for any other number. */
VALLORN_SCHEME_API const vallorn_scheme_option_info *vallorn_scheme_option(int option);

/* The option with this id, or -1. */
VALLORN_SCHEME_API int vallorn_scheme_option_index(const char *id);

/* The name of a weapon slot, 0 to 44 ("Bazooka"; slot 44 holds no weapon and
 * is called "Slot 44"); NULL for any other slot. */
VALLORN_SCHEME_API const char *vallorn_scheme_weapon_name(int slot);

/* The slot with this name, or -1. */
VALLORN_SCHEME_API int vallorn_scheme_weapon_index(const char *name);

typedef struct vallorn_scheme_field_info {
    const char *caption;      /* "Ammo", "Delay", "Power", "Crate" */
    int record;               /* where it lands in a record: VALLORN_SCHEME_AMMO ... */
    int first, last;          /* the numbers the editor's list offers */
    int startup;              /* the value a new scheme holds */
    const char *extra_item;   /* "Inf" after Ammo's numbers, or NULL */
    int extra_value;          /* the number extra_item stands for; 0 without one */
} vallorn_scheme_field_info;

/* The weapon panel's four fields, 0 to 3, in the panel's order (Ammo,
 * Delay, Power, Crate); NULL for any other number. */
VALLORN_SCHEME_API const vallorn_scheme_field_info *vallorn_scheme_field(int field);

/* ---- Failures ----------------------------------------------------------- */

typedef enum vallorn_scheme_problem {
    VALLORN_SCHEME_OK = 0,
    VALLORN_SCHEME_TOO_SHORT = 1,   /* decode: the bytes end before position 221 */
    VALLORN_SCHEME_BAD_VALUE = 2,   /* decode: a number the option's list does not offer */
    VALLORN_SCHEME_UNENCODABLE = 3, /* encode: a value a scheme file cannot hold */
    VALLORN_SCHEME_BAD_INPUT = 4,   /* an argument the function cannot take (a null pointer,
                                       an unknown option, an item its list lacks) */
    VALLORN_SCHEME_LINK_TOO_LONG = 5, /* link: longer than 2,000 characters */
    VALLORN_SCHEME_LINK_BAD_NAME = 6, /* link: the name is not a plain file name */
    VALLORN_SCHEME_LINK_DAMAGED = 7,  /* link: cut short, altered, or no scheme link */
    VALLORN_SCHEME_LINK_VERSION = 8,  /* link: a later form than this library reads */
    VALLORN_SCHEME_NO_MEMORY = 9
} vallorn_scheme_problem;

/* Why a call failed. A caller starts with one set to zero
 * (vallorn_scheme_failure failure = {0};) and passes a pointer to it, or
 * NULL when the reason does not matter; each call frees what it held, then
 * fills it on failure. reason belongs to the failure: free it with
 * vallorn_scheme_failure_clear() once done. */
typedef struct vallorn_scheme_failure {
    vallorn_scheme_problem problem;
    int position; /* decode: the 1-based position of the missing or bad byte; else 0 */
    int option;   /* the option concerned, or -1 */
    int slot;     /* encode: the weapon slot whose value a byte cannot hold, or -1 */
    char *reason; /* whole sentences, as the editor says them; NULL on success */
} vallorn_scheme_failure;

/* Frees the reason and sets the failure back to a success; NULL is allowed. */
VALLORN_SCHEME_API void vallorn_scheme_failure_clear(vallorn_scheme_failure *failure);

/* ---- Schemes ------------------------------------------------------------ */

/* 27 option values and 45 weapon records. */
typedef struct vallorn_scheme vallorn_scheme;

/* A new scheme, as the editor starts: every list on its first item, every
 * switch off, every weapon at the panel's start-up values. NULL when memory
 * runs out. Freed by vallorn_scheme_free(). */
VALLORN_SCHEME_API vallorn_scheme *vallorn_scheme_new(void);

/* A copy, freed by vallorn_scheme_free(); NULL when memory runs out. */
VALLORN_SCHEME_API vallorn_scheme *vallorn_scheme_copy(const vallorn_scheme *scheme);

/* NULL is allowed. */
VALLORN_SCHEME_API void vallorn_scheme_free(vallorn_scheme *scheme);

/* Decodes a file's bytes, all or nothing, as the editor loads a file: the
 * scheme, or NULL with the failure filled in (the problem, the position, the
 * option and the editor's sentences). Only the first 221 bytes are read.
 * An option whose code byte names no item of its list keeps its start-up
 * value, as in a freshly started editor; vallorn_scheme_read_byte() tells. */
VALLORN_SCHEME_API vallorn_scheme *vallorn_scheme_decode(const uint8_t *bytes, size_t size,
                                                         vallorn_scheme_failure *failure);

/* The value of a list option: one of its items. NULL for a switch or a
 * number outside 0 to 26. Valid until the option is set again or the scheme
 * is freed. */
VALLORN_SCHEME_API const char *vallorn_scheme_get_text(const vallorn_scheme *scheme, int option);

/* A switch: 1 on, 0 off; -1 for a list option or a number outside 0 to 26. */
VALLORN_SCHEME_API int vallorn_scheme_get_switch(const vallorn_scheme *scheme, int option);

/* What vallorn_scheme_decode() found at the option's position: the byte,
 * 0 to 255, with *has_item set to 1 when it names an item of the list (a
 * switch's byte always does) and 0 when the option kept its start-up value.
 * -1 for a scheme that was not decoded, or a number outside 0 to 26.
 * has_item may be NULL. Setting the option does not change this. */
VALLORN_SCHEME_API int vallorn_scheme_read_byte(const vallorn_scheme *scheme, int option, int *has_item);

/* Sets a list option to a text, which should be one of its items, exactly.
 * Any text is taken here, as the editor keeps a value it cannot show;
 * vallorn_scheme_encode() refuses one the list does not hold, with the
 * editor's sentence. A switch fails with VALLORN_SCHEME_BAD_INPUT. */
VALLORN_SCHEME_API vallorn_scheme_problem vallorn_scheme_set_text(vallorn_scheme *scheme, int option,
                                                                  const char *text,
                                                                  vallorn_scheme_failure *failure);

/* Sets a switch on (any non-zero) or off. */
VALLORN_SCHEME_API vallorn_scheme_problem vallorn_scheme_set_switch(vallorn_scheme *scheme, int option, int on,
                                                                    vallorn_scheme_failure *failure);

/* A weapon record into record[4], in the file's order (VALLORN_SCHEME_AMMO
 * ...). Returns 0, or -1 for a slot outside 0 to 44. */
VALLORN_SCHEME_API int vallorn_scheme_get_weapon(const vallorn_scheme *scheme, int slot, int16_t record[4]);

/* Sets a weapon record. Any number is taken here, as the editor takes a
 * value from a file; vallorn_scheme_encode() refuses one a byte cannot hold. */
VALLORN_SCHEME_API vallorn_scheme_problem vallorn_scheme_set_weapon(vallorn_scheme *scheme, int slot,
                                                                    const int16_t record[4],
                                                                    vallorn_scheme_failure *failure);

/* Encodes a scheme over an old file's bytes (old may be NULL when old_size
 * is 0), as the editor saves it: every byte the layout does not write keeps
 * its old value, and the file is at least 229 bytes long. Returns the new
 * bytes, *size set to their number, freed by vallorn_scheme_bytes_free();
 * or NULL with the failure filled in: a value a file cannot hold, named by
 * option or slot, with the editor's sentence. */
VALLORN_SCHEME_API uint8_t *vallorn_scheme_encode(const vallorn_scheme *scheme, const uint8_t *old,
                                                  size_t old_size, size_t *size,
                                                  vallorn_scheme_failure *failure);

/* Frees what vallorn_scheme_encode() and vallorn_scheme_link_read() return;
 * NULL is allowed. */
VALLORN_SCHEME_API void vallorn_scheme_bytes_free(uint8_t *bytes);

/* ---- Links -------------------------------------------------------------- */

/* A link to the web page at base that carries a whole file: its name (a
 * plain file name, no folder) and every one of its bytes. Returns the link,
 * freed by vallorn_scheme_text_free(), or NULL with the failure filled in
 * (too long for a chat, or not a plain name). */
VALLORN_SCHEME_API char *vallorn_scheme_link_make(const char *base, const char *name, const uint8_t *bytes,
                                                  size_t size, vallorn_scheme_failure *failure);

/* What a link carries; text is the whole link or the part after its '#'.
 * Returns the file's bytes (*size of them; the pointer is not NULL for an
 * empty file) with *name set to its name, both freed by the caller
 * (vallorn_scheme_bytes_free(), vallorn_scheme_text_free()); or NULL with
 * the failure filled in. The bytes are not checked as a scheme:
 * vallorn_scheme_decode() does that. */
VALLORN_SCHEME_API uint8_t *vallorn_scheme_link_read(const char *text, char **name, size_t *size,
                                                     vallorn_scheme_failure *failure);

/* Frees a text the library handed over; NULL is allowed. */
VALLORN_SCHEME_API void vallorn_scheme_text_free(char *text);

#ifdef __cplusplus
}
#endif

#endif
