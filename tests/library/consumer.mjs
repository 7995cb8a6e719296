// A Node script as a tool author would write it against the installed npm
// package vallorn-scheme: every file through decode(), encode() and the
// links, printed in the lines of the native dump program (those the
// package's objects can say, as consumer.py prints them), and decode()
// compared with what the native tool shows. Then the same work in several
// worker threads at once, each importing the package, must give the same
// lines; and the module's memory must end each round as it began.
//
//   node consumer.mjs --dump DUMP --tool TOOL --version VERSION [--threads N]
//       [--probe PROBE/index.js] FILE...
//
// PROBE is a copy of the installed package whose scheme-module.js hands the
// module it makes to globalThis.vallornSchemeModule, so that this script can
// see the module's memory: the package itself shows it to nobody.

import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { isDeepStrictEqual, parseArgs } from 'node:util';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import * as installed from 'vallorn-scheme';

const LINK_BASE = 'https://page.example/editor/';
const hex = (b) => b.toString(16).padStart(2, '0');

function bytesLines(data) {
    const lines = [];
    for (let at = 0; at < data.length; at += 32)
        lines.push(`bytes ${at.toString(16).padStart(6, '0')} ${Array.from(data.subarray(at, at + 32), hex).join(' ')}`);
    return lines;
}

const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The work, over one copy of the package (lib: its exports).
function work(lib) {
    const expected = (e) => {
        if (!(e instanceof lib.SchemeError))
            throw e;
        return e;
    };

    function encodeLines(edit, scheme, old) {
        let data;
        try {
            data = lib.encode(scheme, old);
        } catch (caught) {
            const e = expected(caught);
            if (e.problem !== 'Unencodable')
                throw new Error(`encode ${edit}: ${e.problem}: ${e.message}`);
            return [`encode ${edit} refused Unencodable option=${e.option ?? 'none'} slot=${e.slot ?? -1}: ${e.message}`];
        }
        return [`encode ${edit} ok ${data.length}`, ...bytesLines(data)];
    }

    const startup = lib.decode(lib.encode({}));

    function fileLines(path, data) {
        const lines = [`file ${path} ${data.length}`];
        let base = null;
        try {
            base = lib.decode(data);
        } catch (caught) {
            const e = expected(caught);
            lines.push(`load ${e.problem} position=${e.position} option=${e.option ?? 'none'}: ${e.message}`);
        }
        if (base) {
            lines.push('load ok');
            Object.values(base.weapons).forEach((w, slot) => lines.push(`weapon ${slot} ${w.Ammo} ${w.Power} ${w.Delay} ${w.Crate}`));
        } else {
            base = structuredClone(startup);
        }
        lines.push(...encodeLines('as-loaded', base, data));
        const lists = Object.keys(base.options).filter((id) => typeof base.options[id] === 'string');
        const badOption = structuredClone(base);
        badOption.options[lists[data.length % lists.length]] = 'ten';
        lines.push(...encodeLines('refused-option', badOption, data));
        const badWeapon = structuredClone(base);
        const names = Object.keys(badWeapon.weapons);
        badWeapon.weapons[names[data.length % names.length]].Power = 256;
        lines.push(...encodeLines('refused-weapon', badWeapon, data));
        return lines;
    }

    function readLine(what, text, data) {
        try {
            const { name, bytes } = lib.readLink(text);
            return `${what} ok ${name} ${bytes.length} ${sameBytes(bytes, data) ? 'same' : 'differs'}`;
        } catch (caught) {
            const e = expected(caught);
            return `${what} ${e.problem}: ${e.message}`;
        }
    }

    function linkLines(path, data) {
        const name = basename(path);
        const lines = [];
        const made = (what, base, n) => {
            try {
                const link = lib.makeLink(base, n, data);
                lines.push(`${what} ${link}`);
                return link;
            } catch (caught) {
                const e = expected(caught);
                lines.push(`${what} refused ${e.problem}: ${e.message}`);
                return null;
            }
        };
        const link = made('link', LINK_BASE, name);
        if (link) {
            const fragment = link.slice(link.indexOf('#') + 1);
            lines.push(readLine('read', link, data));
            lines.push(readLine('read-fragment', fragment, data));
            lines.push(readLine('read-cut', link.slice(0, -1), data));
            lines.push(readLine('read-later', 'wsc2' + fragment.slice(fragment.indexOf('.')), data));
        }
        made('link-long-base', LINK_BASE + 'x'.repeat(1800), name);
        made('link-bad-name', LINK_BASE, `a/${name}`);
        return lines;
    }

    return (files) => files.flatMap((path) => {
        const data = new Uint8Array(readFileSync(path));
        return [...fileLines(path, data), ...linkLines(path, data)];
    });
}

// The dump program's lines, less those the package's objects do not say (the
// options' positions and bytes, and the save with every list changed).
function nativeLines(dump, files) {
    const out = execFileSync(dump, ['--link-base', LINK_BASE, ...files], { maxBuffer: 1 << 30 }).toString();
    const kept = [];
    let skipping = false;
    for (const line of out.split('\n').slice(0, -1)) {
        if (line.startsWith('encode '))
            skipping = line.startsWith('encode picked ');
        else if (!line.startsWith('bytes '))
            skipping = false;
        if (!skipping && !line.startsWith('option '))
            kept.push(line);
    }
    return kept;
}

// Where decode() says otherwise than `show --json` of the native tool.
function toolDifferences(tool, files) {
    const differences = [];
    for (const path of files) {
        const shown = spawnSync(tool, ['show', '--json', '--', path], { encoding: 'utf8' });
        let ours = null;
        try {
            ours = installed.decode(new Uint8Array(readFileSync(path)));
        } catch (e) {
            if (!(e instanceof installed.SchemeError))
                throw e;
        }
        if (!ours || shown.status !== 0) {
            if (!ours !== (shown.status !== 0))
                differences.push(`${path}: ${ours ? 'decode() takes it, the tool refuses it' : 'the tool shows it, decode() refuses it'}`);
            continue;
        }
        const theirs = JSON.parse(shown.stdout);
        const weapons = Object.fromEntries(theirs.weapons.map((w) => [w.name, { Ammo: w.Ammo, Power: w.Power, Delay: w.Delay, Crate: w.Crate }]));
        weapons['Slot 44'] = theirs.slot44;
        for (const [key, value] of [['options', theirs.options], ['codesWithoutItem', theirs.codesWithoutItem], ['weapons', weapons]]) {
            if (!isDeepStrictEqual(ours[key], value))
                differences.push(`${path}: ${key} differ`);
        }
        if (!isDeepStrictEqual(Object.keys(ours.weapons), Object.keys(weapons)))
            differences.push(`${path}: the weapons are not in file order`);
    }
    return differences;
}

// Where a big block lands once the round's work is done: in a module that
// frees all it allocates it lands in the same place after every round, as
// every block the work took is free again; a leak pushes it up.
async function memoryProbes(probe, files, rounds) {
    const lib = await import(pathToFileURL(resolve(probe)).href);
    const m = globalThis.vallornSchemeModule;
    if (!m)
        throw new Error(`${probe} did not hand over its module`);
    const run = work(lib);
    const places = [];
    for (let round = 0; round < rounds; ++round) {
        run(files);
        const p = m._malloc(4 << 20);
        m._free(p);
        places.push(p);
    }
    return places;
}

async function main() {
    const { values, positionals: files } = parseArgs({
        allowPositionals: true,
        options: {
            dump: { type: 'string' },
            tool: { type: 'string' },
            version: { type: 'string' },
            threads: { type: 'string', default: '4' },
            probe: { type: 'string' },
        },
    });
    if (!values.dump || !values.tool || !values.version || files.length === 0)
        throw new Error('usage: node consumer.mjs --dump DUMP --tool TOOL --version VERSION [--threads N] [--probe INDEX] FILE...');
    const threads = Number(values.threads);
    const failures = [];

    const manifest = createRequire(import.meta.url)('vallorn-scheme/package.json');
    if (installed.version() !== values.version || manifest.version !== values.version)
        failures.push(`version() says ${installed.version()}, package.json ${manifest.version}, the build ${values.version}`);

    const ours = work(installed)(files);
    const theirs = nativeLines(values.dump, files);
    const at = ours.findIndex((line, n) => line !== theirs[n]);
    if (at >= 0 || ours.length !== theirs.length) {
        const n = at >= 0 ? at : Math.min(ours.length, theirs.length);
        failures.push(`line ${n + 1} differs:\n  node:   ${ours[n] ?? '(no line)'}\n  native: ${theirs[n] ?? '(no line)'}`);
    }
    failures.push(...toolDifferences(values.tool, files));

    const runs = await Promise.all(Array.from({ length: threads }, () => new Promise((done, fail) => {
        const worker = new Worker(new URL(import.meta.url), { workerData: { files } });
        worker.once('message', done);
        worker.once('error', fail);
        worker.once('exit', (code) => fail(new Error(`a worker ended with ${code} before it answered`)));
    })));
    runs.forEach((run, n) => {
        if (!isDeepStrictEqual(run, ours))
            failures.push(`worker ${n} printed otherwise than the main thread`);
    });

    if (values.probe) {
        // The first round may leave blocks the allocator keeps for later.
        const places = await memoryProbes(values.probe, files, 4);
        if (new Set(places.slice(1)).size !== 1)
            failures.push(`the module's memory grew from round to round: a block of 4 MB landed at ${places.join(', ')}`);
    }

    for (const failure of failures)
        console.log(failure);
    console.log(`vallorn-scheme ${installed.version()}: ${files.length} files, ${ours.length} lines, `
        + `${threads} workers, ${failures.length} failures`);
    process.exitCode = failures.length === 0 && ours.length > 0 ? 0 : 1;
}

if (isMainThread) {
    main().catch((e) => {
        console.error(e);
        process.exitCode = 1;
    });
} else {
    parentPort.postMessage(work(installed)(workerData.files));
}
