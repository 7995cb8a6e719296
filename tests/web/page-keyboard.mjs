// The page without a mouse.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { downloaded, firstDifference } from './support.mjs';
import { caption, facts, file, golden, has, layout, nativeSave, openDialog, vectors, withPage } from './page-kit.mjs';

export const cases = {
    // Everything without a mouse: the tab order, focus marks only after Tab,
    // a list changed by keys, a save by Ctrl+S, and the exit question.
    async keyboard() {
        await withPage(async (page, { downloads }) => {
            const border = (id) => page.$eval(`[id="${id}"]`, (e) => getComputedStyle(e).borderTopColor);
            const active = () => page.evaluate(() => document.activeElement.id);
            assert.equal(await border(layout.main.startFocus), 'rgb(0, 0, 0)', 'no focus mark before keyboard use');
            await page.press('Enter');
            await page.waitFor('#optionsPage1:not([hidden])');
            const onPage1 = new Set([...layout.main.commands.filter((c) => c.shown || c.name.startsWith('modifyGameOptionsPage')).map((c) => c.name),
                ...layout.main.options.filter((o) => o.page === 1).map((o) => o.control)]);
            const expected = layout.main.focusOrder.filter((n) => onPage1.has(n));
            const order = [await active()];
            await page.press('Tab');
            assert.equal(await border(await active()), 'rgb(255, 255, 255)', 'the focus mark after Tab');
            order.push(await active());
            // No Tab past the last: Firefox moves the focus out of the page
            // into its own window then, and keys no longer act on the page.
            while (order.length < expected.length) {
                await page.press('Tab');
                order.push(await active());
            }
            assert.deepEqual(order, expected, 'Tab follows the desktop order');
            // A list changed by the keyboard alone, then saved with Ctrl+S.
            const first = layout.main.options.find((o) => o.page === 1);
            await page.focus(`[id="${first.control}"]`);
            const was = await page.$eval(`[id="${first.control}"]`, (s) => s.value);
            await page.press('ArrowDown');
            const now = await page.$eval(`[id="${first.control}"]`, (s) => s.value);
            assert.notEqual(now, was, 'Down picks the next item');
            await page.press('s', { ctrl: true });
            await openDialog(page, 'saveReport');
            const ok = layout.saveReport.labels.find((l) => l.kind === 'command').text;
            assert.equal(await page.evaluate(() => document.activeElement.textContent), ok, 'OK has the focus');
            await page.press('Enter');
            await page.waitFor('dialog[data-window="saveReport"]', { hidden: true });
            const saved = await downloaded(join(downloads, 'scheme.wsc'));
            // The start-up scheme is the golden file (load-save checks that).
            const native = nativeSave(file('start.wsc', golden), [`${first.id}=${now}`]);
            assert.ok(saved.equals(native), `saved by Ctrl+S: differs ${firstDifference(saved, native)}`);
            // Ctrl+Q asks; "No" has the focus and shows its mark at once; N keeps the page.
            await page.press('q', { ctrl: true });
            await openDialog(page, 'exitQuestion');
            assert.equal(await caption(page, 'exitQuestion'), facts.VALLORN_EXIT_QUESTION_CAPTION);
            const focused = await page.evaluate(() => [document.activeElement.textContent, getComputedStyle(document.activeElement).borderTopColor]);
            assert.deepEqual(focused, ['No', 'rgb(255, 255, 255)']);
            await page.press('n');
            await page.waitFor('dialog[data-window="exitQuestion"]', { hidden: true });
            assert.equal(await page.$eval(`[id="${first.control}"]`, (s) => s.value), now);
            // The weapon list follows Down, and the panel shows that weapon:
            // the file with values no list offers has them in its fourth.
            await page.chooseFile(() => page.press('o', { ctrl: true }), join(vectors, 'golden-unlisted'));
            await page.focus('#lblModifyWeapons');
            await page.press('Enter');
            await page.waitFor('#weaponPanel:not([hidden])');
            await page.focus('#lstWeapons');
            const fields = () => page.$$eval('#weaponPanel select[data-field]', (ss) => ss.map((s) => s.value).join(' '));
            const startFields = await fields();
            for (let i = 0; i < 3; ++i)
                await page.press('ArrowDown');
            assert.equal(await page.$eval('#lstWeapons', (l) => l.selectedIndex), 3);
            assert.notEqual(await fields(), startFields, 'the panel shows the weapon picked by keys');
            // Escape is "No" too; Y gives the start-up page back.
            await page.press('Tab');
            await page.press('q', { ctrl: true });
            await openDialog(page, 'exitQuestion');
            await page.press('Escape');
            await page.waitFor('dialog[data-window="exitQuestion"]', { hidden: true });
            await page.press('q', { ctrl: true });
            await openDialog(page, 'exitQuestion');
            await page.press('y');
            await page.waitFor('dialog[data-window="exitQuestion"]', { hidden: true });
            assert.equal(await page.$$eval('.part', (p) => p.length), 0, 'back at start: no part built');
            assert.equal(await active(), layout.main.startFocus);
            await page.press('Enter');
            await page.waitFor('#optionsPage1:not([hidden])');
            assert.equal(await page.$eval(`[id="${first.control}"]`, (s) => s.value), was, 'back at start: the start-up value');
        }, { download: true });
    },
};
