// The window's three parts: option page 1, option page 2 and the weapon
// panel. Each is built when first shown, and one shows at a time.

import type { Catalogue, FieldEntry } from './library';
import type { Label, Layout } from './layout';
import { ValueList } from './lists';
import type { Scheme } from './model';
import { element, place, setFont } from './ui';

type Part = 'page1' | 'page2' | 'weapons';

export class Parts {
    private parts = new Map<Part, HTMLElement>();
    private optionControls = new Map<string, HTMLSelectElement | HTMLInputElement>();
    private weaponList: HTMLSelectElement | null = null;
    private fieldLists: ValueList[] = [];

    // The parts go before the anchor: after the commands, before the links.
    constructor(
        private readonly layout: Layout,
        private readonly catalogue: Catalogue,
        private readonly scheme: Scheme,
        private readonly root: HTMLElement,
        private readonly anchor: HTMLElement,
    ) {}

    get built(): boolean {
        return this.parts.size > 0;
    }

    showOnly(which: Part): void {
        if (!this.parts.has(which))
            this.parts.set(which, which === 'weapons' ? this.buildWeapons() : this.buildPage(which === 'page1' ? 1 : 2));
        for (const [name, part] of this.parts)
            part.hidden = name !== which;
    }

    // After a load: every built control shows the scheme's values, and the
    // panel the first weapon, as after the desktop's load.
    showScheme(): void {
        for (const id of this.optionControls.keys())
            this.showOption(id);
        if (this.weaponList) {
            this.weaponList.selectedIndex = 0;
            this.showSlot();
        }
    }

    private newPart(name: string): HTMLElement {
        const part = element('div', 'part');
        part.id = name;
        this.root.insertBefore(part, this.anchor);
        return part;
    }

    // The controls of a part go into it in the window's tab order.
    private inTabOrder(part: HTMLElement, controls: HTMLElement[]): void {
        const order = this.layout.main.focusOrder;
        controls.sort((a, b) => order.indexOf(a.id) - order.indexOf(b.id));
        for (const c of controls)
            part.appendChild(c);
    }

    // A caption names its control for assistive technology and, as on the
    // desktop, does nothing when clicked: no <label>, whose click would
    // switch a check box.
    private caption(part: HTMLElement, id: string, text: string, rect: Label['rect'], font: Label['font'], control: HTMLElement): void {
        const c = element('span', 'caption', part);
        c.id = id;
        c.textContent = text;
        place(c, rect);
        setFont(c, font);
        control.setAttribute('aria-labelledby', id);
    }

    private buildPage(page: number): HTMLElement {
        const part = this.newPart(`optionsPage${page}`);
        const controls: HTMLElement[] = [];
        for (const p of this.layout.main.options.filter((o) => o.page === page)) {
            const o = this.catalogue.options.find((c) => c.id === p.id)!;
            let control: HTMLSelectElement | HTMLInputElement;
            if (o.kind === 'switch') {
                const check = element('input', 'check');
                check.type = 'checkbox';
                check.addEventListener('change', () => this.scheme.setOption(o.id, check.checked));
                control = check;
            } else {
                const list = new ValueList(part, o.items ?? [], this.layout.main.unlistedValueTip).select;
                list.addEventListener('change', () => this.scheme.setOption(o.id, list.value));
                control = list;
            }
            control.id = p.control;
            control.dataset.option = o.id;
            setFont(control, p.font);
            place(control, p.controlRect);
            this.caption(part, p.caption, o.caption, p.captionRect, p.captionFont, control);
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
        const w = this.layout.main.weapons;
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
            const values = new ValueList(part, field.items, this.layout.main.unlistedValueTip);
            values.select.id = p.control;
            values.select.dataset.field = field.caption;
            setFont(values.select, p.font);
            place(values.select, p.controlRect);
            values.select.addEventListener('change', () => this.fieldPicked(field, values));
            this.caption(part, p.caption, field.caption, p.captionRect, p.captionFont, values.select);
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
        this.catalogue.fields.forEach((field, i) => this.fieldLists[i].show(String(this.scheme.field(slot, field.record))));
    }

    // "Inf" stands for its number: picking it picks that number's item.
    private fieldPicked(field: FieldEntry, values: ValueList): void {
        const select = values.select;
        if (field.extraItem && select.value === field.extraItem.text)
            select.value = String(field.extraItem.value);
        values.dropExtra();
        const value = Number(select.value);
        if (!Number.isNaN(value))
            this.scheme.setField(this.slot(), field.record, value);
    }
}
