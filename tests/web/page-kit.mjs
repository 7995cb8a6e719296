// What the page's cases share: their arguments, read once, the engine's
// session around the page, and the steps a user takes on it.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { engines, launch } from './browsers.mjs';
import { downloaded, parseArgs, readFacts, serve, workFolder } from './support.mjs';

export const args = parseArgs(process.argv.slice(2), ['case', 'engine', 'page', 'layout', 'web', 'tool', 'dump', 'facts', 'docs', 'work']);
if (!existsSync(join(args.page, 'index.html')))
    throw new Error(`No page at ${args.page}: build it with scripts/web.sh page`);
export const has = engines[args.engine];
if (!has)
    throw new Error(`no engine ${args.engine}`);

// The desktop's captions and sizes; the golden start-up file and its
// variants, from the native dump program.
export const facts = readFacts(args.facts);
export const { work, vectors, golden } = workFolder(args.work, args.dump);
// A rich file: every byte the layout does not write set, and a tail past it.
export const rich = join(vectors, 'golden-kept-bytes');

// The page in a new session of the engine. With `download`, Chromium too
// saves by download, the other engines' only way.
export async function withPage(use, { scale = 1, download = false } = {}) {
    const server = await serve(args.page, { allowEval: args.engine === 'webkit' });
    const url = `http://127.0.0.1:${server.address().port}/`;
    let page;
    try {
        page = await launch(args.engine, { web: args.web, work, scale, fileSystemAccess: !download });
        await page.open(url);
        assert.equal(await page.$eval('body', (b) => b.dataset.ready), 'true');
        await use(page, { url, downloads: page.downloads });
        assert.deepEqual(await page.pageErrors(), [], 'the page threw');
    } finally {
        await page?.close();
        server.close();
    }
}

// The desktop's windows as the build read them (web/facts/pagefacts.cpp).
export const layout = JSON.parse(readFileSync(args.layout, 'utf8'));

export function file(name, bytes) {
    const path = join(work, 'files', name);
    mkdirSync(join(work, 'files'), { recursive: true });
    writeFileSync(path, bytes);
    return path;
}

// Through the page's own command: the chooser it opens is answered with `path`.
export function load(page, path) {
    return page.chooseFile(() => page.click('#lblLoadScheme'), path);
}

export const openDialog = (page, name) => page.waitFor(`dialog[open][data-window="${name}"]`);
export const caption = (page, name) => page.$eval(`dialog[open][data-window="${name}"] .titlebar`, (t) => t.firstChild.textContent);

export async function closeReport(page, name) {
    await page.click(`dialog[open][data-window="${name}"] button.command`);
    await page.waitFor(`dialog[data-window="${name}"]`, { hidden: true });
}

// Saves through the File System Access API into a file of the origin's
// private file system that holds `old` (the picker answers with it), and
// hands back what the page wrote there. An engine without the API saves by a
// download, over the loaded file's bytes, which `old` is here.
export async function saveOver(page, old, loadedName) {
    if (!has.fileSystemAccess) {
        assert.equal(await page.evaluate(() => typeof window.showSaveFilePicker), 'undefined', `${args.engine} has File System Access now`);
        return saveDownload(page, page.downloads, loadedName);
    }
    await page.evaluate(async (bytes) => {
        const root = await navigator.storage.getDirectory();
        const handle = await root.getFileHandle('chosen.wsc', { create: true });
        const w = await handle.createWritable();
        await w.write(new Uint8Array(bytes));
        await w.close();
        window.showSaveFilePicker = async () => handle;
    }, [...old]);
    await page.click('#lblSaveScheme');
    await openDialog(page, 'saveReport');
    assert.equal(await caption(page, 'saveReport'), facts.VALLORN_SAVE_REPORT_CAPTION);
    await closeReport(page, 'saveReport');
    return Buffer.from(await page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        const f = await (await root.getFileHandle('chosen.wsc')).getFile();
        return [...new Uint8Array(await f.arrayBuffer())];
    }));
}

export async function saveDownload(page, downloads, name) {
    rmSync(join(downloads, name), { force: true });
    await page.click('#lblSaveScheme');
    await openDialog(page, 'saveReport');
    assert.equal(await caption(page, 'saveReport'), facts.VALLORN_SAVE_REPORT_CAPTION);
    await closeReport(page, 'saveReport');
    return downloaded(join(downloads, name));
}

// What the desktop's library writes for the same edits over the same file.
export function nativeSave(from, edits) {
    const copy = join(work, `native-${basename(from)}`);
    copyFileSync(from, copy);
    execFileSync(args.tool, ['set', copy, ...edits]);
    return readFileSync(copy);
}
