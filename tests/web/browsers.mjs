// The few things the page's cases do in a browser, the same in three engines:
// Chromium (puppeteer-core over CDP), Firefox (puppeteer-core over WebDriver
// BiDi) and WebKit (selenium-webdriver over W3C WebDriver, to the MiniBrowser
// that WebKitWebDriver starts; the webkit fixture runs the driver). The cases
// are written once against Session; where an engine cannot do a thing its way,
// the standard way of its protocol stands in.

import { mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { readPng, waitUntil, writePng } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));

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

class Session {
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

// Chromium and Firefox: puppeteer-core.
class PuppeteerSession extends Session {
    static async launch(engine, { web, work, scale, fileSystemAccess }) {
        const puppeteer = createRequire(join(resolve(web), 'package.json'))('puppeteer-core');
        const downloads = join(work, 'downloads');
        mkdirSync(downloads, { recursive: true });
        const browser = engine === 'chromium'
            ? await puppeteer.launch({
                executablePath: '/usr/bin/chromium',
                headless: true,
                // Chromium's sandbox needs a user namespace or setuid helper that a
                // root session does not give it: as root, it refuses to start without this.
                args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--force-color-profile=srgb', '--font-render-hinting=none'],
            })
            : await puppeteer.launch({
                browser: 'firefox',
                executablePath: '/usr/bin/firefox-esr',
                headless: true,
                extraPrefsFirefox: {
                    // Saves go to this test's folder without a question.
                    'browser.download.dir': downloads,
                    'browser.download.folderList': 2,
                    'browser.download.useDownloadDir': true,
                    'browser.download.always_ask_before_handling_new_types': false,
                    'browser.download.start_downloads_in_tmp_dir': false,
                    // The downloads panel, which opens at each download even
                    // headless, takes the keyboard focus from the page (as
                    // headless Chromium, which has no such panel, does not).
                    'browser.download.alwaysOpenPanel': false,
                },
            });
        const session = new PuppeteerSession(engine, downloads);
        session.browser = browser;
        try {
            const page = await browser.newPage();
            session.page = page;
            session.errors = [];
            page.on('pageerror', (e) => session.errors.push(String(e)));
            await page.setViewport({ ...viewport, deviceScaleFactor: scale });
            if (engine === 'chromium') {
                if (!fileSystemAccess) {
                    // The other browsers' way: no File System Access, a download instead.
                    await page.evaluateOnNewDocument(() => delete window.showSaveFilePicker);
                }
                const cdp = await page.createCDPSession();
                await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
            }
        } catch (e) {
            await browser.close();
            throw e;
        }
        return session;
    }

    async open(url) {
        await this.page.goto(url);
        await this.page.waitForSelector('body[data-ready]');
    }

    evaluate(fn, ...args) {
        return this.page.evaluate(fn, ...args);
    }

    click(selector) {
        return this.page.click(selector);
    }

    async press(key, { ctrl = false } = {}) {
        if (ctrl)
            await this.page.keyboard.down('Control');
        await this.page.keyboard.press(key);
        if (ctrl)
            await this.page.keyboard.up('Control');
    }

    moveMouse(x, y) {
        return this.page.mouse.move(x, y);
    }

    async waitFor(selector, { hidden = false } = {}) {
        await this.page.waitForSelector(selector, hidden ? { hidden: true } : {});
    }

    // The chooser that `trigger` opens, answered with `path`.
    async chooseFile(trigger, path) {
        const [chooser] = await Promise.all([this.page.waitForFileChooser(), trigger()]);
        await chooser.accept([path]);
    }

    // Firefox's element screenshot (BiDi's captureScreenshot with a clip) is
    // resampled at device scale 2: off by up to 10 levels a channel.
    async elementPng(selector, box) {
        if (this.engine === 'firefox')
            return this.cutFromViewport(box);
        return Buffer.from(await (await this.page.$(selector)).screenshot());
    }

    async viewportPng() {
        return Buffer.from(await this.page.screenshot());
    }

    // The ids of the elements that the engine's accessibility tree has with
    // that role (and name): CDP's Accessibility.queryAXTree in Chromium,
    // BiDi's accessibility locator in Firefox.
    async byRole(role, name = '') {
        const handles = await this.page.$$(`aria/${name.replace(/"/g, '\\"')}[role="${role}"]`);
        return Promise.all(handles.map((h) => h.evaluate((e) => e.id)));
    }

    accessibilityTree() {
        return this.page.accessibility.snapshot({ interestingOnly: true });
    }

    pageErrors() {
        return this.errors;
    }

    close() {
        return this.browser.close();
    }
}

// WebKit: the MiniBrowser, through the webkit fixture's WebKitWebDriver.
class WebDriverSession extends Session {
    static async launch(engine, { web, work, scale }) {
        const server = process.env.VALLORN_WEBKIT_DRIVER;
        const minibrowser = process.env.VALLORN_MINIBROWSER;
        if (!server || !minibrowser)
            throw new Error('no WebKitWebDriver: run the WebKit cases through ctest, whose webkit fixture starts it');
        const webdriver = createRequire(join(resolve(web), 'package.json'))('selenium-webdriver');
        const downloads = join(work, 'downloads');
        mkdirSync(downloads, { recursive: true });
        // The wrapper gives the session its own profile, downloads folder and
        // device scale, which WebKitGTK takes from the environment alone.
        const profile = join(work, `webkit-profile-${scale}x`);
        const driver = await new webdriver.Builder()
            .usingServer(server)
            .withCapabilities({
                browserName: 'MiniBrowser',
                'webkitgtk:browserOptions': {
                    binary: join(here, 'minibrowser.sh'),
                    args: [minibrowser, profile, downloads, String(scale), '--automation'],
                },
            })
            .build();
        const session = new WebDriverSession(engine, downloads);
        session.driver = driver;
        session.webdriver = webdriver;
        try {
            // The window's size less the toolbar's is the page's viewport.
            const [w, h] = await driver.executeScript('return [outerWidth - innerWidth, outerHeight - innerHeight]');
            await driver.manage().window().setRect({ width: viewport.width + w, height: viewport.height + h });
        } catch (e) {
            await driver.quit();
            throw e;
        }
        return session;
    }

    async open(url) {
        await this.driver.get(url);
        await this.waitFor('body[data-ready]');
        const size = await this.evaluate(() => [innerWidth, innerHeight]);
        if (size[0] !== viewport.width || size[1] !== viewport.height)
            throw new Error(`the viewport is ${size}, not ${viewport.width}x${viewport.height}`);
        // WebDriver classic has no event for the page's errors: the page
        // reports them to a listener of the test's.
        await this.evaluate(() => {
            window.vallornTestErrors = [];
            window.addEventListener('error', (e) => window.vallornTestErrors.push(String(e.error ?? e.message)));
            window.addEventListener('unhandledrejection', (e) => window.vallornTestErrors.push(String(e.reason)));
        });
    }

    evaluate(fn, ...args) {
        return this.driver.executeScript(`return (${fn}).apply(null, arguments)`, ...args);
    }

    async click(selector) {
        await (await this.driver.findElement(this.webdriver.By.css(selector))).click();
    }

    async press(key, { ctrl = false } = {}) {
        const { Key } = this.webdriver;
        const named = { Enter: Key.ENTER, Tab: Key.TAB, ArrowDown: Key.ARROW_DOWN, Escape: Key.ESCAPE };
        let actions = this.driver.actions();
        if (ctrl)
            actions = actions.keyDown(Key.CONTROL);
        actions = actions.sendKeys(named[key] ?? key);
        if (ctrl)
            actions = actions.keyUp(Key.CONTROL);
        await actions.perform();
    }

    async moveMouse(x, y) {
        await this.driver.actions().move({ x, y, origin: this.webdriver.Origin.VIEWPORT }).perform();
    }

    // WebDriver classic cannot answer a chooser: the page's click on its file
    // input is seen and kept from opening one, and the files are set on that
    // input (Element Send Keys, the standard way).
    async chooseFile(trigger, path) {
        await this.evaluate(() => {
            window.vallornChooser = null;
            if (window.vallornChooserWatch)
                return;
            window.vallornChooserWatch = true;
            document.addEventListener('click', (e) => {
                if (e.target instanceof HTMLInputElement && e.target.type === 'file') {
                    e.preventDefault();
                    window.vallornChooser = e.target;
                }
            }, true);
        });
        await trigger();
        const input = await waitUntil('the page to open a file chooser', () => this.driver.executeScript('return window.vallornChooser'));
        await input.sendKeys(path);
    }

    // WebKitGTK's element screenshot of this page comes out blank.
    elementPng(selector, box) {
        return this.cutFromViewport(box);
    }

    async viewportPng() {
        return Buffer.from(await this.driver.takeScreenshot(), 'base64');
    }

    // The ids of the elements whose computed role (and label) WebKit's
    // accessibility gives as asked: WebDriver's Get Computed Role and Label.
    async byRole(role, name = '') {
        const ids = [];
        // What is not drawn has no accessible object to ask about.
        const drawn = await this.evaluate(() => [...document.querySelectorAll('[id]')].filter((e) => e.getClientRects().length > 0));
        for (const e of drawn) {
            if ((await e.getAriaRole()) !== role)
                continue;
            if (!name || (await e.getAccessibleName()) === name)
                ids.push(await e.getAttribute('id'));
        }
        return ids;
    }

    pageErrors() {
        return this.evaluate(() => window.vallornTestErrors ?? ['the error listener is gone']);
    }

    close() {
        return this.driver.quit();
    }
}

// A session in `engine` at device scale `scale`, its downloads going to
// WORK/downloads. Without `fileSystemAccess`, Chromium too saves by download.
export function launch(engine, { web, work, scale = 1, fileSystemAccess = true }) {
    if (!engines[engine])
        throw new Error(`no engine ${engine}: ${Object.keys(engines).join(', ')}`);
    if (!engines[engine].scales.includes(scale))
        throw new Error(`${engine} cannot be given a device scale of ${scale}`);
    const kind = engine === 'webkit' ? WebDriverSession : PuppeteerSession;
    return kind.launch(engine, { web, work, scale, fileSystemAccess });
}
