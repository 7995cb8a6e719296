// The npm package in a browser, as a web page's script takes it: the packed
// tarball unpacked beside a page that has the editor page's own Content
// Security Policy, imported by a module script and by a module worker. Both
// must give what Node gives from the same files (every function, a SchemeError
// included), with no policy violation and no request but for the page's and
// the package's files; the start-up save must be the golden file.
//
//   node npm-browser.mjs --engine ENGINE --package TGZ --web WEB_DIR --golden startup.wsc --work DIR

import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { isDeepStrictEqual } from 'node:util';
import { launch } from './browsers.mjs';
import { parseArgs, serve } from './support.mjs';

const files = {
    // Before any module runs, so that a violation while the package loads is seen.
    'listen.js': `window.vallornViolations = [];
document.addEventListener('securitypolicyviolation', (e) => vallornViolations.push(e.violatedDirective + ' ' + e.blockedURI));
`,
    'main.js': `let result;
try {
    const { summary } = await import('./summary.js');
    const worker = new Worker('./worker.js', { type: 'module' });
    const answer = await new Promise((done, fail) => {
        worker.onmessage = (e) => done(e.data);
        worker.onerror = (e) => fail(new Error('the worker failed: ' + e.message));
    });
    result = { main: summary(), worker: answer };
} catch (e) {
    result = { failure: String(e.stack ?? e) };
}
window.vallornResult = JSON.stringify(result);
document.body.dataset.ready = '';
`,
    'worker.js': `const violations = [];
self.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective + ' ' + e.blockedURI));
try {
    const { summary } = await import('./summary.js');
    postMessage({ summary: summary(), violations });
} catch (e) {
    postMessage({ failure: String(e.stack ?? e), violations });
}
`,
    // What both sides compute. Every value comes from the catalogue.
    'summary.js': `import * as lib from './package/index.js';

const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

function refusal(bytes) {
    try {
        lib.decode(bytes);
        return 'taken';
    } catch (e) {
        return e instanceof lib.SchemeError ? [e.name, e.problem, e.position, e.option, e.slot, e.message] : String(e);
    }
}

export function summary() {
    const known = lib.catalogue();
    const startup = lib.encode({});
    const scheme = lib.decode(startup);
    for (const o of known.options)
        scheme.options[o.id] = o.kind === 'switch' ? true : o.items[o.items.length - 1];
    for (const name of known.weapons) {
        for (const f of known.fields)
            scheme.weapons[name][f.caption] = f.extraItem ? f.extraItem.text : f.last;
    }
    const changed = lib.encode(scheme, startup);
    const link = lib.makeLink('https://page.example/editor/', 'changed.wsc', changed);
    const shared = lib.readLink(link);
    return {
        version: lib.version(),
        catalogue: known,
        startup: hex(startup),
        changed: hex(changed),
        decoded: lib.decode(changed),
        link,
        shared: [shared.name, hex(shared.bytes)],
        refusals: [refusal(startup.subarray(0, 100)), refusal(new Uint8Array(300).fill(255))],
    };
}
`,
    // As summary.js is an ES module to Node too.
    'package.json': '{ "type": "module" }\n',
    'favicon.ico': '',
};

async function main() {
    const args = parseArgs(process.argv.slice(2), ['engine', 'package', 'web', 'golden', 'work']);
    rmSync(args.work, { recursive: true, force: true });
    const site = join(args.work, 'site');
    mkdirSync(site, { recursive: true });
    execFileSync('tar', ['-xzf', args.package, '-C', site]);
    const policy = readFileSync(join(args.web, 'index.html'), 'utf8').match(/<meta http-equiv="Content-Security-Policy"[^>]*>/)[0];
    writeFileSync(join(site, 'index.html'), `<!doctype html>
<html lang="en"><head><meta charset="utf-8">${policy}<title>vallorn-scheme</title>
<script src="listen.js"></script><script type="module" src="main.js"></script></head><body></body></html>
`);
    for (const [name, text] of Object.entries(files))
        writeFileSync(join(site, name), text);

    const { summary } = await import(pathToFileURL(join(site, 'summary.js')).href);
    const node = JSON.parse(JSON.stringify(summary()));
    const failures = [];
    const golden = readFileSync(args.golden).toString('hex');
    if (node.startup !== golden)
        failures.push('encode({}) in Node is not the golden start-up file');

    // WebKit's WebDriver runs the test's scripts as strings, which the policy
    // would refuse; serve() lets it, for WebKit only.
    const server = await serve(site, { allowEval: args.engine === 'webkit' });
    const session = await launch(args.engine, { web: args.web, work: args.work });
    try {
        await session.open(server.url);
        const result = JSON.parse(await session.evaluate(() => window.vallornResult));
        const violations = await session.evaluate(() => window.vallornViolations);
        if (result.failure) {
            failures.push(`the page: ${result.failure}`);
        } else {
            if (!isDeepStrictEqual(result.main, node))
                failures.push('the page computed otherwise than Node');
            if (result.worker.failure)
                failures.push(`the worker: ${result.worker.failure}`);
            else if (!isDeepStrictEqual(result.worker.summary, node))
                failures.push('the worker computed otherwise than Node');
            violations.push(...result.worker.violations);
        }
        for (const v of violations)
            failures.push(`policy violation: ${v}`);
        for (const e of await session.pageErrors())
            failures.push(`page error: ${e}`);
        const expected = new Set(['/', '/favicon.ico', ...Object.keys(files), 'package/index.js', 'package/scheme-module.js']
            .map((f) => (f.startsWith('/') ? f : `/${f}`)));
        const strays = server.requests.filter((r) => !expected.has(r));
        if (strays.length > 0)
            failures.push(`requests for files that are neither the page's nor the package's: ${strays.join(', ')}`);
    } finally {
        await session.close();
        await server.stop();
    }
    for (const f of failures)
        console.log(f);
    console.log(`vallorn-scheme ${node.version} in ${args.engine}: module script and module worker, ${failures.length} failures`);
    process.exitCode = failures.length === 0 ? 0 : 1;
}

main().catch((e) => {
    console.error(e);
    process.exitCode = 1;
});
