import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { Session, viewport } from './session.mjs';

// Chromium and Firefox: puppeteer-core.
export class PuppeteerSession extends Session {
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
