// The ways a file comes in from outside the window: links made by the tool
// and by the page, damaged links, paste and files the system hands over.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { firstDifference, serve, waitUntil } from './support.mjs';
import { args, caption, closeReport, dialog, facts, file, golden, linkFiles, load, message, nativeSave, open, pageValue, saveDownload, toolLink, vectors, withBrowser } from './app-kit.mjs';

export const cases = {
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
};
