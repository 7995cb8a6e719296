// The ways a scheme comes in and goes out: a file chosen, dropped, pasted or
// handed over by the system, a shared link; a save into a chosen file or a
// download, and a link to share. Every way in is one load: all or nothing,
// and a failure says why, as the desktop's load does.

import type { SchemeLibrary } from './library';
import type { Layout } from './layout';
import { askToExit, report, showPicture } from './overlays';
import { element } from './ui';
import type { EditorWindow, FileCommands } from './window';

// What the page calls a link, which has no file name.
const linkName = 'Scheme link';

type SavePicker = (options: object) => Promise<FileSystemFileHandle>;

export class SchemeFiles implements FileCommands {
    window!: EditorWindow;
    private loaded: { name: string; bytes: Uint8Array } | null = null;
    private busy = false;
    private readonly fileInput: HTMLInputElement;
    // What the page calls the start-up scheme, which has no file name.
    private readonly newFileName: string;

    constructor(
        private readonly lib: SchemeLibrary,
        private readonly layout: Layout,
        private readonly onExit: () => void,
    ) {
        this.fileInput = element('input', 'file-input', document.body);
        this.fileInput.type = 'file';
        this.fileInput.accept = layout.fileType.extension;
        this.newFileName = `scheme${layout.fileType.extension}`;
        this.fileInput.tabIndex = -1;
        this.fileInput.setAttribute('aria-hidden', 'true');
        this.fileInput.addEventListener('change', () => {
            const file = this.fileInput.files?.[0];
            this.fileInput.value = '';
            if (file)
                void this.loadFile(file);
        });
    }

    remove(): void {
        this.fileInput.remove();
    }

    chooseFile(): void {
        this.fileInput.click();
    }

    dropped(file: File): void {
        void this.loadFile(file);
    }

    askToExit(): void {
        askToExit(this.layout.exitQuestion, this.window.keyboardUsed, this.onExit);
    }

    loadFile(file: File): Promise<void> {
        return this.load(file.name, async () => new Uint8Array(await file.arrayBuffer()));
    }

    // A link, or the text of one (a pasted message, the page's own address).
    openLink(text: string): Promise<void> {
        const shared = this.lib.readLink(text);
        if (!shared.ok)
            return this.failed(this.layout.failureReport.loadCaption, linkName, shared.reason);
        return this.load(shared.name, async () => shared.bytes);
    }

    // A name with a hidden phrase opens its picture window and loads nothing.
    private async load(name: string, read: () => Promise<Uint8Array>): Promise<void> {
        const phrases = this.layout.main.phrases;
        for (const which of ['secretArea', 'wobblyGnat'] as const) {
            if (name.includes(phrases[which])) {
                showPicture(this.layout[which], which, this.window.root, this.commandsRight());
                return;
            }
        }
        let bytes: Uint8Array;
        try {
            bytes = await read();
        } catch (e) {
            await this.failed(this.layout.failureReport.loadCaption, name, String((e as Error).message ?? e));
            return;
        }
        // User Timing entries, for the measurements (bench/web/measure.mjs).
        const started = performance.now();
        const decoded = this.lib.decode(bytes);
        if (!decoded.ok) {
            await this.failed(this.layout.failureReport.loadCaption, name, decoded.reason);
            return;
        }
        this.window.scheme.load(decoded);
        this.window.parts.showScheme();
        this.loaded = { name, bytes };
        performance.measure('vallorn-load', { start: started });
    }

    // Into the chosen file where the browser lets a page write one (File
    // System Access), else a download over the loaded file's bytes.
    save(): void {
        if (this.busy)
            return;
        this.busy = true;
        void this.saveNow().finally(() => (this.busy = false));
    }

    private async saveNow(): Promise<void> {
        const name = this.loaded?.name ?? this.newFileName;
        const picker = (window as unknown as { showSaveFilePicker?: SavePicker }).showSaveFilePicker;
        if (picker) {
            let handle: FileSystemFileHandle;
            try {
                const { description, mime, extension } = this.layout.fileType;
                handle = await picker.call(window, { suggestedName: name, types: [{ description, accept: { [mime]: [extension] } }] });
            } catch (e) {
                if ((e as DOMException).name !== 'AbortError')
                    await this.failed(this.layout.failureReport.saveCaption, name, String((e as Error).message));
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
                await this.failed(this.layout.failureReport.saveCaption, handle.name, String((e as Error).message));
                return;
            }
        } else {
            // A page learns no more of a download than that it started.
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
        this.window.scheme.saved();
        await report(this.layout.saveReport, this.window.keyboardUsed, 'saveReport');
    }

    // The scheme as the page holds it, as a link to this page: every byte a
    // save would write, under the name a save would use.
    link(base: string): { ok: true; link: string } | { ok: false; reason: string } {
        const name = this.loaded?.name ?? this.newFileName;
        const answer = this.lib.encode(this.window.scheme.optionLines(), this.window.scheme.weaponRecords(), this.loaded?.bytes ?? new Uint8Array(0));
        if (!answer.ok)
            return answer;
        return this.lib.makeLink(base, name, answer.bytes);
    }

    // Where the picture windows may open without covering a command.
    private commandsRight(): number {
        const edges = this.layout.main.commands.filter((c) => c.kind === 'command' && c.shown).map((c) => c.rect[0] + c.rect[2]);
        return Math.max(...edges) + 16;
    }

    private encode(old: Uint8Array, name: string): Uint8Array<ArrayBuffer> | null {
        const answer = this.lib.encode(this.window.scheme.optionLines(), this.window.scheme.weaponRecords(), old);
        if (answer.ok)
            return answer.bytes;
        void this.failed(this.layout.failureReport.saveCaption, name, answer.reason);
        return null;
    }

    private failed(caption: string, name: string, reason: string): Promise<void> {
        const f = this.layout.failureReport;
        return report({ ...f, caption }, this.window.keyboardUsed, 'failureReport', {
            text: `${name}\n\n${reason}`,
            gap: f.answerGap,
            bottom: f.bottomMargin,
        });
    }
}
