// What the quality cases share: their arguments, read once, the page in a
// fresh headless Chromium, and a visit to every state the page can be in.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { downloaded, parseArgs, serve, workFolder } from './support.mjs';

export const args = parseArgs(process.argv.slice(2), ['case', 'page', 'layout', 'web', 'work']);
if (!existsSync(join(args.page, 'index.html')))
    throw new Error(`No page at ${args.page}: build it with scripts/web.sh page`);
export const web = resolve(args.web);
export const puppeteer = createRequire(join(web, 'package.json'))('puppeteer-core');
export const layout = JSON.parse(readFileSync(args.layout, 'utf8'));
export const { work } = workFolder(args.work);

export function launch() {
    return puppeteer.launch({
        executablePath: '/usr/bin/chromium',
        headless: true,
        // As root Chromium has no sandbox to start (see page.mjs).
        args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--force-color-profile=srgb'],
    });
}

// The page served on 127.0.0.1 in a fresh browser; `before` runs on the page
// before it loads (listeners that must see the start-up).
export async function withPage(use, { before } = {}) {
    const server = await serve(resolve(args.page));
    const url = `http://127.0.0.1:${server.address().port}/`;
    const browser = await launch();
    try {
        const page = await browser.newPage();
        const errors = [];
        page.on('pageerror', (e) => errors.push(String(e)));
        await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
        await before?.(page, browser);
        await page.goto(url);
        await page.waitForSelector('body[data-ready]');
        assert.equal(await page.$eval('body', (b) => b.dataset.ready), 'true', 'the page started');
        await use(page, url);
        assert.deepEqual(errors, [], 'the page threw');
    } finally {
        await browser.close();
        server.close();
    }
}

export function file(name, bytes) {
    mkdirSync(join(work, 'files'), { recursive: true });
    const path = join(work, 'files', name);
    writeFileSync(path, bytes);
    return path;
}

export async function load(page, path) {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#lblLoadScheme')]);
    await chooser.accept([path]);
}

export const openDialog = (page, name) => page.waitForSelector(`dialog[open][data-window="${name}"]`);

export async function closeDialog(page, name, button) {
    await page.click(`dialog[open][data-window="${name}"] ${button}`);
    await page.waitForSelector(`dialog[data-window="${name}"]`, { hidden: true });
}

// The save picker answers with a file of the origin's private file system;
// hands back the bytes the page wrote there.
export async function saveByPicker(page) {
    await page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        const handle = await root.getFileHandle('chosen.wsc', { create: true });
        window.showSaveFilePicker = async () => handle;
    });
    await page.click('#lblSaveScheme');
    await openDialog(page, 'saveReport');
}

export const readPicked = (page) => page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const f = await (await root.getFileHandle('chosen.wsc')).getFile();
    return [...new Uint8Array(await f.arrayBuffer())];
});

// Every state the page shows, in one visit: `check(name)` runs in each.
export async function everyState(page, check) {
    await check('start-up');
    await page.click('#lblModifyGame');
    await page.waitForSelector('#optionsPage1:not([hidden])');
    await check('option page 1');
    await page.click('#modifyGameOptionsPage2');
    await page.waitForSelector('#optionsPage2:not([hidden])');
    await check('option page 2');
    await page.click('#lblModifyWeapons');
    await page.waitForSelector('#weaponPanel:not([hidden])');
    await check('weapon panel');
    await page.click('#Label1');
    await openDialog(page, 'exitQuestion');
    await check('exit question');
    await closeDialog(page, 'exitQuestion', 'button.command:last-of-type');
    await saveByPicker(page);
    await check('save report');
    await closeDialog(page, 'saveReport', 'button.command');
    // The saved start-up scheme loads back: a load that succeeds.
    await load(page, file('saved.wsc', Buffer.from(await readPicked(page))));
    await page.waitForFunction(() => performance.getEntriesByName('vallorn-load').length === 1);
    await load(page, file('ten bytes.wsc', Buffer.alloc(10)));
    await openDialog(page, 'failureReport');
    await check('failure report');
    await closeDialog(page, 'failureReport', 'button.command');
    for (const name of ['secretArea', 'wobblyGnat']) {
        await load(page, file(`my ${layout.main.phrases[name]} file.wsc`, Buffer.alloc(10)));
        await openDialog(page, name);
        await check(`${name} picture window`);
        await closeDialog(page, name, '.close');
    }
}

// everyState, then a save by download (the browsers without File System
// Access) and the exit question's "Yes", which builds the window anew.
export async function fullVisit(page) {
    await everyState(page, async () => {});
    const downloads = join(work, 'downloads');
    mkdirSync(downloads, { recursive: true });
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.evaluate(() => delete window.showSaveFilePicker);
    await page.click('#lblSaveScheme');
    await openDialog(page, 'saveReport');
    await closeDialog(page, 'saveReport', 'button.command');
    await downloaded(join(downloads, 'saved.wsc'));
    await page.click('#Label1');
    await openDialog(page, 'exitQuestion');
    await closeDialog(page, 'exitQuestion', 'button.command:first-of-type');
    await page.waitForSelector('main #lblModifyGame');
}
