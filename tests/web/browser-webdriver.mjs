import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { waitUntil } from './support.mjs';
import { Session, viewport } from './session.mjs';

const here = dirname(fileURLToPath(import.meta.url));

// WebKit: the MiniBrowser, through the webkit fixture's WebKitWebDriver.
export class WebDriverSession extends Session {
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
