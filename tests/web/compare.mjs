// The web build's check: every file through the WebAssembly module and
// through the native dump program must give the same lines: the same load
// (values, or the same failure and sentence), the same bytes of every save, and
// the same links, which read back to the file's bytes.
// The lines are printed here from the module's answers alone; what a scheme
// means comes from the module's catalogue, never from this script.
//
//   node compare.mjs --native DUMP --module vallorn-scheme.js --library library.mjs --vectors DIR -- FILE...
//
// library.mjs is the page's own wrapper of the C functions and its scheme
// model (web/src/node.ts), bundled for Node: the check goes through the code
// the page runs.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from './support.mjs';

const hex = (b) => b.toString(16).padStart(2, '0');

function bytesLines(bytes) {
    const lines = [];
    for (let at = 0; at < bytes.length; at += 32) {
        const row = Array.from(bytes.subarray(at, at + 32), hex).join(' ');
        lines.push(`bytes ${at.toString(16).padStart(6, '0')} ${row}`);
    }
    return lines;
}

// The page's own model of a scheme, from library.mjs.
let Scheme;

// The same edits as dump.cpp, chosen by the file's size.
function pick(catalogue, s, size) {
    catalogue.options.forEach((o, i) => {
        if (o.kind === 'switch')
            s.values.set(o.id, (size + i) % 2 === 1);
        else
            s.values.set(o.id, o.items[(size + 7 * i) % o.items.length]);
    });
    const slots = catalogue.weaponSlots;
    for (let slot = 0; slot < slots; ++slot) {
        for (const f of catalogue.fields)
            s.setField(slot, f.record, (size + 31 * slot + 7 * f.record) % 256);
    }
    const ammo = catalogue.fields.find((f) => f.extraItem);
    s.setField(size % slots, ammo.record, 100);
    s.setField((size + 1) % slots, ammo.record, ammo.extraItem.value);
}

function encodeLines(lib, edit, s, old) {
    const answer = lib.encode(s.optionLines(), s.weaponRecords(), old);
    if (!answer.ok)
        return [`encode ${edit} refused ${answer.problem} option=${answer.option ?? 'none'} slot=${answer.slot}: ${answer.reason}`];
    return [`encode ${edit} ok ${answer.size}`, ...bytesLines(answer.bytes)];
}

function catalogueLines(lib, catalogue) {
    const lines = [];
    for (const o of catalogue.options) {
        const startup = o.kind === 'switch' ? (o.startup ? 'on' : 'off') : o.startup;
        const range = o.kind === 'number' ? ` range=${o.first}..${o.last}` : '';
        lines.push(`option ${o.id} ${o.kind} "${o.caption}" startup=${startup}${range} items=${(o.items ?? []).join('|')}`);
    }
    catalogue.weaponNames.forEach((name, slot) => lines.push(`weapon ${slot} ${name}`));
    lines.push(`slots ${catalogue.weaponSlots}`);
    for (const f of catalogue.fields) {
        const extra = f.extraItem ? `${f.extraItem.text}=${f.extraItem.value}` : 'none';
        lines.push(`field ${f.caption} record=${f.record} ${f.first}..${f.last} startup=${f.startup} extra=${extra} items=${f.items.join('|')}`);
    }
    // The start-up scheme saved as a new file: the codec's golden bytes.
    const startup = new Scheme(catalogue);
    const answer = lib.encode(startup.optionLines(), startup.weaponRecords(), new Uint8Array(0));
    lines.push('golden', ...(answer.ok ? bytesLines(answer.bytes) : [`refused: ${answer.reason}`]));
    return lines;
}

function fileLines(lib, catalogue, path) {
    const bytes = new Uint8Array(readFileSync(path));
    const lines = [`file ${path} ${bytes.length}`];
    const decoded = lib.decode(bytes);
    const base = new Scheme(catalogue);
    if (!decoded.ok) {
        lines.push(`load ${decoded.problem} position=${decoded.position} option=${decoded.option ?? 'none'}: ${decoded.reason}`);
    } else {
        lines.push('load ok');
        for (const o of decoded.options) {
            const shown = 'on' in o ? (o.on ? 'on' : 'off') : o.value === null ? 'none' : `text=${o.value}`;
            lines.push(`option ${o.id} ${o.position} ${o.byte} ${shown}`);
        }
        decoded.weapons.forEach((w, slot) => lines.push(`weapon ${slot} ${w.join(' ')}`));
        base.load(decoded);
    }
    lines.push(...encodeLines(lib, 'as-loaded', base, bytes));
    const picked = base.copy(catalogue);
    pick(catalogue, picked, bytes.length);
    lines.push(...encodeLines(lib, 'picked', picked, bytes));
    const lists = catalogue.options.filter((o) => o.kind !== 'switch');
    const badOption = base.copy(catalogue);
    badOption.values.set(lists[bytes.length % lists.length].id, 'ten');
    lines.push(...encodeLines(lib, 'refused-option', badOption, bytes));
    const badWeapon = base.copy(catalogue);
    badWeapon.setField(bytes.length % catalogue.weaponSlots, catalogue.fields.find((f) => f.caption === 'Power').record, 256);
    lines.push(...encodeLines(lib, 'refused-weapon', badWeapon, bytes));
    return lines;
}

// Any page address does; the links of both sides are made for this one.
const linkBase = 'https://page.example/editor/';

const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The module's reads must give back the file itself; the native side says
// "same" only when its read does, so a line that differs catches either.
let linkReadsWrong = 0;

// whole: the text is the link as made, or its fragment, and must give back the file.
function readLines(lib, what, text, file, whole) {
    const read = lib.readLink(text);
    const same = read.ok && sameBytes(read.bytes, file);
    if (whole && !same)
        ++linkReadsWrong;
    if (!read.ok)
        return [`${what} ${read.problem}: ${read.reason}`];
    return [`${what} ok ${read.name} ${read.bytes.length} ${same ? 'same' : 'differs'}`];
}

// As dump.cpp's printLinks.
function linkLines(lib, path, bytes) {
    const name = basename(path);
    const lines = [];
    const made = (what, base, n) => {
        const link = lib.makeLink(base, n, bytes);
        lines.push(link.ok ? `${what} ${link.link}` : `${what} refused ${link.problem}: ${link.reason}`);
        return link;
    };
    const link = made('link', linkBase, name);
    if (link.ok) {
        const fragment = link.link.slice(link.link.indexOf('#') + 1);
        lines.push(...readLines(lib, 'read', link.link, bytes, true));
        lines.push(...readLines(lib, 'read-fragment', fragment, bytes, true));
        lines.push(...readLines(lib, 'read-cut', link.link.slice(0, -1), bytes, false));
        lines.push(...readLines(lib, 'read-later', 'wsc2' + fragment.slice(fragment.indexOf('.')), bytes, false));
    }
    made('link-long-base', linkBase + 'x'.repeat(1800), name);
    made('link-bad-name', linkBase, `a/${name}`);
    return lines;
}

// Splits the lines into the catalogue and one block per file, by "file" lines.
function blocks(lines) {
    const out = [{ name: 'catalogue', lines: [] }];
    for (const line of lines) {
        if (line.startsWith('file '))
            out.push({ name: line.split(' ')[1], lines: [] });
        out[out.length - 1].lines.push(line);
    }
    return out;
}

async function main() {
    const args = parseArgs(process.argv.slice(2), ['native', 'module', 'library', 'vectors']);
    args.files = args.rest ?? [];
    const started = Date.now();
    if (!existsSync(args.native))
        throw new Error(`No native dump program at ${args.native}: build the web preset's native programs (scripts/web.sh native)`);

    rmSync(args.vectors, { recursive: true, force: true });
    mkdirSync(args.vectors, { recursive: true });
    execFileSync(args.native, ['--vectors', args.vectors], { stdio: 'inherit' });
    const files = [...args.files, ...readdirSync(args.vectors).sort().map((name) => join(args.vectors, name))];

    const native = execFileSync(args.native, ['--link-base', linkBase, '--catalogue', ...files], { maxBuffer: 1 << 30 })
        .toString()
        .split('\n');
    if (native[native.length - 1] === '')
        native.pop();

    // Built for browsers: handing over the .wasm bytes keeps the glue from fetching them.
    const modulePath = resolve(args.module);
    const create = createRequire(import.meta.url)(modulePath);
    const module = await create({ wasmBinary: readFileSync(modulePath.replace(/\.js$/, '.wasm')) });
    const page = await import(pathToFileURL(resolve(args.library)).href);
    Scheme = page.Scheme;
    const { SchemeLibrary } = page;
    const lib = new SchemeLibrary(module);
    const catalogue = lib.catalogue();
    const wasm = catalogueLines(lib, catalogue);
    for (const path of files) {
        wasm.push(...fileLines(lib, catalogue, path));
        wasm.push(...linkLines(lib, path, new Uint8Array(readFileSync(path))));
    }

    const ours = blocks(wasm);
    const theirs = blocks(native);
    let differences = 0;
    if (ours.length !== theirs.length) {
        console.log(`native printed ${theirs.length - 1} files, the module ${ours.length - 1}`);
        ++differences;
    }
    for (let i = 0; i < Math.min(ours.length, theirs.length); ++i) {
        const a = theirs[i].lines;
        const b = ours[i].lines;
        const line = a.findIndex((l, n) => l !== b[n]);
        const at = line >= 0 ? line : a.length !== b.length ? Math.min(a.length, b.length) : -1;
        if (at < 0)
            continue;
        ++differences;
        console.log(`${theirs[i].name}: line ${at + 1} of its block differs`);
        console.log(`  native: ${a[at] ?? '(no line)'}`);
        console.log(`  wasm:   ${b[at] ?? '(no line)'}`);
    }
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    const links = wasm.filter((l) => l.startsWith('link ') && !l.startsWith('link refused')).length;
    console.log(`${files.length} files, ${native.length} lines from each side, ${differences} blocks differ, `
        + `${links} links made, ${linkReadsWrong} read back wrong (${seconds} s)`);
    process.exitCode = differences === 0 && linkReadsWrong === 0 && native.length > 0 ? 0 : 1;
}

main().catch((e) => {
    console.error(e);
    process.exitCode = 1;
});
