// Builds the page into a folder of static files: index.html, one script (the
// page with the module's glue and the layout), the module's .wasm, and the
// pictures the desktop's windows show.
//
//   node build.mjs --module vallorn-scheme.js --facts PAGE_FACTS_DIR --out DIR

import * as esbuild from 'esbuild';
import { createHash } from 'node:crypto';
import { copyFileSync, cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

function parseArgs(argv) {
    const args = {};
    for (let i = 0; i < argv.length; i += 2) {
        if (!['--module', '--facts', '--out'].includes(argv[i]))
            throw new Error(`unknown argument ${argv[i]}`);
        args[argv[i].slice(2)] = resolve(argv[i + 1]);
    }
    for (const need of ['module', 'facts', 'out']) {
        if (!args[need])
            throw new Error(`--${need} is missing`);
    }
    return args;
}

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');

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
    await esbuild.build({
        entryPoints: [join(here, 'src/main.ts')],
        bundle: true,
        minify: true,
        format: 'iife',
        target: ['chrome100', 'firefox100', 'safari15'],
        outfile: join(args.out, script),
        logLevel: 'warning',
        plugins: [{
            name: 'vallorn',
            setup(build) {
                build.onResolve({ filter: /^vallorn:/ }, (a) => ({ path: virtual[a.path] }));
            },
        }],
    });
    copyFileSync(args.module.replace(/\.js$/, '.wasm'), join(args.out, 'vallorn-scheme.wasm'));
    cpSync(join(args.facts, 'pictures'), join(args.out, 'pictures'), { recursive: true });

    const icons = layout.main.icons.map((icon) => {
        const size = /icon(\d+)/.exec(icon.src)[1];
        return `<link rel="icon" type="image/png" sizes="${size}x${size}" href="${icon.src}">\n` +
            `<link rel="icon" type="image/png" sizes="${2 * size}x${2 * size}" href="${icon.src2x}">`;
    }).join('\n');
    const html = readFileSync(join(here, 'index.html'), 'utf8')
        .replace('@CAPTION@', escape(layout.main.caption))
        .replace('@ICONS@', icons)
        .replace('@SCRIPT@', script);
    // The policy allows the page's one style block by its hash, and no other inline style.
    const style = /<style>([^]*?)<\/style>/.exec(html)[1];
    writeFileSync(join(args.out, 'index.html'), html.replace('@STYLE_HASH@', `'sha256-${createHash('sha256').update(style).digest('base64')}'`));
}

main().catch((e) => {
    console.error(e.message ?? e);
    process.exitCode = 1;
});
