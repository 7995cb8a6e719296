// The session every engine's driver gives the page's cases: what each engine
// offers, and the steps that are the same in all of them.

import { writeFileSync } from 'node:fs';
import { readPng, waitUntil, writePng } from './support.mjs';

// What each engine offers the page, and so which of the page's paths a case
// checks there. `dropDownRole`: the role its accessibility gives a <select>
// that drops down (WebKit's is a pop-up button). `scales`: the device scales
// it can be given (WebKitGTK takes whole numbers only, through GDK_SCALE).
export const engines = {
    chromium: { fileSystemAccess: true, accessibilityTree: true, dropDownRole: 'combobox', scales: [1, 2, 1.5] },
    firefox: { fileSystemAccess: false, accessibilityTree: false, dropDownRole: 'combobox', scales: [1, 2, 1.5] },
    webkit: { fileSystemAccess: false, accessibilityTree: false, dropDownRole: 'button', scales: [1, 2] },
};

export const viewport = { width: 800, height: 600 };

// Runs in the page: `fn`'s source applied to the element at `selector`, or to
// all of them. The page has no content security policy that forbids eval.
function onElements(all, selector, source, args) {
    const found = all ? [...document.querySelectorAll(selector)] : document.querySelector(selector);
    if (!found)
        throw new Error(`no element matches ${selector}`);
    return (0, eval)(`(${source})`)(found, ...args);
}

// Runs in the page: whether `selector` is there (or, `hidden`, gone or not
// shown), as puppeteer's waitForSelector judges it.
function selectorState(selector, hidden) {
    const e = document.querySelector(selector);
    const shown = (el) => {
        const r = el.getBoundingClientRect();
        return getComputedStyle(el).visibility !== 'hidden' && !!(r.top || r.bottom || r.width || r.height);
    };
    return hidden ? !e || !shown(e) : !!e;
}

// Runs in the page: once its pictures are decoded and a frame drawn with
// them, the element's box in CSS pixels and the device scale.
async function settledBox(selector) {
    await Promise.all([...document.images].map((i) => i.decode().catch(() => {})));
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const r = document.querySelector(selector).getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height, scale: devicePixelRatio };
}

export class Session {
    constructor(engine, downloads) {
        this.engine = engine;
        this.has = engines[engine];
        this.downloads = downloads;
    }

    $eval(selector, fn, ...args) {
        return this.evaluate(onElements, false, selector, fn.toString(), args);
    }

    $$eval(selector, fn, ...args) {
        return this.evaluate(onElements, true, selector, fn.toString(), args);
    }

    exists(selector) {
        return this.evaluate((s) => document.querySelector(s) !== null, selector);
    }

    title() {
        return this.evaluate(() => document.title);
    }

    focus(selector) {
        return this.$eval(selector, (e) => e.focus());
    }

    // Picks an item as a user's pick reaches the page: input, then change.
    select(selector, value) {
        return this.$eval(selector, (s, v) => {
            if (!(s instanceof HTMLSelectElement))
                throw new Error('not a list');
            s.value = v;
            s.dispatchEvent(new Event('input', { bubbles: true }));
            s.dispatchEvent(new Event('change', { bubbles: true }));
        }, value);
    }

    // Waits until `selector` is there, or with `hidden` until it is gone or
    // not shown.
    waitFor(selector, { hidden = false } = {}) {
        return waitUntil(`${selector}${hidden ? ' to go' : ''}`, () => this.evaluate(selectorState, selector, hidden));
    }

    // The element's pixels at the device scale, as {width, height, rgb}, once
    // the page's pictures are drawn; the PNG is kept at `path`.
    async screenshot(selector, path) {
        const png = await this.elementPng(selector, await this.evaluate(settledBox, selector));
        writeFileSync(path, png);
        return readPng(png);
    }

    // The element's box cut from a screenshot of the viewport, where the
    // engine's own element screenshot is not the element's pixels. Firefox
    // and WebKit put a box that starts half a CSS pixel in at the nearest
    // device pixel (Chromium at the nearest CSS pixel, but its element
    // screenshot is right).
    async cutFromViewport(box) {
        const full = readPng(await this.viewportPng());
        const s = box.scale;
        if (full.width !== viewport.width * s || full.height !== viewport.height * s)
            throw new Error(`a screenshot of ${full.width}x${full.height} at device scale ${s}`);
        const [left, top, width, height] = [box.x, box.y, box.width, box.height].map((v) => Math.round(v * s));
        const rgb = Buffer.alloc(width * height * 3);
        for (let y = 0; y < height; ++y)
            full.rgb.copy(rgb, y * width * 3, ((top + y) * full.width + left) * 3, ((top + y) * full.width + left + width) * 3);
        return writePng(width, height, rgb);
    }
}
