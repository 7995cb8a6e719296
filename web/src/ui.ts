// Small helpers the page and its overlays share: placing elements where the
// desktop places its controls, fonts, and pictures at 1x and 2x.

import type { Font, Picture, Rect } from './layout';

export function element<K extends keyof HTMLElementTagNameMap>(
    tag: K,
    className?: string,
    parent?: HTMLElement,
): HTMLElementTagNameMap[K] {
    const e = document.createElement(tag);
    if (className)
        e.className = className;
    parent?.appendChild(e);
    return e;
}

export function place(e: HTMLElement, [left, top, width, height]: Rect): void {
    e.style.left = `${left}px`;
    e.style.top = `${top}px`;
    e.style.width = `${width}px`;
    e.style.height = `${height}px`;
}

// The desktop's families stand for Liberation Sans on Linux; the same chain here.
export function setFont(e: HTMLElement, f: Font): void {
    e.style.font = `${f.bold ? 'bold ' : ''}${f.px}px "${f.family}", Arial, "Liberation Sans", sans-serif`;
}

// Crisp at any device pixel ratio: the 2x picture wherever the screen is denser.
export function picture(p: Picture, rect: Rect, parent: HTMLElement): HTMLImageElement {
    const img = element('img', 'picture', parent);
    img.alt = '';
    img.draggable = false;
    img.src = p.src;
    img.srcset = `${p.src} 1x, ${p.src2x} 2x`;
    place(img, rect);
    return img;
}
