// What the app's cases share: their arguments, read once, their work folder,
// a headless Chromium, and the steps a user takes on the page.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, join, resolve } from 'node:path';
import { parseArgs, readFacts, waitUntil, workFolder } from './support.mjs';

export const args = parseArgs(process.argv.slice(2), ['case', 'page', 'layout', 'web', 'tool', 'dump', 'facts', 'work']);
export const puppeteer = createRequire(join(resolve(args.web), 'package.json'))('puppeteer-core');
export const layout = JSON.parse(readFileSync(args.layout, 'utf8'));
export const facts = readFacts(args.facts);
export const { work, vectors, golden } = workFolder(args.work, args.dump);

export async function withBrowser(use) {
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
export async function open(browser, url, { context = browser.defaultBrowserContext(), download = true, before = null } = {}) {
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

export const dialog = (page, name) => page.waitForSelector(`dialog[open][data-window="${name}"]`);
export const caption = (page, name) => page.$eval(`dialog[open][data-window="${name}"] .title`, (t) => t.textContent);
export const message = (page) => page.$eval('dialog[open] .message', (m) => m.textContent);

export async function closeReport(page, name) {
    await page.click(`dialog[open][data-window="${name}"] button.command`);
    await page.waitForSelector(`dialog[data-window="${name}"]`, { hidden: true });
}

export async function load(page, path) {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#lblLoadScheme')]);
    await chooser.accept([path]);
}

export async function saveDownload(page, name) {
    const path = join(page.downloads, name);
    rmSync(path, { force: true });
    await page.click('#lblSaveScheme');
    await dialog(page, 'saveReport');
    await closeReport(page, 'saveReport');
    await waitUntil(`the download ${name}`, () => existsSync(path) && !existsSync(`${path}.crdownload`));
    return readFileSync(path);
}

export function file(name, bytes) {
    mkdirSync(join(work, 'files'), { recursive: true });
    const path = join(work, 'files', name);
    writeFileSync(path, bytes);
    return path;
}

// What the native tool writes over `from` for the same edits, under the same
// name; with none, an edit that sets a value to what it is (the tool wants one).
export function nativeSave(from, edits = [unchangedEdit(from)]) {
    mkdirSync(join(work, 'native'), { recursive: true });
    const copy = join(work, 'native', basename(from));
    copyFileSync(from, copy);
    execFileSync(args.tool, ['set', copy, ...edits]);
    return copy;
}

export function unchangedEdit(path) {
    const { options } = JSON.parse(execFileSync(args.tool, ['show', '--json', path], { encoding: 'utf8' }));
    const [id, value] = Object.entries(options).find(([, v]) => typeof v === 'string');
    return `${id}=${value}`;
}

export const toolLink = (path, base) => execFileSync(args.tool, ['link', path, '--base', base], { encoding: 'utf8' }).trim();

export const pageValue = (page, id) => page.$eval(`[data-option="${id}"]`, (c) => (c.type === 'checkbox' ? String(c.checked) : c.value));

// Files for the link table: the start-up file, a file with every byte the
// layout does not write set and a tail, values no list offers, an odd name.
export function linkFiles() {
    return [
        ['golden.wsc', golden],
        ['rich with tail.wsc', readFileSync(join(vectors, 'golden-kept-bytes'))],
        ['unlisted.wsc', readFileSync(join(vectors, 'golden-unlisted'))],
        ['Ünïcode schème.wsc', golden],
    ].map(([name, bytes]) => file(name, bytes));
}

