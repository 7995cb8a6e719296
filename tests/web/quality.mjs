// The web page's quality in headless Chromium: accessibility (axe-core's WCAG
// 2.1 A and AA rules in every state the page can be in), Lighthouse's scores,
// that every request stays on the page's origin within a byte budget, and that
// the page's Content Security Policy holds without a violation.
//
//   node quality.mjs --case NAME --page DIR --layout layout.json --web WEB_DIR --work DIR
//
// Cases: axe, lighthouse (run it in a network namespace with only the
// loopback: tests/web/offline.sh), requests, csp.
// What the cases share: quality-kit.mjs.

import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { runCase, serve, waitUntil } from './support.mjs';
import { args, everyState, fullVisit, launch, web, withPage, work } from './quality-kit.mjs';

const cases = {
    // No violation of axe's WCAG 2.1 A and AA rules in any state.
    async axe() {
        const source = readFileSync(join(web, 'node_modules/axe-core/axe.min.js'), 'utf8');
        const found = {};
        await withPage(async (page) => {
            // Through the DevTools protocol, which the page's policy does not govern.
            await page.evaluate(source);
            // The links' hit areas, grown by index.html: each link still answers
            // all over its own box, and holds the 24 px square Lighthouse asks for.
            const links = await page.$$eval('a.link', (as) => as.map((a) => {
                const main = a.offsetParent.getBoundingClientRect();
                const [l, t, w, h] = [main.left + a.offsetLeft, main.top + a.offsetTop, a.offsetWidth, a.offsetHeight];
                // Within the window, which clips the last link by a pixel.
                const r = Math.min(l + w, main.right);
                const points = [[l + 1, t + h / 2], [(l + r) / 2, t + 2], [(l + r) / 2, t + h / 2], [(l + r) / 2, t + h - 2], [r - 1, t + h / 2]];
                return [a.id, points.map(([x, y]) => document.elementFromPoint(x, y)?.id)];
            }));
            assert.ok(links.length > 0);
            for (const [id, hits] of links)
                assert.deepEqual(hits, hits.map(() => id), `a click on ${id} reaches it`);
            const small = await page.evaluate(() => window.axe.run(document, { runOnly: { type: 'rule', values: ['target-size'] } })
                .then((r) => r.violations.flatMap((v) => v.nodes.map((n) => n.target.join(' ')))));
            assert.deepEqual(small, [], 'targets under 24 px at start-up');
            await everyState(page, async (state) => {
                const result = await page.evaluate(() => window.axe.run(document, {
                    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
                    resultTypes: ['violations'],
                }).then((r) => ({
                    passes: r.passes.length,
                    violations: r.violations.map((v) => ({ id: v.id, help: v.help, nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary}`) })),
                })));
                console.log(`${state}: ${result.violations.length} violations, ${result.passes} rules passed`);
                assert.ok(result.passes > 0, `axe ran no rule in ${state}`);
                if (result.violations.length)
                    found[state] = result.violations;
            });
        });
        assert.deepEqual(found, {}, `axe found violations:\n${JSON.stringify(found, null, 2)}`);
    },

    // Every request of a first visit and of loads and saves goes to the
    // page's own origin, the page's workers' too; a first visit at 1x
    // transfers at most 300 KB.
    async requests() {
        const requests = [];
        const sizes = new Map();
        const watch = (session, from) => {
            session.on('Network.requestWillBeSent', (e) => requests.push({ from, url: e.request.url, id: e.requestId }));
            session.on('Network.loadingFinished', (e) => from === 'page' && sizes.set(e.requestId, e.encodedDataLength));
            return session.send('Network.enable');
        };
        let firstVisit;
        await withPage(async (page, url) => {
            await page.waitForNetworkIdle({ idleTime: 500 });
            firstVisit = requests.filter((r) => r.from === 'page').map((r) => ({ url: r.url.replace(url, '/'), bytes: sizes.get(r.id) }));
            await fullVisit(page);
            await page.waitForNetworkIdle({ idleTime: 500 });
            const origin = new URL(url).origin;
            const away = requests.filter((r) => new URL(r.url).origin !== origin);
            assert.deepEqual(away, [], 'requests that leave the page\'s origin');
            assert.ok(requests.some((r) => r.url.endsWith('.jpg')), 'the picture windows fetched their photos');
        }, {
            async before(page, browser) {
                browser.on('targetcreated', async (target) => {
                    if (['worker', 'service_worker', 'shared_worker'].includes(target.type()))
                        await watch(await target.createCDPSession(), target.type());
                });
                await watch(await page.createCDPSession(), 'page');
            },
        });
        for (const r of firstVisit)
            console.log(`${String(r.bytes).padStart(8)}  ${r.url}`);
        const total = firstVisit.reduce((sum, r) => sum + (r.bytes ?? 0), 0);
        console.log(`first visit at 1x: ${total} bytes in ${firstVisit.length} requests`);
        assert.ok(firstVisit.every((r) => r.bytes > 0), 'every request of the first visit finished');
        assert.ok(total <= 300_000, `the first visit transfers ${total} bytes, above 300,000`);
    },

    // The page's policy allows its own files and compiling WebAssembly,
    // nothing inline; nothing the page does breaks it.
    async csp() {
        const reports = [];
        await withPage(async (page) => {
            const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
            const directives = Object.fromEntries(policy.split(';').map((d) => d.trim().split(/\s+/)).map(([name, ...sources]) => [name, sources]));
            console.log(`policy: ${policy}`);
            const allowed = /^('self'|'none'|'wasm-unsafe-eval')$/;
            for (const [name, sources] of Object.entries(directives))
                assert.ok(sources.every((s) => allowed.test(s)), `${name} allows no more than the page's own: ${sources}`);
            assert.deepEqual(directives['default-src'], ["'self'"]);
            assert.deepEqual(directives['script-src'], ["'self'", "'wasm-unsafe-eval'"]);
            for (const name of ['object-src', 'base-uri', 'form-action'])
                assert.deepEqual(directives[name], ["'none'"], name);

            await fullVisit(page);
            const violations = await page.evaluate(() => window.violations);
            assert.deepEqual({ violations, reports }, { violations: [], reports: [] }, 'the policy was broken');

            // The policy holds, and both ways of hearing of a violation work:
            // an inline style and an inline script are refused and reported.
            await page.evaluate(() => {
                const style = document.createElement('style');
                style.textContent = 'main { opacity: 0.5 }';
                document.head.append(style);
                const script = document.createElement('script');
                script.textContent = 'window.inlineRan = true';
                document.head.append(script);
            });
            // The violation events come after the refusals, as tasks of their own.
            await waitUntil('the violation events of both refusals',
                () => page.evaluate(() => window.violations.length >= 2));
            const refused = await page.evaluate(() => ({
                opacity: getComputedStyle(document.querySelector('main')).opacity,
                inlineRan: window.inlineRan ?? false,
                directives: window.violations.map((v) => v.directive).sort(),
            }));
            assert.deepEqual(refused, { opacity: '1', inlineRan: false, directives: ['script-src-elem', 'style-src-elem'] });
            await waitUntil('the console reports of both refusals', () => reports.length >= 2);
            assert.deepEqual(reports.map((r) => /^\w+ inline \w+/.exec(r)?.[0]).sort(), ['Applying inline style', 'Executing inline script']);
        }, {
            async before(page) {
                await page.evaluateOnNewDocument(() => {
                    window.violations = [];
                    document.addEventListener('securitypolicyviolation', (e) => window.violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI, sample: e.sample }));
                });
                const cdp = await page.createCDPSession();
                cdp.on('Log.entryAdded', ({ entry }) => /Content Security Policy/i.test(entry.text) && reports.push(entry.text));
                await cdp.send('Log.enable');
            },
        });
    },

    // Lighthouse's desktop run: accessibility and best practices 1.0;
    // performance and SEO printed.
    async lighthouse() {
        // Nothing leaves this machine: the test runs where only the loopback exists.
        const interfaces = readFileSync('/proc/net/dev', 'utf8').split('\n').slice(2)
            .map((l) => l.split(':')[0].trim()).filter(Boolean);
        assert.deepEqual(interfaces, ['lo'], 'run this case in a network namespace of its own (tests/web/offline.sh)');
        const lighthouse = (await import(pathToFileURL(join(web, 'node_modules/lighthouse/core/index.js')))).default;
        const desktop = (await import(pathToFileURL(join(web, 'node_modules/lighthouse/core/config/desktop-config.js')))).default;
        const server = await serve(resolve(args.page));
        const url = `http://127.0.0.1:${server.address().port}/`;
        const browser = await launch();
        let lhr;
        try {
            const page = await browser.newPage();
            ({ lhr } = await lighthouse(url, { logLevel: 'error', output: 'json' }, desktop, page));
        } finally {
            await browser.close();
            server.close();
        }
        writeFileSync(join(work, 'lighthouse.json'), JSON.stringify(lhr, null, 1));
        assert.equal(lhr.runtimeError, undefined, `Lighthouse failed: ${JSON.stringify(lhr.runtimeError)}`);
        const scores = Object.fromEntries(Object.values(lhr.categories).map((c) => [c.id, c.score]));
        console.log(`Lighthouse ${lhr.lighthouseVersion}, Chromium ${lhr.environment.hostUserAgent.match(/Chrome\/[\d.]+/)?.[0]}: ${JSON.stringify(scores)}`);
        const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift', 'speed-index'];
        console.log(metrics.map((m) => `${m} ${lhr.audits[m].displayValue}`).join(', '));
        const failing = (id) => lhr.categories[id].auditRefs
            .filter((r) => r.weight > 0 && lhr.audits[r.id].score !== null && lhr.audits[r.id].score < 1)
            .map((r) => {
                const a = lhr.audits[r.id];
                const items = (a.details?.items ?? []).map((i) => i.node?.snippet ?? i.node?.selector ?? i.url ?? JSON.stringify(i));
                return `${id}: ${r.id} (${a.score}) ${a.title}${items.length ? `\n    ${items.join('\n    ')}` : ''}`;
            });
        const all = ['performance', 'accessibility', 'best-practices', 'seo'].flatMap(failing);
        if (all.length)
            console.log(`Audits below 1:\n  ${all.join('\n  ')}`);
        for (const id of ['accessibility', 'best-practices'])
            assert.equal(scores[id], 1, `${id} scores ${scores[id]}:\n  ${failing(id).join('\n  ')}`);
    },
};

runCase(cases, args.case);
