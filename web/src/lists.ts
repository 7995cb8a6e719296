// A drop-down list with at most one display-only item: a value from a loaded
// file that the list has no item for, shown until another is picked.

import { element } from './ui';

export class ValueList {
    readonly select: HTMLSelectElement;
    private extra: HTMLOptionElement | null = null;

    // tip: the display-only item's tooltip, as the desktop's lists word it.
    constructor(parent: HTMLElement, items: string[], private readonly tip: string) {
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
        this.extra.title = this.tip;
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
