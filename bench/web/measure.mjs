// The web page's figures: what a first visit transfers, how soon headless
// Chromium paints it, and how long a load and a save take inside the page
// (the page's own User Timing entries: decoding and showing; encoding and
// writing through File System Access into the origin's private file system).
//
//   node bench/web/measure.mjs PAGE_DIR FILE... (runs: 5 start-ups, 20 loads and saves a file)

import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { basename, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const [pageDir, ...files] = process.argv.slice(2).map((a) => resolve(a));
const here = fileURLToPath(new URL('.', import.meta.url));
const puppeteer = createRequire(join(here, '../../web/package.json'))('puppeteer-core');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png', '.jpg': 'image/jpeg' };
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = createServer((req, res) => {
    let path = join(pageDir, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (path.endsWith('/'))
        path += 'index.html';
    if (!path.startsWith(pageDir) || !existsSync(path))
        return res.writeHead(404).end();
    res.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
    res.end(readFileSync(path));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/`;

async function browser(scale, use) {
    // Root gets no sandbox from Chromium.
    const b = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: process.getuid?.() === 0 ? ['--no-sandbox'] : [] });
    try {
        const page = await b.newPage();
        await page.setViewport({ width: 800, height: 600, deviceScaleFactor: scale });
        return await use(page);
    } finally {
        await b.close();
    }
}

for (const scale of [1, 2]) {
    const sizes = {};
    const paints = [];
    for (let run = 0; run < 5; ++run) {
        await browser(scale, async (page) => {
            const cdp = await page.createCDPSession();
            await cdp.send('Network.enable');
            await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
            const urls = new Map();
            cdp.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
            cdp.on('Network.loadingFinished', (e) => {
                if (run === 0)
                    sizes[basename(new URL(urls.get(e.requestId)).pathname) || 'index.html'] = e.encodedDataLength;
            });
            await page.goto(url);
            await page.waitForSelector('body[data-ready="true"]');
            await new Promise((r) => setTimeout(r, 300));
            paints.push(await page.evaluate(() => {
                const p = Object.fromEntries(performance.getEntriesByType('paint').map((e) => [e.name, e.startTime]));
                return [p['first-paint'], p['first-contentful-paint'], performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd];
            }));
        });
    }
    const total = Object.values(sizes).reduce((a, b) => a + b, 0);
    console.log(`${scale}x: transferred ${total} bytes: ${JSON.stringify(sizes)}`);
    console.log(`${scale}x: first paint ${median(paints.map((p) => p[0])).toFixed(1)} ms, first contentful paint ${median(paints.map((p) => p[1])).toFixed(1)} ms (median of ${paints.length})`);
}
for (const name of readdirSync(pageDir).filter((n) => /\.(js|wasm|html)$/.test(n))) {
    const bytes = readFileSync(join(pageDir, name));
    console.log(`${name}: ${statSync(join(pageDir, name)).size} bytes, ${gzipSync(bytes, { level: 9 }).length} gzipped`);
}

await browser(1, async (page) => {
    await page.goto(url);
    await page.waitForSelector('body[data-ready="true"]');
    for (const path of files) {
        const bytes = [...readFileSync(path)];
        await page.evaluate(async (bytes) => {
            const root = await navigator.storage.getDirectory();
            const handle = await root.getFileHandle('measure.wsc', { create: true });
            window.showSaveFilePicker = async () => {
                const w = await handle.createWritable();
                await w.write(new Uint8Array(bytes));
                await w.close();
                return handle;
            };
            performance.clearMeasures();
        }, bytes);
        for (let i = 0; i < 20; ++i) {
            const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#lblLoadScheme')]);
            await chooser.accept([path]);
            await page.waitForFunction((n) => performance.getEntriesByName('vallorn-load').length === n, {}, i + 1);
            await page.click('#lblSaveScheme');
            await page.waitForSelector('dialog[open][data-window="saveReport"]');
            await page.click('dialog[open][data-window="saveReport"] button');
        }
        const [loads, saves] = await page.evaluate(() => ['vallorn-load', 'vallorn-save'].map((n) => performance.getEntriesByName(n).map((e) => e.duration)));
        console.log(`${basename(path)} (${bytes.length} bytes): load ${median(loads).toFixed(2)} ms, save ${median(saves).toFixed(2)} ms (median of ${loads.length})`);
    }
});
server.close();
