// The web page in a browser, in Chromium, Firefox and WebKit alike (the
// engine-neutral sessions of browsers.mjs): what a user sees and does, against
// the desktop's facts (windowfacts.env), its screenshot (docs/startup.png) and
// the native library's bytes (vallorn-scheme set).
//
//   node page.mjs --case NAME --engine chromium|firefox|webkit --page DIR --layout layout.json
//                 --web WEB_DIR --tool VALLORN_SCHEME --dump VALLORN_SCHEME_DUMP
//                 --facts windowfacts.env --docs DOCS --work DIR
//
// Cases: startup, load-save, hidden-phrases, failures (here); keyboard
// (page-keyboard.mjs); screenshot (page-screenshot.mjs). What they share:
// page-kit.mjs.
// WebKit's session needs the webkit fixture's WebKitWebDriver (ctest starts it).

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { firstDifference, runCase } from './support.mjs';
import { args, caption, closeReport, facts, file, golden, has, layout, load, nativeSave, openDialog, rich, saveDownload, saveOver, vectors, withPage } from './page-kit.mjs';
import { cases as keyboard } from './page-keyboard.mjs';
import { cases as screenshot } from './page-screenshot.mjs';

const cases = {
    // The caption, what shows at start, where, and what a screen reader hears.
    async startup() {
        await withPage(async (page) => {
            assert.equal(await page.title(), facts.VALLORN_MAIN_CAPTION);
            const box = await page.$eval('main', (m) => [m.offsetWidth, m.offsetHeight]);
            assert.deepEqual(box, [layout.main.width, layout.main.height]);
            const shown = await page.$$eval('main > button:not([hidden]), main > a', (es) => es.map((e) => e.id));
            assert.deepEqual(shown, layout.main.focusOrder.filter((n) => layout.main.commands.some((c) => c.name === n && c.shown)));
            assert.equal(await page.$$eval('.part', (p) => p.length), 0, 'no part is built before it is shown');
            assert.equal(await page.evaluate(() => document.activeElement.id), layout.main.startFocus);
            const rectOf = (selector) => page.$eval(selector, (e) => [e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight]);
            for (const c of layout.main.commands.filter((c) => c.shown))
                assert.deepEqual(await rectOf(`#${c.name}`), c.rect, `${c.name} stands where the desktop has it`);
            const links = await page.$$eval('a.link', (as) => as.map((a) => [a.href, a.target]));
            assert.deepEqual(links, layout.main.commands.filter((c) => c.kind === 'link').map((c) => [c.accessibleName, '_blank']));

            await page.click('#lblModifyGame');
            for (const c of layout.main.commands.filter((c) => !c.shown))
                assert.deepEqual(await rectOf(`#${c.name}`), c.rect, `${c.name} shows where the desktop has it`);
            const placed = async (part, items) => {
                for (const [name, rect] of items)
                    assert.deepEqual(await rectOf(`[id="${name}"]`), rect, `${name} stands where the desktop has it`);
            };
            const options = (n) => layout.main.options.filter((o) => o.page === n).flatMap((o) => [[o.control, o.controlRect], [o.caption, o.captionRect]]);
            await placed('page 1', options(1));
            await page.click('#modifyGameOptionsPage2');
            await placed('page 2', options(2));
            await page.click('#lblModifyWeapons');
            const w = layout.main.weapons;
            await placed('weapons', [[w.list, w.rect], ...w.fields.flatMap((f) => [[f.control, f.controlRect], [f.caption, f.captionRect]])]);
            // What a screen reader hears, as the engine's accessibility has
            // it: the menu's commands in order, named by their text, the links
            // by their addresses, the weapon list and each field's list by its
            // caption.
            const menu = layout.main.focusOrder.map((n) => layout.main.commands.find((c) => c.name === n && c.kind === 'command' && c.shown)).filter(Boolean);
            const linkCommands = layout.main.commands.filter((c) => c.kind === 'link');
            const fieldNames = await page.$$eval('#weaponPanel label', (ls) => ls.map((l) => [l.textContent, l.htmlFor]));
            if (has.accessibilityTree) {
                const tree = await page.accessibilityTree();
                const nodes = [];
                const walk = (n) => { nodes.push(n); (n.children ?? []).forEach(walk); };
                walk(tree);
                const named = (role) => nodes.filter((n) => n.role === role).map((n) => n.name);
                assert.deepEqual(named('button').slice(0, menu.length), menu.map((c) => c.text));
                assert.deepEqual(named('link'), linkCommands.map((c) => c.accessibleName));
                assert.ok(named('listbox').includes(layout.main.weapons.accessibleName), 'the weapon list is named');
                for (const [name] of fieldNames)
                    assert.ok(named('combobox').includes(name), `the ${name} list is named by its caption`);
            }
            assert.deepEqual((await page.byRole('button')).slice(0, menu.length), menu.map((c) => c.name), 'the commands come first, in order');
            for (const c of menu)
                assert.deepEqual(await page.byRole('button', c.text), [c.name], `${c.name} is named by its text`);
            assert.deepEqual(await page.byRole('link'), linkCommands.map((c) => c.name), 'the links, in order');
            for (const c of linkCommands)
                assert.deepEqual(await page.byRole('link', c.accessibleName), [c.name], `${c.name} is named by its address`);
            assert.deepEqual(await page.byRole('listbox', w.accessibleName), [w.list], 'the weapon list is named');
            for (const [name, control] of fieldNames)
                assert.deepEqual(await page.byRole(has.dropDownRole, name), [control], `the ${name} list is named by its caption`);
        });
    },

    // Edits on both pages and in the weapon panel, saved over the golden file
    // and over a rich file with a tail: byte for byte what the native library
    // writes for the same edits, through File System Access and as a download.
    async 'load-save'() {
        const edit = async (page) => {
            const edits = [];
            await page.click('#lblModifyGame');
            const list1 = await page.$eval('#optionsPage1 select', (s) => [s.dataset.option, s.options[s.options.length - 1].value]);
            await page.select(`select[data-option="${list1[0]}"]`, list1[1]);
            edits.push(`${list1[0]}=${list1[1]}`);
            await page.click('#modifyGameOptionsPage2');
            const check = await page.$eval('#optionsPage2 input[type=checkbox]', (c) => [c.id, c.dataset.option, c.checked]);
            await page.click(`[id="${check[0]}"]`);
            edits.push(`${check[1]}=${check[2] ? 'Off' : 'On'}`);
            const list2 = await page.$eval('#optionsPage2 select', (s) => [s.dataset.option, s.options[1].value]);
            await page.select(`select[data-option="${list2[0]}"]`, list2[1]);
            edits.push(`${list2[0]}=${list2[1]}`);
            await page.click('#lblModifyWeapons');
            const weapon = await page.$eval('#lstWeapons', (l) => l.options[3].value);
            await page.select('#lstWeapons', weapon);
            // The last ammunition item is "Inf"; the list shows its number after the pick.
            const ammo = await page.$eval('#weaponPanel select[data-field]', (s) => [s.dataset.field, s.options[s.options.length - 1].value]);
            await page.select(`select[data-field="${ammo[0]}"]`, ammo[1]);
            assert.notEqual(await page.$eval(`select[data-field="${ammo[0]}"]`, (s) => s.value), ammo[1], 'Inf shows as its number');
            edits.push(`${weapon}.${ammo[0]}=${ammo[1]}`);
            const other = await page.$$eval('#weaponPanel select[data-field]', (ss) => [ss[2].dataset.field, ss[2].options[2].value]);
            await page.select(`select[data-field="${other[0]}"]`, other[1]);
            edits.push(`${weapon}.${other[0]}=${other[1]}`);
            return edits;
        };
        const goldenPath = file('golden.wsc', golden);
        await withPage(async (page) => {
            await load(page, rich);
            const edits = await edit(page);
            const expected = nativeSave(rich, edits);
            assert.ok(expected.length > 229, 'the rich file has a tail');
            const saved = await saveOver(page, readFileSync(rich), basename(rich));
            assert.ok(saved.equals(expected), `saved over the rich file: differs ${firstDifference(saved, expected)}`);
        });
        await withPage(async (page, { downloads }) => {
            // At start, before any load: the golden start-up file.
            const fresh = await saveDownload(page, downloads, 'scheme.wsc');
            assert.ok(fresh.equals(golden), `the start-up save differs ${firstDifference(fresh, golden)}`);
            await load(page, goldenPath);
            const edits = await edit(page);
            const saved = await saveDownload(page, downloads, 'golden.wsc');
            const expected = nativeSave(goldenPath, edits);
            assert.ok(saved.equals(expected), `downloaded over the golden file: differs ${firstDifference(saved, expected)}`);
            // A rich file's tail comes along in the download too, and an
            // ammunition value no list offers stays as loaded.
            await load(page, rich);
            const again = await saveDownload(page, downloads, basename(rich));
            // The tool wants an edit: one that sets a value to what it is.
            const same = await page.$eval('#optionsPage1 select', (s) => `${s.dataset.option}=${s.value}`);
            assert.ok(again.equals(nativeSave(rich, [same])), 'a rich file saved as loaded keeps every byte');
        }, { download: true });
        // Values no list offers show as their numbers, go when another item is
        // picked, and are saved as loaded until then.
        const unlisted = join(vectors, 'golden-unlisted');
        await withPage(async (page) => {
            await load(page, unlisted);
            await page.click('#lblModifyWeapons');
            const weapon = await page.$eval('#lstWeapons', (l) => l.options[3].value);
            await page.select('#lstWeapons', weapon);
            const shown = Object.fromEntries(await page.$$eval('#weaponPanel select[data-field]', (ss) => ss.map((s) => [s.dataset.field, s.value])));
            const line = execFileSync(args.tool, ['show', unlisted], { encoding: 'utf8' }).split('\n').find((l) => l.startsWith(`${weapon}:`));
            const native = Object.fromEntries(line.slice(weapon.length + 1).split(',').map((f) => f.trim().split(' ')));
            assert.deepEqual(shown, native, 'the panel shows what the file holds');
            const field = Object.keys(shown).find((f) => shown[f] !== '0' && shown[f] !== '1');
            const selector = `select[data-field="${field}"]`;
            const count = await page.$eval(selector, (s) => s.options.length);
            assert.equal(await page.$eval(selector, (s) => s.selectedOptions[0].title), layout.main.unlistedValueTip,
                'the unlisted value has the desktop\'s tooltip');
            await page.select(selector, '1');
            assert.equal(await page.$eval(selector, (s) => s.options.length), count - 1, 'the unlisted value left the list');
            const saved = await saveOver(page, readFileSync(unlisted), basename(unlisted));
            const expected = nativeSave(unlisted, [`${weapon}.${field}=1`]);
            assert.ok(saved.equals(expected), `saved with unlisted values: differs ${firstDifference(saved, expected)}`);
        });
    },

    // A file whose name holds a hidden phrase opens its picture window and loads nothing.
    async 'hidden-phrases'() {
        await withPage(async (page) => {
            for (const [name, phrase, cap] of [
                ['secretArea', layout.main.phrases.secretArea, facts.VALLORN_SECRET_AREA_CAPTION],
                ['wobblyGnat', layout.main.phrases.wobblyGnat, facts.VALLORN_WOBBLY_GNAT_CAPTION],
            ]) {
                const bad = Buffer.from(golden);
                await load(page, file(`my ${phrase} file.wsc`, bad.subarray(0, 10)));
                await openDialog(page, name);
                assert.equal(await caption(page, name), cap);
                const size = await page.$eval(`dialog[data-window="${name}"] .client`, (c) => [c.offsetWidth, c.offsetHeight]);
                assert.deepEqual(size, [layout[name].width, layout[name].height]);
                assert.equal(await page.exists('dialog[data-window="failureReport"]'), false, 'nothing was loaded');
                await page.click(`dialog[data-window="${name}"] .close`);
            }
            // A file dropped on the window is loaded the same way.
            await page.$eval('main', (main, name, bytes) => {
                const data = new DataTransfer();
                data.items.add(new File([new Uint8Array(bytes)], name));
                main.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
            }, `dropped ${layout.main.phrases.wobblyGnat}.wsc`, [...golden]);
            await openDialog(page, 'wobblyGnat');
            assert.equal(await caption(page, 'wobblyGnat'), facts.VALLORN_WOBBLY_GNAT_CAPTION);
        });
    },

    // A file that fails to load changes nothing and says why, as the native
    // library words it; a save that fails says why.
    async failures() {
        await withPage(async (page, { downloads }) => {
            await load(page, rich);
            await page.click('#lblModifyGame');
            const before = await saveDownload(page, downloads, basename(rich));
            const shown = () => page.$$eval('select, input[type=checkbox]', (cs) => cs.map((c) => (c.type === 'checkbox' ? c.checked : c.value)));
            const shownBefore = await shown();
            const bad = readdirSync(vectors).filter((n) => /^golden-(cut-220|TurnTime-120)$/.test(n));
            assert.equal(bad.length, 2);
            for (const name of bad) {
                // The tool's check exits 1 for a file that fails, and says why.
                const reason = spawnSync(args.tool, ['check', join(vectors, name)], { encoding: 'utf8' }).stdout;
                await load(page, join(vectors, name)).catch(() => {});
                await openDialog(page, 'failureReport');
                assert.equal(await caption(page, 'failureReport'), facts.VALLORN_LOAD_FAILED_CAPTION);
                const message = await page.$eval('dialog[open] .message', (m) => m.textContent);
                assert.ok(message.startsWith(`${name}\n\n`), `the report names the file: ${message}`);
                const sentence = message.split('\n\n')[1];
                assert.ok(sentence.length > 0 && reason.includes(sentence), `the reason is the library's: "${sentence}" in "${reason}"`);
                await closeReport(page, 'failureReport');
                assert.deepEqual(await shown(), shownBefore);
            }
            const after = await saveDownload(page, downloads, basename(rich));
            assert.ok(after.equals(before), 'the scheme is what it was before the failed loads');
        }, { download: true });
        // A save the browser refuses is reported with its reason, not as a
        // success. The stand-in picker puts every engine on the page's File
        // System Access path, where a browser can refuse a write.
        await withPage(async (page) => {
            await page.evaluate(() => {
                window.showSaveFilePicker = async () => ({
                    name: 'locked.wsc',
                    getFile: async () => new File([], 'locked.wsc'),
                    createWritable: async () => {
                        throw new DOMException('The file is locked.', 'NoModificationAllowedError');
                    },
                });
            });
            await page.click('#lblSaveScheme');
            await openDialog(page, 'failureReport');
            assert.equal(await caption(page, 'failureReport'), facts.VALLORN_SAVE_FAILED_CAPTION);
            assert.equal(await page.$eval('dialog[open] .message', (m) => m.textContent), 'locked.wsc\n\nThe file is locked.');
            assert.equal(await page.exists('dialog[data-window="saveReport"]'), false);
        });
    },
    ...keyboard,
    ...screenshot,
};

runCase(cases, args.case);
