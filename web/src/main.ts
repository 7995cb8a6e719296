// The scheme editor as a web page: the desktop's window, laid out from the
// facts the build read off it, over the scheme library compiled to
// WebAssembly. What a scheme holds, its lists and its bytes come from the
// library alone.

import createVallornScheme from 'vallorn:module';
import layoutJson from 'vallorn:layout';
import type { Catalogue, FieldEntry, OptionEntry } from './library';
import { SchemeLibrary, type SchemeModule } from './library';
import type { Label, Layout } from './layout';
import { askToExit, closeAll, report, showPicture } from './overlays';
import { element, picture, place, setFont } from './ui';

const layout = layoutJson as unknown as Layout;

// The scheme as the window holds it: option values by id (list text, or
// on/off for a switch) and every weapon slot's record, flat.
class Scheme {
    values = new Map<string, string | boolean>();
    weapons: number[] = [];

    constructor(catalogue: Catalogue) {
        for (const o of catalogue.options)
            this.values.set(o.id, o.startup);
        for (let slot = 0; slot < catalogue.weaponSlots; ++slot) {
            for (const f of catalogue.fields)
                this.weapons[slot * 4 + f.record] = f.startup;
        }
    }

    optionLines(): string[] {
        return [...this.values].map(([id, v]) => `${id}=${v}`);
    }
}

// A drop-down list with at most one display-only item: a value from a loaded
// file that the list has no item for, shown until another is picked.
class ValueList {
    readonly select: HTMLSelectElement;
    private extra: HTMLOptionElement | null = null;

    constructor(parent: HTMLElement, items: string[]) {
        this.select = element('select', 'list', parent);
        for (const item of items)
            this.select.add(new Option(item, item));
    }

    show(text: string): void {
        const item = [...this.select.options].find((o) => o !== this.extra && o.value === text);
        if (item) {
            item.selected = true;
            this.dropExtra();
            return;
        }
        this.dropExtra(true);
        // Where the number goes among the list's leading numbers.
        const value = Number(text);
        let at = 0;
        for (const o of this.select.options) {
            const n = Number(o.value);
            if (o.value === '' || Number.isNaN(n) || n > value)
                break;
            ++at;
        }
        this.extra = new Option(text, text);
        this.extra.title = 'Value from the loaded file; the list has no such item';
        this.select.add(this.extra, at);
        this.extra.selected = true;
    }

    dropExtra(always = false): void {
        if (this.extra && (always || !this.extra.selected)) {
            this.extra.remove();
            this.extra = null;
        }
    }
}

type Part = 'page1' | 'page2' | 'weapons';

class Editor {
    readonly root: HTMLElement;
    private scheme: Scheme;
    private parts = new Map<Part, HTMLElement>();
    private controls = new Map<string, HTMLElement>();
    private optionControls = new Map<string, HTMLSelectElement | HTMLInputElement>();
    private weaponList: HTMLSelectElement | null = null;
    private fieldLists: ValueList[] = [];
    private fileInput: HTMLInputElement;
    // The parts go before it: after the commands, before the links.
    private partsAnchor: HTMLElement;
    private loaded: { name: string; bytes: Uint8Array } | null = null;
    private keyboardUsed = false;
    private busy = false;

    constructor(
        private readonly lib: SchemeLibrary,
        private readonly catalogue: Catalogue,
        private readonly onExit: () => void,
    ) {
        this.scheme = new Scheme(catalogue);
        const m = layout.main;
        this.root = element('main', 'window main-window', document.body);
        this.root.setAttribute('aria-label', m.caption);
        this.root.style.width = `${m.width}px`;
        this.root.style.height = `${m.height}px`;
        picture(m.background, m.background.rect, this.root).classList.add('background');

        // In the tab order: the commands first, the parts in between, the links last.
        const commands = new Map(m.commands.map((c) => [c.name, c]));
        const order = m.focusOrder;
        const links = m.commands.filter((c) => c.kind === 'link').map((c) => c.name);
        for (const name of order.filter((n) => commands.has(n) && !links.includes(n)))
            this.addCommand(commands.get(name)!);
        this.partsAnchor = element('div', 'anchor', this.root);
        for (const name of order.filter((n) => links.includes(n)))
            this.addCommand(commands.get(name)!);

        this.fileInput = element('input', 'file-input', this.root);
        this.fileInput.type = 'file';
        this.fileInput.accept = '.wsc';
        this.fileInput.tabIndex = -1;
        this.fileInput.setAttribute('aria-hidden', 'true');
        this.fileInput.addEventListener('change', () => {
            const file = this.fileInput.files?.[0];
            this.fileInput.value = '';
            if (file)
                void this.load(file);
        });

        this.root.addEventListener('dragover', (e) => {
            if (e.dataTransfer?.types.includes('Files')) {
                e.preventDefault();
                e.dataTransfer.dropEffect = 'copy';
            }
        });
        this.root.addEventListener('drop', (e) => {
            const file = e.dataTransfer?.files[0];
            if (!file)
                return;
            e.preventDefault();
            void this.load(file);
        });
    }

    focusStart(): void {
        this.controls.get(layout.main.startFocus)?.focus({ preventScroll: true });
    }

    // Once Tab has moved the focus, focus marks show, in the overlays too.
    noteKey(e: KeyboardEvent): void {
        if (e.key === 'Tab' && !this.keyboardUsed) {
            this.keyboardUsed = true;
            this.root.classList.add('keyboard-used');
        }
        if (document.querySelector('dialog[open]:modal') || !(e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey))
            return;
        const key = e.key.toLowerCase();
        const run: Record<string, () => void> = {
            o: () => this.chooseFile(),
            s: () => void this.save(),
            q: () => this.askToExit(),
        };
        if (run[key]) {
            e.preventDefault();
            run[key]();
        }
    }

    private addCommand(c: Label): void {
        let e: HTMLElement;
        if (c.kind === 'link') {
            const a = element('a', 'link', this.root);
            a.href = c.accessibleName ?? '';
            a.target = '_blank';
            a.rel = 'noopener';
            a.title = c.accessibleName ?? '';
            a.setAttribute('aria-label', c.accessibleName ?? '');
            e = a;
        } else {
            const b = element('button', 'command', this.root);
            b.type = 'button';
            b.textContent = c.text;
            setFont(b, c.font);
            b.addEventListener('click', () => this.command(c.name));
            e = b;
        }
        e.id = c.name;
        e.hidden = c.shown === false;
        place(e, c.rect);
        this.controls.set(c.name, e);
    }

    private command(name: string): void {
        const show = (n: string, on: boolean) => (this.controls.get(n)!.hidden = !on);
        switch (name) {
        case 'lblModifyGame':
            show('modifyGameOptionsPage1', true);
            show('modifyGameOptionsPage2', true);
            this.showOnly('page1');
            break;
        case 'modifyGameOptionsPage1':
            this.showOnly('page1');
            break;
        case 'modifyGameOptionsPage2':
            this.showOnly('page2');
            break;
        case 'lblModifyWeapons':
            show('modifyGameOptionsPage1', false);
            show('modifyGameOptionsPage2', false);
            this.showOnly('weapons');
            break;
        case 'lblLoadScheme':
            this.chooseFile();
            break;
        case 'lblSaveScheme':
            void this.save();
            break;
        case 'Label1':
            this.askToExit();
            break;
        }
    }

    // Each part is built when first shown, and one shows at a time.
    private showOnly(which: Part): void {
        if (!this.parts.has(which))
            this.parts.set(which, which === 'weapons' ? this.buildWeapons() : this.buildPage(which === 'page1' ? 1 : 2));
        for (const [name, part] of this.parts)
            part.hidden = name !== which;
    }

    private newPart(name: string): HTMLElement {
        const part = element('div', 'part');
        part.id = name;
        this.root.insertBefore(part, this.partsAnchor);
        return part;
    }

    // The controls of a part go into it in the window's tab order.
    private inTabOrder(part: HTMLElement, controls: HTMLElement[]): void {
        const order = layout.main.focusOrder;
        controls.sort((a, b) => order.indexOf(a.id) - order.indexOf(b.id));
        for (const c of controls)
            part.appendChild(c);
    }

    private caption(part: HTMLElement, id: string, text: string, rect: Label['rect'], font: Label['font'], forId: string): void {
        const l = element('label', 'caption', part);
        l.id = id;
        l.textContent = text;
        l.htmlFor = forId;
        place(l, rect);
        setFont(l, font);
    }

    private buildPage(page: number): HTMLElement {
        const part = this.newPart(`optionsPage${page}`);
        const controls: HTMLElement[] = [];
        for (const p of layout.main.options.filter((o) => o.page === page)) {
            const o = this.catalogue.options.find((c) => c.id === p.id) as OptionEntry;
            let control: HTMLSelectElement | HTMLInputElement;
            if (o.kind === 'switch') {
                const check = element('input', 'check');
                check.type = 'checkbox';
                check.addEventListener('change', () => this.scheme.values.set(o.id, check.checked));
                control = check;
            } else {
                const list = new ValueList(part, o.items ?? []).select;
                list.addEventListener('change', () => this.scheme.values.set(o.id, list.value));
                control = list;
            }
            control.id = p.control;
            control.dataset.option = o.id;
            setFont(control, p.font);
            place(control, p.controlRect);
            this.caption(part, p.caption, o.caption, p.captionRect, p.captionFont, p.control);
            this.optionControls.set(o.id, control);
            this.showOption(o.id);
            controls.push(control);
        }
        this.inTabOrder(part, controls);
        return part;
    }

    private showOption(id: string): void {
        const control = this.optionControls.get(id);
        const value = this.scheme.values.get(id);
        if (control instanceof HTMLInputElement)
            control.checked = value === true;
        else if (control)
            control.value = String(value);
    }

    private buildWeapons(): HTMLElement {
        const w = layout.main.weapons;
        const part = this.newPart('weaponPanel');
        const controls: HTMLElement[] = [];
        const list = element('select', 'weapons');
        list.id = w.list;
        list.size = 2; // a list box, not a drop-down; its box sets the height
        list.setAttribute('aria-label', w.accessibleName);
        setFont(list, w.font);
        place(list, w.rect);
        for (const name of this.catalogue.weaponNames)
            list.add(new Option(name, name));
        list.selectedIndex = 0;
        list.addEventListener('change', () => this.showSlot());
        controls.push(list);
        this.weaponList = list;

        this.catalogue.fields.forEach((field, i) => {
            const p = w.fields[i];
            const values = new ValueList(part, field.items);
            values.select.id = p.control;
            values.select.dataset.field = field.caption;
            setFont(values.select, p.font);
            place(values.select, p.controlRect);
            values.select.addEventListener('change', () => this.fieldPicked(field, values));
            this.caption(part, p.caption, field.caption, p.captionRect, p.captionFont, p.control);
            this.fieldLists[i] = values;
            controls.push(values.select);
        });
        this.inTabOrder(part, controls);
        this.showSlot();
        return part;
    }

    private slot(): number {
        return Math.max(0, this.weaponList?.selectedIndex ?? 0);
    }

    private showSlot(): void {
        const slot = this.slot();
        this.catalogue.fields.forEach((field, i) => this.fieldLists[i].show(String(this.scheme.weapons[slot * 4 + field.record])));
    }

    // "Inf" stands for its number: picking it picks that number's item.
    private fieldPicked(field: FieldEntry, values: ValueList): void {
        const select = values.select;
        if (field.extraItem && select.value === field.extraItem.text)
            select.value = String(field.extraItem.value);
        values.dropExtra();
        const value = Number(select.value);
        if (!Number.isNaN(value))
            this.scheme.weapons[this.slot() * 4 + field.record] = value;
    }

    private chooseFile(): void {
        this.fileInput.click();
    }

    // All or nothing, as the desktop loads: a file that fails changes nothing.
    async load(file: File): Promise<void> {
        const phrases = layout.main.phrases;
        if (file.name.includes(phrases.secretArea)) {
            showPicture(layout.secretArea, 'secretArea');
            return;
        }
        if (file.name.includes(phrases.wobblyGnat)) {
            showPicture(layout.wobblyGnat, 'wobblyGnat');
            return;
        }
        let bytes: Uint8Array;
        try {
            bytes = new Uint8Array(await file.arrayBuffer());
        } catch (e) {
            await this.failed(layout.failureReport.loadCaption, file.name, String((e as Error).message ?? e));
            return;
        }
        // User Timing entries, for the measurements (scripts/web.sh browser prints them).
        const started = performance.now();
        const decoded = this.lib.decode(bytes);
        if (!decoded.ok) {
            await this.failed(layout.failureReport.loadCaption, file.name, decoded.reason);
            return;
        }
        for (const o of decoded.options) {
            if (o.on !== undefined)
                this.scheme.values.set(o.id, o.on);
            else if (o.value !== null && o.value !== undefined)
                this.scheme.values.set(o.id, o.value);
            else
                continue;
            this.showOption(o.id);
        }
        this.scheme.weapons = decoded.weapons.flat();
        // The panel shows the first weapon again, as after the desktop's load.
        if (this.weaponList) {
            this.weaponList.selectedIndex = 0;
            this.showSlot();
        }
        this.loaded = { name: file.name, bytes };
        performance.measure('vallorn-load', { start: started });
    }

    // Over the chosen file's bytes where the browser lets the page write a
    // file (File System Access), else a download over the loaded file's bytes.
    async save(): Promise<void> {
        if (this.busy)
            return;
        this.busy = true;
        try {
            await this.saveNow();
        } finally {
            this.busy = false;
        }
    }

    private async saveNow(): Promise<void> {
        const name = this.loaded?.name ?? 'scheme.wsc';
        const picker = (window as unknown as { showSaveFilePicker?: (o: object) => Promise<FileSystemFileHandle> }).showSaveFilePicker;
        if (picker) {
            let handle: FileSystemFileHandle;
            try {
                handle = await picker.call(window, {
                    suggestedName: name,
                    types: [{ description: 'Vallorn Scheme File', accept: { 'application/octet-stream': ['.wsc'] } }],
                });
            } catch (e) {
                if ((e as DOMException).name !== 'AbortError')
                    await this.failed(layout.failureReport.saveCaption, name, String((e as Error).message));
                return;
            }
            try {
                const started = performance.now();
                const old = new Uint8Array(await (await handle.getFile()).arrayBuffer());
                const bytes = this.encode(old, handle.name);
                if (!bytes)
                    return;
                const out = await handle.createWritable();
                await out.write(bytes);
                await out.close();
                performance.measure('vallorn-save', { start: started });
            } catch (e) {
                await this.failed(layout.failureReport.saveCaption, handle.name, String((e as Error).message));
                return;
            }
        } else {
            const started = performance.now();
            const bytes = this.encode(this.loaded?.bytes ?? new Uint8Array(0), name);
            if (!bytes)
                return;
            const a = element('a');
            a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
            a.download = name;
            a.click();
            performance.measure('vallorn-save', { start: started });
            setTimeout(() => URL.revokeObjectURL(a.href), 60_000);
        }
        await report(layout.saveReport, this.keyboardUsed, 'saveReport');
    }

    private encode(old: Uint8Array, name: string): Uint8Array<ArrayBuffer> | null {
        const answer = this.lib.encode(this.scheme.optionLines(), this.scheme.weapons, old);
        if (answer.ok)
            return answer.bytes;
        void this.failed(layout.failureReport.saveCaption, name, answer.reason);
        return null;
    }

    private failed(caption: string, name: string, reason: string): Promise<void> {
        const f = layout.failureReport;
        return report({ ...f, caption }, this.keyboardUsed, 'failureReport', {
            text: `${name}\n\n${reason}`,
            gap: f.answerGap,
            bottom: f.bottomMargin,
        });
    }

    private askToExit(): void {
        askToExit(layout.exitQuestion, this.keyboardUsed, this.onExit);
    }
}

async function start(): Promise<void> {
    document.title = layout.main.caption;
    const module = (await createVallornScheme({
        locateFile: (file: string) => new URL(file, document.baseURI).href,
    })) as SchemeModule;
    const lib = new SchemeLibrary(module);
    const catalogue = lib.catalogue();
    let editor: Editor;
    // A page cannot close its tab: "Yes" gives the start-up window back.
    const open = () => {
        closeAll();
        editor?.root.remove();
        editor = new Editor(lib, catalogue, open);
        editor.focusStart();
    };
    open();
    document.addEventListener('keydown', (e) => editor.noteKey(e));
    // The small windows' pictures, fetched once the window shows, so that a
    // question or report opens whole.
    setTimeout(() => {
        for (const w of [layout.exitQuestion, layout.saveReport, layout.failureReport]) {
            const img = new Image();
            img.srcset = `${w.picture.src} 1x, ${w.picture.src2x} 2x`;
        }
    });
    document.body.dataset.ready = 'true';
}

start().catch((e) => {
    document.body.textContent = `The scheme library could not start: ${e}`;
    document.body.dataset.ready = 'failed';
});
