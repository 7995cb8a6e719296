// The main window as the desktop draws it: its background picture, the
// commands and link areas in the desktop's places and tab order, and the
// parts the commands show. What the commands do with files is the ways'
// (ways.ts); the window only calls them.

import type { Catalogue } from './library';
import type { Label, Layout } from './layout';
import { Scheme } from './model';
import { Parts } from './parts';
import { element, picture, place, setFont } from './ui';

export interface FileCommands {
    chooseFile(): void;
    save(): void;
    askToExit(): void;
    dropped(file: File): void;
}

export class EditorWindow {
    readonly root: HTMLElement;
    readonly scheme: Scheme;
    readonly parts: Parts;
    private controls = new Map<string, HTMLElement>();
    private keyboard = false;

    constructor(
        private readonly layout: Layout,
        catalogue: Catalogue,
        private readonly files: FileCommands,
        before: Node | null,
    ) {
        this.scheme = new Scheme(catalogue);
        const m = layout.main;
        this.root = element('main', 'window main-window');
        document.body.insertBefore(this.root, before);
        this.root.setAttribute('aria-label', m.caption);
        this.root.style.width = `${m.width}px`;
        this.root.style.height = `${m.height}px`;
        picture(m.background, m.background.rect, this.root).classList.add('background');

        // In the tab order: the commands first, the parts in between, the links last.
        const commands = new Map(m.commands.map((c) => [c.name, c]));
        const links = m.commands.filter((c) => c.kind === 'link').map((c) => c.name);
        for (const name of m.focusOrder.filter((n) => commands.has(n) && !links.includes(n)))
            this.addCommand(commands.get(name)!);
        const anchor = element('div', 'anchor', this.root);
        for (const name of m.focusOrder.filter((n) => links.includes(n)))
            this.addCommand(commands.get(name)!);
        this.parts = new Parts(layout, catalogue, this.scheme, this.root, anchor);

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
            this.files.dropped(file);
        });
    }

    get keyboardUsed(): boolean {
        return this.keyboard;
    }

    focusStart(): void {
        this.controls.get(this.layout.main.startFocus)?.focus({ preventScroll: true });
    }

    // Once Tab has moved the focus, focus marks show, in the small windows too.
    noteKey(e: KeyboardEvent): void {
        if (e.key === 'Tab' && !this.keyboard) {
            this.keyboard = true;
            this.root.classList.add('keyboard-used');
        }
        if (document.querySelector('dialog[open]:modal') || !(e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey))
            return;
        const run: Record<string, () => void> = {
            o: () => this.files.chooseFile(),
            s: () => this.files.save(),
            q: () => this.files.askToExit(),
        };
        const command = run[e.key.toLowerCase()];
        if (command) {
            e.preventDefault();
            command();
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
            this.parts.showOnly('page1');
            break;
        case 'modifyGameOptionsPage1':
            this.parts.showOnly('page1');
            break;
        case 'modifyGameOptionsPage2':
            this.parts.showOnly('page2');
            break;
        case 'lblModifyWeapons':
            show('modifyGameOptionsPage1', false);
            show('modifyGameOptionsPage2', false);
            this.parts.showOnly('weapons');
            break;
        case 'lblLoadScheme':
            this.files.chooseFile();
            break;
        case 'lblSaveScheme':
            this.files.save();
            break;
        case 'Label1':
            this.files.askToExit();
            break;
        }
    }
}
