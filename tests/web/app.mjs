// The page as an installed, offline, shareable app, in headless Chromium
// (the one engine with service workers, installability and File System
// Access under test control): the manifest and the worker, offline use and
// updates, links made by the page and by the tool, paste and files from the
// system, and where the page follows the desktop over a browser's defaults.
//
//   node app.mjs --case NAME --page DIR --layout layout.json --web WEB_DIR --tool VALLORN_SCHEME
//                --dump VALLORN_SCHEME_DUMP --facts windowfacts.env --work DIR
//
// Cases: offline, update, links, damaged-links, ways-in, desktop-manners.

import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, join, resolve } from 'node:path';
import assert from 'node:assert/strict';
import { downloaded, firstDifference, parseArgs, readFacts, runCase, serve, waitUntil, workFolder } from './support.mjs';

const args = parseArgs(process.argv.slice(2), ['case', 'page', 'layout', 'web', 'tool', 'dump', 'facts', 'work']);
const puppeteer = createRequire(join(resolve(args.web), 'package.json'))('puppeteer-core');
const layout = JSON.parse(readFileSync(args.layout, 'utf8'));
const facts = readFacts(args.facts);
const { work, vectors, golden } = workFolder(args.work, args.dump);

async function withBrowser(use) {
    const browser = await puppeteer.launch({
        executablePath: '/usr/bin/chromium',
        headless: true,
        // As root, Chromium's sandbox cannot start without a user namespace it is not given.
        args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--force-color-profile=srgb'],
    });
    try {
        await use(browser);
    } finally {
        await browser.close();
    }
}

// A page of its own browser profile, saving by download into a folder of the test.
async function open(browser, url, { context = browser.defaultBrowserContext(), download = true, before = null } = {}) {
    const page = await context.newPage();
    if (before)
        await page.evaluateOnNewDocument(before);
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    await page.setViewport({ width: 1000, height: 700 });
    if (download) {
        await page.evaluateOnNewDocument(() => delete window.showSaveFilePicker);
        page.downloads = join(work, `downloads-${Math.random().toString(36).slice(2)}`);
        mkdirSync(page.downloads);
        const cdp = await page.createCDPSession();
        await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: page.downloads, browserContextId: context.id });
    }
    await page.goto(url);
    await page.waitForSelector('body[data-ready]');
    assert.equal(await page.$eval('body', (b) => b.dataset.ready), 'true');
    return page;
}

const dialog = (page, name) => page.waitForSelector(`dialog[open][data-window="${name}"]`);
const caption = (page, name) => page.$eval(`dialog[open][data-window="${name}"] .title`, (t) => t.textContent);
const message = (page) => page.$eval('dialog[open] .message', (m) => m.textContent);

async function closeReport(page, name) {
    await page.click(`dialog[open][data-window="${name}"] button.command`);
    await page.waitForSelector(`dialog[data-window="${name}"]`, { hidden: true });
}

async function load(page, path) {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#lblLoadScheme')]);
    await chooser.accept([path]);
}

async function saveDownload(page, name) {
    const path = join(page.downloads, name);
    rmSync(path, { force: true });
    await page.click('#lblSaveScheme');
    await dialog(page, 'saveReport');
    await closeReport(page, 'saveReport');
    await waitUntil(`the download ${name}`, () => existsSync(path) && !existsSync(`${path}.crdownload`));
    return readFileSync(path);
}

function file(name, bytes) {
    mkdirSync(join(work, 'files'), { recursive: true });
    const path = join(work, 'files', name);
    writeFileSync(path, bytes);
    return path;
}

// What the native tool writes over `from` for the same edits, under the same
// name; with none, an edit that sets a value to what it is (the tool wants one).
function nativeSave(from, edits = [unchangedEdit(from)]) {
    mkdirSync(join(work, 'native'), { recursive: true });
    const copy = join(work, 'native', basename(from));
    copyFileSync(from, copy);
    execFileSync(args.tool, ['set', copy, ...edits]);
    return copy;
}

function unchangedEdit(path) {
    const { options } = JSON.parse(execFileSync(args.tool, ['show', '--json', path], { encoding: 'utf8' }));
    const [id, value] = Object.entries(options).find(([, v]) => typeof v === 'string');
    return `${id}=${value}`;
}

const toolLink = (path, base) => execFileSync(args.tool, ['link', path, '--base', base], { encoding: 'utf8' }).trim();

const pageValue = (page, id) => page.$eval(`[data-option="${id}"]`, (c) => (c.type === 'checkbox' ? String(c.checked) : c.value));

// Files for the link table: the start-up file, a file with every byte the
// layout does not write set and a tail, values no list offers, an odd name.
function linkFiles() {
    return [
        ['golden.wsc', golden],
        ['rich with tail.wsc', readFileSync(join(vectors, 'golden-kept-bytes'))],
        ['unlisted.wsc', readFileSync(join(vectors, 'golden-unlisted'))],
        ['Ünïcode schème.wsc', golden],
    ].map(([name, bytes]) => file(name, bytes));
}

const cases = {
    // One visit installs the worker; with the server stopped a reload still
    // shows the page, which then loads and saves byte for byte. A second
    // visit asks the server for nothing but the worker's update check.
    async offline() {
        const server = await serve(args.page);
        await withBrowser(async (browser) => {
            const page = await open(browser, server.url);
            const cdp = await page.createCDPSession();
            const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
            assert.deepEqual(installabilityErrors, [], 'Chromium finds nothing missing to install the page');
            await waitUntil('the worker to control the page', () => page.evaluate(() => !!navigator.serviceWorker.controller));
            const cached = await page.evaluate(async () => {
                const names = await caches.keys();
                const urls = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
                return { names, urls };
            });
            assert.equal(cached.names.length, 1);
            for (const need of ['/', '/editor.js', '/vallorn-scheme.wasm', '/manifest.webmanifest', `/${layout.main.background.src}`,
                `/${layout.main.background.src2x}`, `/${layout.wobblyGnat.picture.src2x}`])
                assert.ok(cached.urls.includes(need), `the worker keeps ${need}`);

            server.requests.length = 0;
            await page.reload();
            await page.waitForSelector('body[data-ready="true"]');
            // The last file a visit asks for: the small windows' pictures, once the window shows.
            await waitUntil('the small windows\' pictures', () => page.evaluate((src) =>
                performance.getEntriesByType('resource').some((e) => e.name.endsWith(src)), layout.exitQuestion.picture.src));
            // The browser fetches a manifest's icons itself, to judge the page
            // installable, past the page and its worker.
            const icons = layout.app.icons.map((i) => `/${i.src}`);
            assert.deepEqual(server.requests.filter((u) => u !== '/sw.js' && !icons.includes(u)), [], 'a visit after the first asks only for the worker');

            await server.stop();
            await page.reload();
            await page.waitForSelector('body[data-ready="true"]');
            const rich = join(vectors, 'golden-kept-bytes');
            await load(page, rich);
            await page.click('#lblModifyGame');
            const id = await page.$eval('#optionsPage1 select', (s) => s.dataset.option);
            const value = await page.$eval('#optionsPage1 select', (s) => s.options[2].value);
            await page.select(`select[data-option="${id}"]`, value);
            const saved = await saveDownload(page, basename(rich));
            const expected = readFileSync(nativeSave(rich, [`${id}=${value}`]));
            assert.ok(saved.equals(expected), `the offline save differs ${firstDifference(saved, expected)}`);
            assert.deepEqual(page.errors, []);
        });
    },

    // A new build waits while the page holds unsaved changes and offers a
    // reload, which the browser's leave-page question still guards; with
    // nothing unsaved it takes over quietly and the next visit is the new one.
    async update() {
        const served = join(work, 'served');
        cpSync(args.page, served, { recursive: true });
        const server = await serve(served);
        const newBuild = () => {
            const sw = join(served, 'sw.js');
            const text = readFileSync(sw, 'utf8');
            const old = /vallorn-page-[0-9a-f]+/.exec(text)[0];
            const next = `vallorn-page-${(Date.now() % 1e8).toString(16).padStart(16, '0')}`;
            writeFileSync(sw, text.replaceAll(old, next));
            return next;
        };
        const cacheNames = (page) => page.evaluate(() => caches.keys());
        const update = (page) => page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
        await withBrowser(async (browser) => {
            const page = await open(browser, server.url);
            await waitUntil('the worker', () => page.evaluate(() => !!navigator.serviceWorker.controller));
            const [first] = await cacheNames(page);
            // An edit no save has written.
            await page.click('#lblModifyGame');
            await page.select('#optionsPage1 select', await page.$eval('#optionsPage1 select', (s) => s.options[3].value));
            await page.evaluate(() => (window.sameDocument = true));
            const second = newBuild();
            await update(page);
            await page.waitForSelector('#reloadPage', { visible: true });
            assert.ok(await page.evaluate(() => window.sameDocument), 'the page was not reloaded');
            assert.deepEqual((await cacheNames(page)).sort(), [first, second].sort(), 'the new build waits beside the old one');
            const waiting = (p) => p.evaluate(async () => !!(await navigator.serviceWorker.getRegistration()).waiting);
            assert.equal(await waiting(page), true, 'the new worker waits');
            // Reload asks first: staying keeps the page and its edit.
            const asked = new Promise((ok) => page.once('dialog', async (d) => {
                ok(d.type());
                await d.dismiss();
            }));
            await page.click('#reloadPage');
            assert.equal(await asked, 'beforeunload');
            assert.ok(await page.evaluate(() => window.sameDocument), 'staying keeps the page');
            await page.close();

            // Nothing unsaved: the new build takes over without a word or a reload.
            const clean = await open(browser, server.url);
            await waitUntil('the second build to take over', async () => {
                const names = await cacheNames(clean);
                return names.length === 1 && names[0] === second && !(await waiting(clean));
            });
            await clean.evaluate(() => (window.sameDocument = true));
            const third = newBuild();
            await update(clean);
            await waitUntil('the third build to take over', async () => {
                const names = await cacheNames(clean);
                return names.length === 1 && names[0] === third;
            });
            assert.equal(await clean.$eval('#reloadPage', (b) => b.offsetParent === null), true, 'no offer with nothing unsaved');
            assert.ok(await clean.evaluate(() => window.sameDocument), 'the page was not reloaded');
            assert.deepEqual(clean.errors, []);
        });
        await server.stop();
    },

    // Links made by the tool and by "Copy Link" open in a fresh profile,
    // name and bytes, and save back byte for byte; the fragment leaves the
    // address and never reaches the server.
    async links() {
        const server = await serve(args.page);
        await withBrowser(async (browser) => {
            const origin = server.url.replace(/\/$/, '');
            await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
            const maker = await open(browser, server.url);
            for (const path of linkFiles()) {
                const name = basename(path);
                const expected = readFileSync(nativeSave(path));
                const link = toolLink(path, server.url);
                if (name === 'golden.wsc')
                    assert.ok(link.length < 400, `the start-up file's link is ${link.length} characters`);
                // The page's own link for the same file, loaded and unchanged.
                await load(maker, path);
                await maker.click('#copyLink');
                await waitUntil('the status line', () => maker.$eval('.status', (s) => s.textContent === 'Link copied.'));
                const copied = await maker.evaluate(() => navigator.clipboard.readText());
                for (const [who, text] of [['the tool', link], ['Copy Link', copied]]) {
                    const context = await browser.createBrowserContext();
                    const page = await open(context.browser(), text, { context });
                    assert.equal(await page.evaluate(() => location.hash), '', `${who}: the fragment left the address`);
                    const saved = await saveDownload(page, name);
                    assert.ok(saved.equals(expected), `${who}'s link for ${name} saved back differs ${firstDifference(saved, expected)}`);
                    assert.deepEqual(page.errors, []);
                    await context.close();
                }
            }
            // An edited scheme's link holds the edit.
            await maker.click('#lblModifyGame');
            const id = await maker.$eval('#optionsPage1 select', (s) => s.dataset.option);
            const value = await maker.$eval('#optionsPage1 select', (s) => s.options[1].value);
            await maker.select(`select[data-option="${id}"]`, value);
            await maker.click('#copyLink');
            await waitUntil('the status line', () => maker.$eval('.status', (s) => s.textContent === 'Link copied.'));
            const edited = await maker.evaluate(() => navigator.clipboard.readText());
            const context = await browser.createBrowserContext();
            const page = await open(browser, edited, { context });
            await page.click('#lblModifyGame');
            assert.equal(await pageValue(page, id), value);
            await context.close();

            // Too long for a link: refused in words, the clipboard untouched.
            const long = file('long.wsc', Buffer.concat([golden, Buffer.alloc(1500, 7)]));
            const refusal = spawnSync(args.tool, ['link', long, '--base', server.url], { encoding: 'utf8' });
            assert.equal(refusal.status, 1);
            assert.equal(refusal.stdout, '');
            await load(maker, long);
            await maker.evaluate(() => navigator.clipboard.writeText('before'));
            await maker.click('#copyLink');
            const said = await waitUntil('the refusal', () => maker.$eval('.status', (s) => s.textContent));
            assert.match(said, /2000/, `the refusal names the limit: ${said}`);
            assert.equal(await maker.evaluate(() => navigator.clipboard.readText()), 'before');
            assert.deepEqual(maker.errors, []);
        });
        await server.stop();
        assert.ok(server.requests.length > 0);
        assert.deepEqual(server.requests.filter((u) => u.includes('#') || u.includes('wsc1')), [], 'no fragment reached the server');
    },

    // A damaged link loads nothing and says why; the page keeps what it held.
    async 'damaged-links'() {
        const server = await serve(args.page);
        const good = toolLink(file('golden.wsc', golden), server.url);
        const fragment = good.slice(good.indexOf('#') + 1);
        const changed = fragment.slice(0, 60) + (fragment[60] === 'A' ? 'B' : 'A') + fragment.slice(61);
        const damaged = [
            ['cut short', fragment.slice(0, fragment.length - 7)],
            ['a changed character', changed],
            ['characters outside the alphabet', `${fragment.slice(0, 40)}*+${fragment.slice(42)}`],
            ['a later version', fragment.replace(/^wsc1\./, 'wsc2.')],
            ['no scheme at all', 'wsc1.'],
        ];
        await withBrowser(async (browser) => {
            const page = await open(browser, server.url);
            for (const [what, text] of damaged) {
                await page.goto(`${server.url}#${text}`);
                await page.waitForSelector('body[data-ready="true"]');
                await dialog(page, 'failureReport');
                assert.equal(await caption(page, 'failureReport'), facts.VALLORN_LOAD_FAILED_CAPTION, what);
                const [name, reason] = (await message(page)).split('\n\n');
                assert.ok(name.length > 0 && reason.length > 0, `${what}: the report names the link and says why`);
                await closeReport(page, 'failureReport');
                assert.equal(await page.evaluate(() => location.hash), '', `${what}: the fragment left the address`);
                const saved = await saveDownload(page, 'scheme.wsc');
                assert.ok(saved.equals(golden), `${what}: the page still holds the start-up scheme`);
            }
            // The same link pasted into the open page's address.
            await page.evaluate((f) => (location.hash = f), damaged[0][1]);
            await dialog(page, 'failureReport');
            await closeReport(page, 'failureReport');
            assert.deepEqual(page.errors, []);
        });
        await server.stop();
    },

    // A pasted file, a pasted link and a file the system hands over (through
    // a stand-in for launchQueue, as a test cannot launch an installed app)
    // each load like a chosen file, with the same failure reports.
    async 'ways-in'() {
        const server = await serve(args.page);
        const rich = join(vectors, 'golden-kept-bytes');
        const expected = readFileSync(nativeSave(rich));
        const richBytes = [...readFileSync(rich)];
        await withBrowser(async (browser) => {
            const context = await browser.createBrowserContext();
            const paste = (p, name, bytes, text) => p.evaluate((name, bytes, text) => {
                const data = new DataTransfer();
                if (name)
                    data.items.add(new File([new Uint8Array(bytes)], name));
                else
                    data.setData('text/plain', text);
                document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
            }, name, bytes, text);
            // The page hands its consumer to the stand-in, and the test calls it as the system would.
            const fresh = () => open(browser, server.url, { context, before: () => {
                // Chromium's own launchQueue is read-only: the stand-in replaces it.
                Object.defineProperty(window, 'launchQueue', {
                    configurable: true,
                    value: { setConsumer: (consumer) => (window.launch = consumer) },
                });
            } });
            const system = (p, name, bytes) => p.evaluate(async (name, bytes) => {
                const root = await navigator.storage.getDirectory();
                const handle = await root.getFileHandle(name, { create: true });
                const w = await handle.createWritable();
                await w.write(new Uint8Array(bytes));
                await w.close();
                // As the browser does, without waiting for the consumer.
                window.launch({ files: [handle] });
            }, name, bytes);
            const link = toolLink(rich, server.url);
            // Each way with a scheme that loads and one that fails (a cut link for a link).
            const ways = {
                'a pasted file': [(p) => paste(p, basename(rich), richBytes), (p) => paste(p, 'short.wsc', richBytes.slice(0, 100))],
                'a pasted link': [(p) => paste(p, null, null, `Try this one: ${link}\n`), (p) => paste(p, null, null, link.slice(0, -9))],
                'a file from the system': [(p) => system(p, basename(rich), richBytes), (p) => system(p, 'short.wsc', richBytes.slice(0, 100))],
            };
            for (const [way, [good, bad]] of Object.entries(ways)) {
                const p = await fresh();
                await good(p);
                await waitUntil(`${way} to load`, () => p.evaluate(() => performance.getEntriesByName('vallorn-load').length === 1));
                const saved = await saveDownload(p, basename(rich));
                assert.ok(saved.equals(expected), `${way}: saved back differs ${firstDifference(saved, expected)}`);
                // What fails changes nothing and says why.
                await bad(p);
                await dialog(p, 'failureReport');
                assert.equal(await caption(p, 'failureReport'), facts.VALLORN_LOAD_FAILED_CAPTION, way);
                await closeReport(p, 'failureReport');
                const again = await saveDownload(p, basename(rich));
                assert.ok(again.equals(expected), `${way}: a failed load changed the scheme`);
                assert.deepEqual(p.errors, []);
                await p.close();
            }
            await context.close();
        });
        await server.stop();
    },

    // Where a browser's defaults differ from the desktop, the page follows the
    // desktop: a caption only names its control; leaving with unsaved changes
    // asks; picture windows stand clear of the commands, move by their title
    // bars and as wide as their pictures; a modal window keeps the focus.
    async 'desktop-manners'() {
        const server = await serve(args.page);
        await withBrowser(async (browser) => {
            const page = await open(browser, server.url);
            // Leaving an unchanged page asks nothing.
            let asked = 0;
            page.on('dialog', async (d) => {
                asked += d.type() === 'beforeunload';
                await d.dismiss();
            });
            await page.reload();
            await page.waitForSelector('body[data-ready="true"]');
            assert.equal(asked, 0, 'no question with nothing unsaved');

            await page.click('#lblModifyGame');
            await page.click('#modifyGameOptionsPage2');
            const check = layout.main.options.find((o) => o.page === 2 && o.check);
            const checked = () => page.$eval(`[id="${check.control}"]`, (c) => c.checked);
            const before = await checked();
            await page.click(`[id="${check.caption}"]`);
            assert.equal(await checked(), before, 'a click on a caption changes nothing');
            const named = await page.$eval(`[id="${check.control}"]`, (c) => c.getAttribute('aria-labelledby'));
            assert.equal(named, check.caption, 'the caption names its check box');
            await page.click(`[id="${check.control}"]`);
            assert.notEqual(await checked(), before);
            // Not page.reload(), which would wait for a navigation the answer cancels.
            await page.evaluate(() => setTimeout(() => location.reload()));
            await waitUntil('the leave-page question', () => asked === 1);
            assert.equal(await checked(), !before, 'staying keeps the change');
            // A save is written: nothing unsaved any more.
            await saveDownload(page, 'scheme.wsc');
            await page.reload();
            await page.waitForSelector('body[data-ready="true"]');
            assert.equal(asked, 1, 'no question after a save');

            // Both picture windows open clear of the commands, the editor
            // answering clicks beside them.
            for (const [name, phrase] of [['secretArea', layout.main.phrases.secretArea], ['wobblyGnat', layout.main.phrases.wobblyGnat]]) {
                await page.$eval('main', (main, name) => {
                    const data = new DataTransfer();
                    data.items.add(new File([new Uint8Array(4)], name));
                    main.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
                }, `my ${phrase}.wsc`);
                await dialog(page, name);
            }
            const box = (selector) => page.$eval(selector, (e) => {
                const r = e.getBoundingClientRect();
                return [r.left, r.top, r.width, r.height];
            });
            const overlap = ([a, b, c, d], [e, f, g, h]) => a < e + g && e < a + c && b < f + h && f < b + d;
            const commands = layout.main.commands.filter((c) => c.kind === 'command' && c.shown);
            for (const name of ['secretArea', 'wobblyGnat']) {
                const w = await box(`dialog[data-window="${name}"]`);
                for (const c of commands)
                    assert.ok(!overlap(w, await box(`#${c.name}`)), `${name} covers ${c.name}`);
                // A tool window is as wide as its client area and its borders.
                assert.equal(w[2], layout[name].width + 2, `${name} is as wide as its picture`);
            }
            // Dragged by its title bar.
            const [x, y] = await box('dialog[data-window="wobblyGnat"]');
            await page.mouse.move(x + 20, y + 10);
            await page.mouse.down();
            await page.mouse.move(x + 80, y + 50, { steps: 5 });
            await page.mouse.up();
            const [x2, y2] = await box('dialog[data-window="wobblyGnat"]');
            assert.deepEqual([x2 - x, y2 - y], [60, 40], 'the window follows its title bar');

            // A click on the editor reaches it, and brings it in front of the windows.
            const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 3000 }), page.click('#lblLoadScheme')]);
            await chooser.cancel();
            const [gx, gy] = await box('dialog[data-window="wobblyGnat"]');
            const main = await box('main');
            const shared = [Math.max(gx, main[0]) + 5, Math.max(gy, main[1]) + 5];
            assert.equal(await page.evaluate(([x, y]) => !!document.elementFromPoint(x, y).closest('main'), shared), true,
                'the editor is in front once clicked');
            // Tab stays within a modal window.
            await page.click('#Label1');
            await dialog(page, 'exitQuestion');
            const answers = layout.exitQuestion.labels.filter((l) => l.kind === 'command').map((l) => l.text);
            const seen = [];
            for (let i = 0; i < 4; ++i) {
                await page.keyboard.press('Tab');
                seen.push(await page.evaluate(() => document.activeElement.closest('dialog') ? document.activeElement.textContent : null));
            }
            assert.ok(seen.every((t) => answers.includes(t)), `Tab left the question: ${seen}`);
            await page.keyboard.press('n');
            await page.click('#lblSaveScheme');
            await dialog(page, 'saveReport');
            await page.keyboard.down('Shift');
            await page.keyboard.press('Tab');
            await page.keyboard.up('Shift');
            assert.equal(await page.evaluate(() => document.activeElement.textContent),
                layout.saveReport.labels.find((l) => l.kind === 'command').text, 'Shift+Tab stays on OK');
            await page.keyboard.press('Enter');
            assert.deepEqual(page.errors, []);
        });
        await server.stop();
    },
};

runCase(cases, args.case);
