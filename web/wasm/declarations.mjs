// Writes the TypeScript declarations of the module's C functions from
// schemeapi.h, so that the page's wrapper (web/src/library.ts) is checked
// against the header the module is built from: every pointer and size is a
// number on the wasm side.
//
//   node declarations.mjs schemeapi.h OUT.d.ts

import { readFileSync, writeFileSync } from 'node:fs';

const [header, out] = process.argv.slice(2);
if (!header || !out)
    throw new Error('usage: node declarations.mjs schemeapi.h OUT.d.ts');
const functions = [...readFileSync(header, 'utf8').matchAll(/^[\w ]+\*\s*(vallorn_\w+)\(([^)]*)\);/gm)].map(([, name, params]) => {
    const names = params.trim() === 'void' ? [] : params.split(',').map((p) => /(\w+)\s*$/.exec(p.trim())[1]);
    return `    _${name}(${names.map((n) => `${n}: number`).join(', ')}): number;`;
});
if (functions.length === 0)
    throw new Error(`no vallorn_ functions in ${header}`);
writeFileSync(out, `// Written by web/wasm/declarations.mjs from web/wasm/schemeapi.h; do not edit.
export interface SchemeFunctions {
${functions.join('\n')}
}
`);
