// The scheme as the page holds it: option values by id (a list's item text,
// or on/off for a switch) and each weapon slot's record in the library's
// field order. Whether it holds changes that no save has written yet, so
// that leaving the page or updating it can ask first.

import type { Catalogue, Decoded } from './library';

export class Scheme {
    readonly values = new Map<string, string | boolean>();
    private records: number[][] = [];
    private unsavedChanges = false;
    private readonly listeners: ((unsaved: boolean) => void)[] = [];

    constructor(catalogue: Catalogue) {
        for (const o of catalogue.options)
            this.values.set(o.id, o.startup);
        for (let slot = 0; slot < catalogue.weaponSlots; ++slot)
            this.records.push(catalogue.fields.map(() => 0));
        for (const f of catalogue.fields) {
            for (const record of this.records)
                record[f.record] = f.startup;
        }
    }

    get unsaved(): boolean {
        return this.unsavedChanges;
    }

    onUnsavedChange(listener: (unsaved: boolean) => void): void {
        this.listeners.push(listener);
    }

    // A user's edit. Values set while a file loads are not edits.
    setOption(id: string, value: string | boolean): void {
        this.values.set(id, value);
        this.markUnsaved(true);
    }

    field(slot: number, record: number): number {
        return this.records[slot][record];
    }

    setField(slot: number, record: number, value: number): void {
        this.records[slot][record] = value;
        this.markUnsaved(true);
    }

    // A loaded file's values: the page then holds what that file holds. An
    // option whose byte names no item keeps what it had.
    load(decoded: Extract<Decoded, { ok: true }>): void {
        for (const o of decoded.options) {
            if (o.on !== undefined)
                this.values.set(o.id, o.on);
            else if (o.value !== null && o.value !== undefined)
                this.values.set(o.id, o.value);
        }
        this.records = decoded.weapons.map((r) => [...r]);
        this.markUnsaved(false);
    }

    copy(catalogue: Catalogue): Scheme {
        const c = new Scheme(catalogue);
        for (const [id, value] of this.values)
            c.values.set(id, value);
        c.records = this.records.map((r) => [...r]);
        return c;
    }

    saved(): void {
        this.markUnsaved(false);
    }

    optionLines(): string[] {
        return [...this.values].map(([id, v]) => `${id}=${v}`);
    }

    weaponRecords(): readonly (readonly number[])[] {
        return this.records;
    }

    private markUnsaved(unsaved: boolean): void {
        if (unsaved === this.unsavedChanges)
            return;
        this.unsavedChanges = unsaved;
        for (const l of this.listeners)
            l(unsaved);
    }
}
