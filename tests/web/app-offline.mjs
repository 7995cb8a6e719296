// The installed app: offline use, and a new build taking over.

import assert from 'node:assert/strict';
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { firstDifference, serve, waitUntil } from './support.mjs';
import { args, layout, load, nativeSave, open, saveDownload, vectors, withBrowser, work } from './app-kit.mjs';

export const cases = {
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
};
