// Builds the page into a folder of static files: index.html, one script (the
// page with the module's glue and the layout), the module's .wasm, the
// pictures the desktop's windows show, the web app manifest, and the service
// worker that keeps them all for offline use.
//
//   node build.mjs [--module vallorn-scheme.js] [--facts PAGE_FACTS_DIR] [--out DIR]
//
// Without arguments (npm run build), the web preset's folders.

import * as esbuild from 'esbuild';
import { createHash } from 'node:crypto';
import { copyFileSync, cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

function parseArgs(argv) {
    const build = join(here, '..', 'build');
    const args = {
        module: join(build, 'web/web/wasm/vallorn-scheme.js'),
        facts: join(build, 'web/host/page-facts'),
        out: join(build, 'web/page'),
    };
    for (let i = 0; i < argv.length; i += 2) {
        if (!['--module', '--facts', '--out'].includes(argv[i]))
            throw new Error(`unknown argument ${argv[i]}`);
        args[argv[i].slice(2)] = resolve(argv[i + 1]);
    }
    return args;
}

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');

function files(dir) {
    return readdirSync(dir, { recursive: true, withFileTypes: true })
        .filter((e) => e.isFile())
        .map((e) => relative(dir, join(e.parentPath ?? e.path, e.name)).split('\\').join('/'))
        .sort();
}

function manifest(layout) {
    const type = layout.fileType;
    return {
        id: './',
        name: layout.main.caption,
        short_name: 'Scheme Editor',
        description: 'Edit the rules of a Vallorn match: load a scheme file, change its options and weapons, and save it.',
        start_url: './',
        scope: './',
        display: 'standalone',
        theme_color: layout.app.colour,
        background_color: layout.app.colour,
        icons: layout.app.icons.map((i) => ({ src: i.src, sizes: `${i.size}x${i.size}`, type: 'image/png', purpose: i.purpose })),
        file_handlers: [{ action: './', accept: { [type.mime]: [type.extension] } }],
    };
}

async function bundle(entry, outfile, define, extra = {}) {
    await esbuild.build({
        entryPoints: [entry],
        bundle: true,
        minify: true,
        target: ['chrome100', 'firefox100', 'safari15'],
        outfile,
        logLevel: 'warning',
        define,
        ...extra,
    });
}

async function main() {
    const args = parseArgs(process.argv.slice(2));
    const layoutPath = join(args.facts, 'layout.json');
    for (const [what, path] of [['the module', args.module], ['the layout', layoutPath]]) {
        if (!existsSync(path))
            throw new Error(`No ${what} at ${path} (scripts/web.sh native wasm builds it)`);
    }
    const layout = JSON.parse(readFileSync(layoutPath, 'utf8'));

    rmSync(args.out, { recursive: true, force: true });
    mkdirSync(args.out, { recursive: true });
    const script = 'editor.js';
    const virtual = { 'vallorn:module': args.module, 'vallorn:layout': layoutPath };
    await bundle(join(here, 'src/start.ts'), join(args.out, script), {}, {
        format: 'iife',
        plugins: [{
            name: 'vallorn',
            setup(build) {
                build.onResolve({ filter: /^vallorn:/ }, (a) => ({ path: virtual[a.path] }));
            },
        }],
    });
    copyFileSync(args.module.replace(/\.js$/, '.wasm'), join(args.out, 'vallorn-scheme.wasm'));
    cpSync(join(args.facts, 'pictures'), join(args.out, 'pictures'), { recursive: true });
    writeFileSync(join(args.out, 'manifest.webmanifest'), `${JSON.stringify(manifest(layout), null, 2)}\n`);

    const icons = layout.main.icons.map((icon) => {
        const size = /icon(\d+)/.exec(icon.src)[1];
        return `<link rel="icon" type="image/png" sizes="${size}x${size}" href="${icon.src}">\n` +
            `<link rel="icon" type="image/png" sizes="${2 * size}x${2 * size}" href="${icon.src2x}">`;
    });
    icons.push('<link rel="manifest" href="manifest.webmanifest">',
        `<meta name="theme-color" content="${escape(layout.app.colour)}">`);
    const html = readFileSync(join(here, 'index.html'), 'utf8')
        .replace('@CAPTION@', escape(layout.main.caption))
        .replace('@ICONS@', icons.join('\n'))
        .replace('@SCRIPT@', script);
    writeFileSync(join(args.out, 'index.html'), html);
    copyFileSync(join(here, 'editor.css'), join(args.out, 'editor.css'));

    // The worker keeps every file the page shows under a name that changes
    // with any of them; a launcher's icons are the browser's to keep.
    const kept = files(args.out).filter((f) => !f.startsWith('pictures/app')).map((f) => (f === 'index.html' ? './' : f));
    const hash = createHash('sha256');
    for (const f of files(args.out))
        hash.update(f).update('\0').update(readFileSync(join(args.out, f)));
    await bundle(join(here, 'worker/sw.ts'), join(args.out, 'sw.js'), {
        VALLORN_CACHE: JSON.stringify(`vallorn-page-${hash.digest('hex').slice(0, 16)}`),
        VALLORN_FILES: JSON.stringify(kept),
    }, { format: 'iife' });
}

main().catch((e) => {
    console.error(e.message ?? e);
    process.exitCode = 1;
});
