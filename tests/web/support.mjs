// What the web tests share: their arguments, the page's files on a static
// server of the run's own, waits without fixed sleeps, and PNG pixels for
// comparing screenshots outside any browser.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, resolve } from 'node:path';
import { deflateSync, inflateSync } from 'node:zlib';

// --name value pairs; every name in `need` must be given. What follows a
// lone -- is a list, args.rest.
export function parseArgs(argv, need = []) {
    const args = {};
    const end = argv.indexOf('--');
    if (end >= 0) {
        args.rest = argv.slice(end + 1);
        argv = argv.slice(0, end);
    }
    for (let i = 0; i < argv.length; i += 2) {
        if (!argv[i].startsWith('--') || i + 1 >= argv.length)
            throw new Error(`expected --name value, got ${argv.slice(i).join(' ')}`);
        args[argv[i].slice(2)] = argv[i + 1];
    }
    for (const name of need) {
        if (!args[name])
            throw new Error(`--${name} is missing`);
    }
    return args;
}

// What a static host sends for the page's files.
const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
    '.png': 'image/png', '.jpg': 'image/jpeg', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};

// The files under root on 127.0.0.1 at a free port, for one run only; the
// server's `requests` lists every address it was asked for, `url` is its
// own, and `stop()` ends it with its connections.
// allowEval: WebKit's WebDriver runs a test's scripts as strings that the
// page's policy would refuse, so for it the page allows eval; the policy
// itself is checked in Chromium (quality.mjs).
export function serve(root, { allowEval = false } = {}) {
    const top = resolve(root);
    const server = createServer((req, res) => {
        server.requests.push(req.url);
        const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        const file = join(top, path.endsWith('/') ? `${path}index.html` : path);
        if (!file.startsWith(top) || !existsSync(file)) {
            res.writeHead(404).end();
            return;
        }
        res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
        const body = readFileSync(file);
        res.end(allowEval && file.endsWith('.html') ? body.toString().replace("script-src 'self'", "script-src 'self' 'unsafe-eval'") : body);
    });
    server.requests = [];
    server.stop = () => {
        server.closeAllConnections();
        return new Promise((ok) => server.close(ok));
    };
    return new Promise((ok) => server.listen(0, '127.0.0.1', () => {
        server.url = `http://127.0.0.1:${server.address().port}/`;
        ok(server);
    }));
}

// Calls `check` until it gives a truthy value, which it returns; throws once
// `seconds` have passed. What is waited for (a file another process writes, a
// state a protocol has no event for) can only be polled.
export async function waitUntil(what, check, seconds = 10) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
        const value = await check();
        if (value)
            return value;
        if (Date.now() >= deadline)
            throw new Error(`waited ${seconds} s for ${what}`);
        await new Promise((r) => setTimeout(r, 50));
    }
}

// A download is whole once its file has its final name and no partial file
// is left beside it: Firefox makes the final file empty at the start and
// writes NAME.part, Chromium writes a .crdownload and WebKit a .wkdownload.
// A download goes through the browser's own process, which a loaded machine
// can keep waiting well past the page's other steps: hence the longer deadline.
export function downloaded(path, seconds = 60) {
    const partial = /\.(part|crdownload|wkdownload)$/;
    return waitUntil(`the download ${path}`, () => {
        if (!existsSync(path) || readdirSync(dirname(path)).some((n) => partial.test(n)))
            return null;
        const bytes = readFileSync(path);
        return bytes.length > 0 && bytes;
    }, seconds);
}

export function firstDifference(a, b) {
    const at = [...a].findIndex((x, i) => x !== b[i]);
    return at < 0 && a.length === b.length ? 'none' : `at byte ${at < 0 ? Math.min(a.length, b.length) : at} (lengths ${a.length}, ${b.length})`;
}

// An 8-bit, non-interlaced PNG (what browsers and the docs' pictures write)
// as its RGB samples, as stored: no gamma or colour profile applied.
export function readPng(bytes) {
    if (bytes.subarray(0, 8).toString('hex') !== '89504e470d0a1a0a')
        throw new Error('not a PNG');
    let head = null, palette = null;
    const data = [];
    for (let at = 8; at < bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR')
            head = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
        else if (type === 'PLTE')
            palette = body;
        else if (type === 'IDAT')
            data.push(body);
        else if (type === 'IEND')
            break;
        at += 12 + length;
    }
    const { width, height, depth, colour, interlace } = head;
    const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colour];
    if (depth !== 8 || interlace !== 0 || !channels)
        throw new Error(`a PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const samples = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const row = samples.subarray(y * stride, (y + 1) * stride);
        const up = y > 0 ? samples.subarray((y - 1) * stride, y * stride) : null;
        for (let x = 0; x < stride; ++x) {
            const a = x >= channels ? row[x - channels] : 0;
            const b = up ? up[x] : 0;
            const c = up && x >= channels ? up[x - channels] : 0;
            let p;
            if (filter === 0)
                p = 0;
            else if (filter === 1)
                p = a;
            else if (filter === 2)
                p = b;
            else if (filter === 3)
                p = (a + b) >> 1;
            else if (filter === 4) {
                const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
                p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            } else
                throw new Error(`PNG filter ${filter}`);
            row[x] = (line[x] + p) & 0xff;
        }
    }
    const rgb = Buffer.alloc(width * height * 3);
    for (let i = 0; i < width * height; ++i) {
        const s = i * channels;
        const px = colour === 3 ? palette.subarray(3 * samples[s], 3 * samples[s] + 3) : channels <= 2 ? [samples[s], samples[s], samples[s]] : samples.subarray(s, s + 3);
        rgb[3 * i] = px[0];
        rgb[3 * i + 1] = px[1];
        rgb[3 * i + 2] = px[2];
    }
    return { width, height, rgb };
}

// RGB samples as a PNG, unfiltered.
export function writePng(width, height, rgb) {
    const crcTable = Array.from({ length: 256 }, (_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        return c >>> 0;
    });
    const crc = (buf) => {
        let c = 0xffffffff;
        for (const b of buf)
            c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
        return (c ^ 0xffffffff) >>> 0;
    };
    const chunk = (type, body) => {
        const head = Buffer.alloc(8);
        head.writeUInt32BE(body.length, 0);
        head.write(type, 4, 'latin1');
        const tail = Buffer.alloc(4);
        tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), body])), 0);
        return Buffer.concat([head, body, tail]);
    };
    const ihdr = Buffer.alloc(13);
    ihdr.writeUInt32BE(width, 0);
    ihdr.writeUInt32BE(height, 4);
    ihdr.set([8, 2, 0, 0, 0], 8);
    const lines = Buffer.alloc((width * 3 + 1) * height);
    for (let y = 0; y < height; ++y)
        rgb.copy(lines, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
    return Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), chunk('IHDR', ihdr), chunk('IDAT', deflateSync(lines)), chunk('IEND', Buffer.alloc(0))]);
}

// The desktop's captions and sizes, as the build wrote them for the scripts (windowfacts.env).
export function readFacts(path) {
    return Object.fromEntries(readFileSync(path, 'utf8').split('\n').filter((l) => /^VALLORN_\w+=/.test(l)).map((l) => {
        const [, k, v] = /^(\w+)=(.*)$/.exec(l);
        return [k, v.replace(/^'(.*)'$/, '$1').replace(/'\\''/g, "'")];
    }));
}

// A test's own folder, empty, with the golden start-up file and its variants
// from the native dump program in vectors/.
export function workFolder(path, dump) {
    const work = resolve(path);
    rmSync(work, { recursive: true, force: true });
    mkdirSync(join(work, 'vectors'), { recursive: true });
    const vectors = join(work, 'vectors');
    if (dump)
        execFileSync(dump, ['--vectors', vectors]);
    return { work, vectors, golden: dump ? readFileSync(join(vectors, 'golden')) : null };
}

// Runs the case `name` of `cases` and says how long it took; a failure sets the exit code.
export function runCase(cases, name) {
    const run = cases[name];
    if (!run)
        throw new Error(`no case ${name}`);
    const started = Date.now();
    run().then(
        () => console.log(`${name}: passed (${((Date.now() - started) / 1000).toFixed(1)} s)`),
        (e) => {
            console.error(e);
            process.exitCode = 1;
        },
    );
}
