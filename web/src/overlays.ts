// The desktop's small windows as overlays over the page: the exit question,
// the save and failure reports (modal, keeping the focus while open), and the
// two picture windows (not modal, as on the desktop: beside the editor,
// moved by their title bars, behind it once it is clicked), each with its
// caption in a title bar.

import type { Label, SmallWindow } from './layout';
import { element, picture, place, setFont } from './ui';

let shown = 0;

interface Frame {
    dialog: HTMLDialogElement;
    client: HTMLDivElement;
    buttons: Map<string, HTMLButtonElement>;
    texts: Map<string, HTMLDivElement>;
}

function frame(w: SmallWindow, name: string, keyboardUsed: boolean): Frame {
    const dialog = element('dialog', `window small${keyboardUsed ? ' keyboard-used' : ''}`, document.body);
    dialog.dataset.window = name;
    // A tool window is as wide as its client area: a long caption is cut.
    const title = element('div', 'titlebar', dialog);
    title.style.width = `${w.width}px`;
    const text = element('span', 'title', title);
    text.id = `caption-${name}-${++shown}`;
    text.textContent = w.caption;
    dialog.setAttribute('aria-labelledby', text.id);
    const client = element('div', 'client', dialog);
    client.style.width = `${w.width}px`;
    client.style.height = `${w.height}px`;
    client.style.background = w.background;
    picture(w.picture, w.picture.rect, client);
    const buttons = new Map<string, HTMLButtonElement>();
    const texts = new Map<string, HTMLDivElement>();
    for (const l of w.labels)
        addLabel(l, client, buttons, texts);
    dialog.addEventListener('keydown', (e) => {
        // A held key that opened this window must not answer it at once.
        if (e.repeat && (e.key === 'Enter' || e.key === ' '))
            e.preventDefault();
        // Tab goes round the window's own commands, never out of a modal one.
        if (e.key === 'Tab' && dialog.matches(':modal')) {
            e.preventDefault();
            const commands = [...dialog.querySelectorAll<HTMLButtonElement>('button:not([hidden])')];
            const at = commands.indexOf(document.activeElement as HTMLButtonElement);
            const step = e.shiftKey ? commands.length - 1 : 1;
            commands[at < 0 ? 0 : (at + step) % commands.length]?.focus();
        }
    });
    return { dialog, client, buttons, texts };
}

function addLabel(l: Label, parent: HTMLElement, buttons: Map<string, HTMLButtonElement>, texts: Map<string, HTMLDivElement>): void {
    if (l.kind === 'command') {
        const b = element('button', 'command', parent);
        b.type = 'button';
        b.textContent = l.text;
        place(b, l.rect);
        setFont(b, l.font);
        buttons.set(l.name, b);
    } else {
        const t = element('div', 'text', parent);
        t.textContent = l.text;
        place(t, l.rect);
        setFont(t, l.font);
        texts.set(l.name, t);
    }
}

function close(f: Frame): void {
    f.dialog.close();
    f.dialog.remove();
}

// "No" has the focus when the question opens; Y, N and Esc answer it.
export function askToExit(w: SmallWindow, keyboardUsed: boolean, onYes: () => void): void {
    const f = frame(w, 'exitQuestion', keyboardUsed);
    const [yes, no] = [...f.buttons.values()];
    const answer = (leave: boolean) => {
        close(f);
        if (leave)
            onYes();
    };
    yes.addEventListener('click', () => answer(true));
    no.addEventListener('click', () => answer(false));
    f.dialog.addEventListener('cancel', (e) => {
        e.preventDefault();
        answer(false);
    });
    f.dialog.addEventListener('keydown', (e) => {
        if (e.ctrlKey || e.altKey || e.metaKey || e.repeat)
            return;
        if (e.key === 'y' || e.key === 'Y')
            answer(true);
        else if (e.key === 'n' || e.key === 'N')
            answer(false);
    });
    f.dialog.showModal();
    no.focus();
}

// The save report and the failure report: OK, Return, Space or Esc close it.
export function report(w: SmallWindow, keyboardUsed: boolean, name: string, message?: { text: string; gap: number; bottom: number }): Promise<void> {
    const f = frame(w, name, keyboardUsed);
    const ok = [...f.buttons.values()][0];
    if (message) {
        // The failure report grows downwards to fit its message, as on the desktop.
        const text = [...f.texts.values()][0];
        text.textContent = message.text;
        text.classList.add('message');
        f.dialog.setAttribute('aria-describedby', (text.id = `${f.dialog.querySelector('.title')!.id}-message`));
    }
    f.dialog.showModal();
    if (message) {
        const text = [...f.texts.values()][0];
        const lowest = parseFloat(ok.style.top);
        const line = parseFloat(text.style.height);
        text.style.height = 'auto';
        const height = Math.max(line, text.offsetHeight);
        const top = Math.max(lowest, parseFloat(text.style.top) + height + message.gap);
        text.style.height = `${height}px`;
        ok.style.top = `${top}px`;
        f.client.style.height = `${top + ok.offsetHeight + message.bottom}px`;
    }
    ok.focus();
    return new Promise((resolve) => {
        const done = () => {
            close(f);
            resolve();
        };
        ok.addEventListener('click', done);
        f.dialog.addEventListener('cancel', (e) => {
            e.preventDefault();
            done();
        });
    });
}

const pictures = new Map<string, HTMLDialogElement>();
// Stacking among the editor and the picture windows: the last one clicked is in front.
let front = 1;
const raise = (e: HTMLElement) => (e.style.zIndex = String(++front));

// A picture window stands beside the editor: the first right of the
// commands, at the editor's top, each further one a step down and right, as
// new windows cascade; never off the page. Opening it again brings it forward.
export function showPicture(w: SmallWindow, name: string, editor: HTMLElement, commandsRight: number): void {
    const open = pictures.get(name);
    if (open?.isConnected) {
        raise(open);
        open.querySelector<HTMLButtonElement>('.close')?.focus();
        return;
    }
    const f = frame(w, name, false);
    f.dialog.classList.add('picture-window');
    const bar = f.dialog.querySelector<HTMLElement>('.titlebar')!;
    const x = element('button', 'close', bar);
    x.type = 'button';
    x.textContent = '\u00d7';
    x.setAttribute('aria-label', 'Close');
    x.addEventListener('click', () => {
        close(f);
        pictures.delete(name);
    });
    f.dialog.addEventListener('keydown', (e) => {
        if (e.key === 'Escape')
            x.click();
    });
    if (!editor.dataset.stacked) {
        editor.dataset.stacked = 'true';
        editor.addEventListener('pointerdown', () => raise(editor), { capture: true });
    }
    f.dialog.addEventListener('pointerdown', () => raise(f.dialog), { capture: true });
    movable(f.dialog, bar);
    pictures.set(name, f.dialog);
    f.dialog.show();
    const box = editor.getBoundingClientRect();
    const step = 24 * [...pictures.values()].filter((d) => d !== f.dialog).length;
    moveTo(f.dialog, box.left + commandsRight + step, box.top + step);
    raise(f.dialog);
    x.focus();
}

function moveTo(d: HTMLElement, left: number, top: number): void {
    const maxLeft = Math.max(0, document.documentElement.clientWidth - d.offsetWidth);
    const maxTop = Math.max(0, document.documentElement.clientHeight - d.offsetHeight);
    d.style.left = `${Math.round(Math.min(Math.max(0, left), maxLeft))}px`;
    d.style.top = `${Math.round(Math.min(Math.max(0, top), maxTop))}px`;
}

// Dragged by the title bar, as a window is; the close button stays a button.
function movable(d: HTMLElement, bar: HTMLElement): void {
    let from: { x: number; y: number; left: number; top: number } | null = null;
    bar.addEventListener('pointerdown', (e) => {
        if (e.button !== 0 || (e.target as HTMLElement).closest('button'))
            return;
        e.preventDefault();
        bar.setPointerCapture(e.pointerId);
        from = { x: e.clientX, y: e.clientY, left: d.offsetLeft, top: d.offsetTop };
    });
    bar.addEventListener('pointermove', (e) => {
        if (from)
            moveTo(d, from.left + e.clientX - from.x, from.top + e.clientY - from.y);
    });
    const stop = () => (from = null);
    bar.addEventListener('pointerup', stop);
    bar.addEventListener('pointercancel', stop);
}

export function closeAll(): void {
    for (const d of document.querySelectorAll('dialog'))
        d.remove();
    pictures.clear();
}
