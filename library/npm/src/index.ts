// vallorn-scheme: the scheme files (.wsc) of the game Vallorn, read and
// written exactly as the Vallorn Scheme Editor does, through its C library
// (vallorn/scheme.h) built as WebAssembly, which this file loads before any
// import of it completes.
//
// The shapes are those of the library's Python module. Nothing here knows
// the file format: option ids, which options are switches, weapon names,
// field captions and their record order and the fields' extra items all
// come from the library's catalogue. Every call frees what it put into the
// module's memory before it returns or throws.

import createModule from './scheme-module.js';
import type { SchemeModule } from './scheme-module.js';

/** What went wrong, as SchemeError.problem names it. */
export type Problem =
    | 'TooShort'
    | 'BadValue'
    | 'Unencodable'
    | 'BadInput'
    | 'TooLong'
    | 'BadName'
    | 'Damaged'
    | 'Version'
    | 'NoMemory';

/** A weapon slot's record: its fields by caption. */
export interface WeaponRecord {
    Ammo: number;
    Power: number;
    Delay: number;
    Crate: number;
}

/** A scheme as decode() gives it. */
export interface Scheme {
    /** Every option by id: a list's item text, or true/false for a switch. */
    options: Record<string, string | boolean>;
    /**
     * The options whose code byte named no item of their list, by id: the
     * byte. Such an option holds its start-up value, as in a freshly started
     * editor.
     */
    codesWithoutItem: Record<string, number>;
    /** The 45 weapon slots by name, in file order; the last is "Slot 44". */
    weapons: Record<string, WeaponRecord>;
}

/**
 * What encode() takes: a Scheme, changed or not, or any part of one. Options,
 * weapons and fields left out keep their start-up values. A field with an
 * extra item (Ammo's "Inf") also takes that item's text.
 */
export interface SchemeInput {
    options?: Record<string, string | boolean>;
    /** Read by nobody: a decoded scheme may be handed back as it is. */
    codesWithoutItem?: Record<string, number>;
    weapons?: Record<string, Partial<Record<keyof WeaponRecord, number | string>>>;
}

/** One option of the catalogue, as the editor's window offers it. */
export interface OptionInfo {
    /** "TurnTime" */
    readonly id: string;
    /** As the editor's window shows it: "Turn Time". */
    readonly caption: string;
    /** A list of numbers, a list of words (each a code in the file), or on/off. */
    readonly kind: 'number' | 'code' | 'switch';
    /** A number list's range; 0 for the others. */
    readonly first: number;
    readonly last: number;
    /** The list's items in its order; none for a switch. */
    readonly items: readonly string[];
    /** The value a new scheme holds: the first item, or false for a switch. */
    readonly startup: string | boolean;
    /** The 1-based position of the option's byte in a file. */
    readonly position: number;
}

/** One field of the editor's weapon panel. */
export interface FieldInfo {
    /** "Ammo", "Delay", "Power", "Crate" */
    readonly caption: string;
    /** Where it lands in a weapon record of the file (0 to 3). */
    readonly record: number;
    /** The numbers the panel's list offers. */
    readonly first: number;
    readonly last: number;
    /** The panel's list: first to last, then the extra item if any. */
    readonly items: readonly string[];
    /** The value a new scheme holds. */
    readonly startup: number;
    /** An item after the numbers ("Inf") and the number it stands for. */
    readonly extraItem: { readonly text: string; readonly value: number } | null;
}

/** What the library offers, as the editor's windows show it. */
export interface Catalogue {
    /** The options in the editor's order. */
    readonly options: readonly OptionInfo[];
    /** The weapon slots' names in file order. */
    readonly weapons: readonly string[];
    /** The weapon panel's fields in the panel's order. */
    readonly fields: readonly FieldInfo[];
}

/** A file a link carries. */
export interface LinkedFile {
    name: string;
    bytes: Uint8Array;
}

/** A failure of the library, with the editor's sentences as its message. */
export class SchemeError extends Error {
    /** The sentences alone, as the message holds them. */
    readonly reason: string;

    /**
     * @param problem what went wrong
     * @param reason the editor's sentences
     * @param position decode: the 1-based position of a missing or bad byte; else 0
     * @param option the id of the option concerned, or null
     * @param slot encode: the weapon slot whose value a byte cannot hold, or null
     */
    constructor(
        readonly problem: Problem,
        reason: string,
        readonly position = 0,
        readonly option: string | null = null,
        readonly slot: number | null = null,
    ) {
        super(reason);
        this.name = 'SchemeError';
        this.reason = reason;
    }
}

const m: SchemeModule = await createModule();

// The C enums of vallorn/scheme.h, by value.
const problems: Readonly<Record<number, Problem>> = {
    1: 'TooShort',
    2: 'BadValue',
    3: 'Unencodable',
    4: 'BadInput',
    5: 'TooLong',
    6: 'BadName',
    7: 'Damaged',
    8: 'Version',
    9: 'NoMemory',
};
const kinds = ['number', 'code', 'switch'] as const;

// The structures' fields, at their offsets in wasm32 (4-byte ints and pointers).
const OptionInfoAt = { id: 0, caption: 4, kind: 8, first: 12, last: 16, itemCount: 20, items: 24, startup: 28, position: 32 };
const FieldInfoAt = { caption: 0, record: 4, first: 8, last: 12, startup: 16, extraItem: 20, extraValue: 24 };
const FailureAt = { problem: 0, position: 4, option: 8, slot: 12, reason: 16, size: 20 };
const recordSize = 4 * 2; // int16_t[4]

const int32 = (pointer: number): number => m.HEAP32[pointer >> 2];
const pointerAt = (pointer: number): number => m.HEAPU32[pointer >> 2];
const textAt = (pointer: number): string => m.UTF8ToString(pointerAt(pointer));

function readCatalogue(): Catalogue {
    const options: OptionInfo[] = [];
    for (let p; (p = m._vallorn_scheme_option(options.length)); ) {
        const kind = kinds[int32(p + OptionInfoAt.kind)];
        const items: string[] = [];
        for (let i = 0; i < int32(p + OptionInfoAt.itemCount); ++i)
            items.push(textAt(pointerAt(p + OptionInfoAt.items) + 4 * i));
        options.push({
            id: textAt(p + OptionInfoAt.id),
            caption: textAt(p + OptionInfoAt.caption),
            kind,
            first: int32(p + OptionInfoAt.first),
            last: int32(p + OptionInfoAt.last),
            items: Object.freeze(items),
            startup: pointerAt(p + OptionInfoAt.startup) ? textAt(p + OptionInfoAt.startup) : false,
            position: int32(p + OptionInfoAt.position),
        });
    }
    const weapons: string[] = [];
    for (let p; (p = m._vallorn_scheme_weapon_name(weapons.length)); )
        weapons.push(m.UTF8ToString(p));
    const fields: FieldInfo[] = [];
    for (let p; (p = m._vallorn_scheme_field(fields.length)); ) {
        const first = int32(p + FieldInfoAt.first);
        const last = int32(p + FieldInfoAt.last);
        const extraItem = pointerAt(p + FieldInfoAt.extraItem)
            ? Object.freeze({ text: textAt(p + FieldInfoAt.extraItem), value: int32(p + FieldInfoAt.extraValue) })
            : null;
        const items: string[] = [];
        for (let n = first; n <= last; ++n)
            items.push(String(n));
        if (extraItem)
            items.push(extraItem.text);
        fields.push({
            caption: textAt(p + FieldInfoAt.caption),
            record: int32(p + FieldInfoAt.record),
            first,
            last,
            items: Object.freeze(items),
            startup: int32(p + FieldInfoAt.startup),
            extraItem,
        });
    }
    return Object.freeze({
        options: Object.freeze(options.map((o) => Object.freeze(o))),
        weapons: Object.freeze(weapons),
        fields: Object.freeze(fields.map((f) => Object.freeze(f))),
    });
}

// Read once: the catalogue never changes while the module lives.
const known = readCatalogue();
const optionIndex = new Map(known.options.map((o, i) => [o.id, i]));
const slotIndex = new Map(known.weapons.map((name, slot) => [name, slot]));
const fieldByCaption = new Map(known.fields.map((f) => [f.caption, f]));
const recordOrder = [...known.fields].sort((a, b) => a.record - b.record);

function show(value: unknown): string {
    if (typeof value === 'string')
        return JSON.stringify(value);
    if (typeof value !== 'object' || value === null)
        return String(value);
    try {
        return JSON.stringify(value);
    } catch {
        return String(value);
    }
}

function noMemory(): SchemeError {
    return new SchemeError('NoMemory', 'There is not enough memory.');
}

// What one call puts into the module's memory, let go of in reverse order
// when the call ends, however it ends.
class Scope {
    private readonly cleanups: (() => void)[] = [];

    later(cleanup: () => void): void {
        this.cleanups.push(cleanup);
    }

    alloc(size: number): number {
        const p = m._malloc(Math.max(size, 1));
        if (!p)
            throw noMemory();
        this.later(() => m._free(p));
        m.HEAPU8.fill(0, p, p + size);
        return p;
    }

    bytes(data: Uint8Array): number {
        const p = this.alloc(data.length);
        m.HEAPU8.set(data, p);
        return p;
    }

    // A C text ends at its first NUL: one inside would cut the text short
    // unseen, so that "45\0x" would pass for "45".
    text(value: string): number {
        if (value.includes('\0'))
            throw new SchemeError('BadInput', `The text ${show(value)} holds a NUL character, which no scheme text holds.`);
        const size = m.lengthBytesUTF8(value) + 1;
        const p = this.alloc(size);
        m.stringToUTF8(value, p, size);
        return p;
    }

    // A vallorn_scheme_failure set to zero, whose reason is freed at the end.
    failure(): number {
        const p = this.alloc(FailureAt.size);
        this.later(() => m._vallorn_scheme_failure_clear(p));
        return p;
    }

    end(): void {
        while (this.cleanups.length > 0)
            this.cleanups.pop()!();
    }
}

function scoped<T>(use: (scope: Scope) => T): T {
    const scope = new Scope();
    try {
        return use(scope);
    } finally {
        scope.end();
    }
}

function failed(failure: number): SchemeError {
    const code = int32(failure + FailureAt.problem);
    const option = int32(failure + FailureAt.option);
    const slot = int32(failure + FailureAt.slot);
    return new SchemeError(
        problems[code] ?? 'BadInput',
        pointerAt(failure + FailureAt.reason) ? textAt(failure + FailureAt.reason) : '',
        int32(failure + FailureAt.position),
        option >= 0 && option < known.options.length ? known.options[option].id : null,
        slot >= 0 ? slot : null,
    );
}

function bytesArgument(data: unknown, what: string): Uint8Array {
    if (!(data instanceof Uint8Array))
        throw new TypeError(`${what} takes a file's bytes as a Uint8Array, not ${show(data)}.`);
    return data;
}

function textArgument(text: unknown, what: string): string {
    if (typeof text !== 'string')
        throw new TypeError(`${what} takes a string, not ${show(text)}.`);
    return text;
}

function entriesOf(value: unknown, what: string): [string, unknown][] {
    if (value === undefined || value === null)
        return [];
    if (typeof value !== 'object')
        throw new SchemeError('BadInput', `${what} takes an object, not ${show(value)}.`);
    return Object.entries(value);
}

/** The library's version, "MAJOR.MINOR.PATCH", which is also the package's. */
export function version(): string {
    return m.UTF8ToString(m._vallorn_scheme_version());
}

/** The options, weapon slots and weapon panel fields the editor offers; frozen. */
export function catalogue(): Catalogue {
    return known;
}

/**
 * The scheme in a file's bytes, as the editor loads it: all or nothing.
 * @throws SchemeError (TooShort, BadValue) when the editor would refuse the file
 */
export function decode(data: Uint8Array): Scheme {
    const bytes = bytesArgument(data, 'decode()');
    return scoped((scope) => {
        const failure = scope.failure();
        const handle = m._vallorn_scheme_decode(scope.bytes(bytes), bytes.length, failure);
        if (!handle)
            throw failed(failure);
        scope.later(() => m._vallorn_scheme_free(handle));
        const options: Record<string, string | boolean> = {};
        const codesWithoutItem: Record<string, number> = {};
        const hasItem = scope.alloc(4);
        known.options.forEach((o, i) => {
            if (o.kind === 'switch') {
                options[o.id] = m._vallorn_scheme_get_switch(handle, i) === 1;
                return;
            }
            options[o.id] = m.UTF8ToString(m._vallorn_scheme_get_text(handle, i));
            const byte = m._vallorn_scheme_read_byte(handle, i, hasItem);
            if (byte >= 0 && int32(hasItem) === 0)
                codesWithoutItem[o.id] = byte;
        });
        const weapons: Record<string, WeaponRecord> = {};
        const record = scope.alloc(recordSize);
        known.weapons.forEach((name, slot) => {
            m._vallorn_scheme_get_weapon(handle, slot, record);
            const fields: Record<string, number> = {};
            for (const f of recordOrder)
                fields[f.caption] = m.HEAP16[(record >> 1) + f.record];
            weapons[name] = fields as unknown as WeaponRecord;
        });
        return { options, codesWithoutItem, weapons };
    });
}

function fill(scope: Scope, handle: number, scheme: SchemeInput): void {
    const failure = scope.failure();
    for (const [id, value] of entriesOf(scheme.options, 'options')) {
        const option = optionIndex.get(id);
        if (option === undefined)
            throw new SchemeError('BadInput', `There is no option "${id}".`);
        let status: number;
        if (known.options[option].kind === 'switch') {
            if (typeof value !== 'boolean')
                throw new SchemeError('BadInput', `The switch ${id} takes true or false, not ${show(value)}.`, 0, id);
            status = m._vallorn_scheme_set_switch(handle, option, value ? 1 : 0, failure);
        } else {
            if (typeof value !== 'string')
                throw new SchemeError('BadInput', `The option ${id} takes one of its items as text, not ${show(value)}.`, 0, id);
            status = m._vallorn_scheme_set_text(handle, option, scope.text(value), failure);
        }
        if (status !== 0)
            throw failed(failure);
    }
    const record = scope.alloc(recordSize);
    for (const [name, fields] of entriesOf(scheme.weapons, 'weapons')) {
        const slot = slotIndex.get(name);
        if (slot === undefined)
            throw new SchemeError('BadInput', `There is no weapon "${name}".`);
        m._vallorn_scheme_get_weapon(handle, slot, record);
        for (const [caption, given] of entriesOf(fields, name)) {
            const field = fieldByCaption.get(caption);
            if (!field) {
                const captions = recordOrder.map((f) => f.caption).join(', ');
                throw new SchemeError('BadInput', `A weapon has no field "${caption}"; it has ${captions}.`);
            }
            const value = field.extraItem && given === field.extraItem.text ? field.extraItem.value : given;
            if (typeof value !== 'number' || !Number.isInteger(value) || value < -32768 || value > 32767)
                throw new SchemeError('BadInput', `${name}.${caption} takes a whole number, not ${show(given)}.`, 0, null, slot);
            m.HEAP16[(record >> 1) + field.record] = value;
        }
        if (m._vallorn_scheme_set_weapon(handle, slot, record, failure) !== 0)
            throw failed(failure);
    }
}

/**
 * The bytes of a scheme laid over an old file's bytes, as the editor saves
 * it: every byte the layout does not write keeps its old value, and the file
 * is at least 229 bytes long.
 * @throws SchemeError Unencodable for a value a scheme file cannot hold, with
 * the editor's sentence; BadInput for a name or value the scheme has no place for
 */
export function encode(scheme: SchemeInput, old: Uint8Array = new Uint8Array()): Uint8Array {
    const oldBytes = bytesArgument(old, 'encode()');
    if (typeof scheme !== 'object' || scheme === null)
        throw new TypeError(`encode() takes a scheme object, not ${show(scheme)}.`);
    return scoped((scope) => {
        const handle = m._vallorn_scheme_new();
        if (!handle)
            throw noMemory();
        scope.later(() => m._vallorn_scheme_free(handle));
        fill(scope, handle, scheme);
        const failure = scope.failure();
        const size = scope.alloc(4);
        const data = m._vallorn_scheme_encode(handle, scope.bytes(oldBytes), oldBytes.length, size, failure);
        if (!data)
            throw failed(failure);
        scope.later(() => m._vallorn_scheme_bytes_free(data));
        return m.HEAPU8.slice(data, data + pointerAt(size));
    });
}

/**
 * A link to the web page at base that carries a whole file: its name (a
 * plain file name) and its bytes.
 * @throws SchemeError TooLong (longer than a chat takes) or BadName
 */
export function makeLink(base: string, name: string, data: Uint8Array): string {
    textArgument(base, 'makeLink()');
    textArgument(name, 'makeLink()');
    const bytes = bytesArgument(data, 'makeLink()');
    return scoped((scope) => {
        const failure = scope.failure();
        const link = m._vallorn_scheme_link_make(scope.text(base), scope.text(name), scope.bytes(bytes), bytes.length, failure);
        if (!link)
            throw failed(failure);
        scope.later(() => m._vallorn_scheme_text_free(link));
        return m.UTF8ToString(link);
    });
}

/**
 * The file a link carries; text is the whole link or the part after its '#'.
 * The bytes are not checked as a scheme: decode() does that.
 * @throws SchemeError Damaged (cut short, altered, no scheme link) or Version
 */
export function readLink(text: string): LinkedFile {
    textArgument(text, 'readLink()');
    return scoped((scope) => {
        const failure = scope.failure();
        const name = scope.alloc(4);
        const size = scope.alloc(4);
        const data = m._vallorn_scheme_link_read(scope.text(text), name, size, failure);
        if (!data)
            throw failed(failure);
        scope.later(() => m._vallorn_scheme_bytes_free(data));
        scope.later(() => m._vallorn_scheme_text_free(pointerAt(name)));
        return { name: textAt(name), bytes: m.HEAPU8.slice(data, data + pointerAt(size)) };
    });
}
