// The scheme library's C functions (web/wasm/schemeapi.h) over the module's
// memory. Everything the page knows about schemes comes through here.

import type { SchemeFunctions } from './generated/schemeapi';

export interface OptionEntry {
    id: string;
    caption: string;
    kind: 'number' | 'code' | 'switch';
    items?: string[];
    startup: string | boolean;
}

export interface FieldEntry {
    caption: string;
    record: number;
    items: string[];
    startup: number;
    extraItem: { text: string; value: number } | null;
}

export interface Catalogue {
    options: OptionEntry[];
    weaponSlots: number;
    weaponNames: string[];
    fields: FieldEntry[];
}

export type Decoded =
    | {
          ok: true;
          options: { id: string; value?: string | null; on?: boolean }[];
          weapons: number[][];
      }
    | { ok: false; problem: string; reason: string };

export type Encoded =
    | { ok: true; size: number; bytes: Uint8Array<ArrayBuffer> }
    | { ok: false; problem: string; reason: string };

export type MadeLink = { ok: true; link: string } | { ok: false; problem: string; reason: string };

export type ReadLink = { ok: true; name: string; bytes: Uint8Array } | { ok: false; problem: string; reason: string };

// The module: its C functions (declared from schemeapi.h by the build), its
// memory, and the runtime's helpers.
export interface SchemeModule extends SchemeFunctions {
    HEAPU8: Uint8Array;
    HEAP16: Int16Array;
    _malloc(size: number): number;
    _free(pointer: number): void;
    UTF8ToString(pointer: number): string;
    stringToUTF8(text: string, pointer: number, size: number): void;
    lengthBytesUTF8(text: string): number;
}

export class SchemeLibrary {
    constructor(private readonly m: SchemeModule) {}

    private json<T>(pointer: number): T {
        return JSON.parse(this.m.UTF8ToString(pointer)) as T;
    }

    private withBytes<T>(bytes: Uint8Array, use: (pointer: number) => T): T {
        const p = this.m._malloc(Math.max(bytes.length, 1));
        this.m.HEAPU8.set(bytes, p);
        try {
            return use(p);
        } finally {
            this.m._free(p);
        }
    }

    private withText<T>(text: string, use: (pointer: number) => T): T {
        const size = this.m.lengthBytesUTF8(text) + 1;
        const p = this.m._malloc(size);
        try {
            this.m.stringToUTF8(text, p, size);
            return use(p);
        } finally {
            this.m._free(p);
        }
    }

    catalogue(): Catalogue {
        return this.json<Catalogue>(this.m._vallorn_catalogue());
    }

    decode(bytes: Uint8Array): Decoded {
        return this.withBytes(bytes, (p) => this.json<Decoded>(this.m._vallorn_decode(p, bytes.length)));
    }

    // optionLines: "id=value"; records: every slot's record. The answer
    // carries a copy of the bytes: the library's own last until its next call.
    encode(optionLines: string[], records: readonly (readonly number[])[], old: Uint8Array): Encoded {
        const weapons = records.flat();
        const text = optionLines.join('\n');
        const textSize = this.m.lengthBytesUTF8(text) + 1;
        const textPointer = this.m._malloc(textSize);
        const weaponPointer = this.m._malloc(weapons.length * 2);
        try {
            this.m.stringToUTF8(text, textPointer, textSize);
            this.m.HEAP16.set(weapons, weaponPointer >> 1);
            return this.withBytes(old, (p) => {
                const answer = this.json<Encoded>(this.m._vallorn_encode(textPointer, weaponPointer, p, old.length));
                if (answer.ok) {
                    const at = this.m._vallorn_encoded();
                    answer.bytes = this.m.HEAPU8.slice(at, at + answer.size);
                }
                return answer;
            });
        } finally {
            this.m._free(textPointer);
            this.m._free(weaponPointer);
        }
    }

    // A link to the page at base that carries the file, name and bytes.
    makeLink(base: string, name: string, bytes: Uint8Array): MadeLink {
        return this.withText(base, (b) =>
            this.withText(name, (n) =>
                this.withBytes(bytes, (p) => this.json<MadeLink>(this.m._vallorn_link_make(b, n, p, bytes.length))),
            ),
        );
    }

    // The file a link (or its fragment) carries; its bytes still go through decode().
    readLink(text: string): ReadLink {
        const answer = this.withText(text, (p) =>
            this.json<{ ok: true; name: string; bytes: number[] } | { ok: false; problem: string; reason: string }>(
                this.m._vallorn_link_read(p),
            ),
        );
        return answer.ok ? { ok: true, name: answer.name, bytes: Uint8Array.from(answer.bytes) } : answer;
    }
}
