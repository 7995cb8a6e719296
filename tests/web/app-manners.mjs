// Where the page follows the desktop over a browser's defaults.

import assert from 'node:assert/strict';
import { serve, waitUntil } from './support.mjs';
import { args, caption, dialog, layout, open, saveDownload, withBrowser } from './app-kit.mjs';

export const cases = {
    // Where a browser's defaults differ from the desktop, the page follows the
    // desktop: a caption only names its control; leaving with unsaved changes
    // asks; picture windows stand clear of the commands, move by their title
    // bars and as wide as their pictures; a modal window keeps the focus.
    async 'desktop-manners'() {
        const server = await serve(args.page);
        await withBrowser(async (browser) => {
            const page = await open(browser, server.url);
            // Leaving an unchanged page asks nothing.
            let asked = 0;
            page.on('dialog', async (d) => {
                asked += d.type() === 'beforeunload';
                await d.dismiss();
            });
            await page.reload();
            await page.waitForSelector('body[data-ready="true"]');
            assert.equal(asked, 0, 'no question with nothing unsaved');

            await page.click('#lblModifyGame');
            await page.click('#modifyGameOptionsPage2');
            const check = layout.main.options.find((o) => o.page === 2 && o.check);
            const checked = () => page.$eval(`[id="${check.control}"]`, (c) => c.checked);
            const before = await checked();
            await page.click(`[id="${check.caption}"]`);
            assert.equal(await checked(), before, 'a click on a caption changes nothing');
            const named = await page.$eval(`[id="${check.control}"]`, (c) => c.getAttribute('aria-labelledby'));
            assert.equal(named, check.caption, 'the caption names its check box');
            await page.click(`[id="${check.control}"]`);
            assert.notEqual(await checked(), before);
            // Not page.reload(), which would wait for a navigation the answer cancels.
            await page.evaluate(() => setTimeout(() => location.reload()));
            await waitUntil('the leave-page question', () => asked === 1);
            assert.equal(await checked(), !before, 'staying keeps the change');
            // A save is written: nothing unsaved any more.
            await saveDownload(page, 'scheme.wsc');
            await page.reload();
            await page.waitForSelector('body[data-ready="true"]');
            assert.equal(asked, 1, 'no question after a save');

            // Both picture windows open clear of the commands, the editor
            // answering clicks beside them.
            for (const [name, phrase] of [['secretArea', layout.main.phrases.secretArea], ['wobblyGnat', layout.main.phrases.wobblyGnat]]) {
                await page.$eval('main', (main, name) => {
                    const data = new DataTransfer();
                    data.items.add(new File([new Uint8Array(4)], name));
                    main.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
                }, `my ${phrase}.wsc`);
                await dialog(page, name);
            }
            const box = (selector) => page.$eval(selector, (e) => {
                const r = e.getBoundingClientRect();
                return [r.left, r.top, r.width, r.height];
            });
            const overlap = ([a, b, c, d], [e, f, g, h]) => a < e + g && e < a + c && b < f + h && f < b + d;
            const commands = layout.main.commands.filter((c) => c.kind === 'command' && c.shown);
            for (const name of ['secretArea', 'wobblyGnat']) {
                const w = await box(`dialog[data-window="${name}"]`);
                for (const c of commands)
                    assert.ok(!overlap(w, await box(`#${c.name}`)), `${name} covers ${c.name}`);
                // A tool window is as wide as its client area and its borders.
                assert.equal(w[2], layout[name].width + 2, `${name} is as wide as its picture`);
            }
            // Dragged by its title bar.
            const [x, y] = await box('dialog[data-window="wobblyGnat"]');
            await page.mouse.move(x + 20, y + 10);
            await page.mouse.down();
            await page.mouse.move(x + 80, y + 50, { steps: 5 });
            await page.mouse.up();
            const [x2, y2] = await box('dialog[data-window="wobblyGnat"]');
            assert.deepEqual([x2 - x, y2 - y], [60, 40], 'the window follows its title bar');

            // A click on the editor reaches it, and brings it in front of the windows.
            const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 3000 }), page.click('#lblLoadScheme')]);
            await chooser.cancel();
            const [gx, gy] = await box('dialog[data-window="wobblyGnat"]');
            const main = await box('main');
            const shared = [Math.max(gx, main[0]) + 5, Math.max(gy, main[1]) + 5];
            assert.equal(await page.evaluate(([x, y]) => !!document.elementFromPoint(x, y).closest('main'), shared), true,
                'the editor is in front once clicked');
            // Tab stays within a modal window.
            await page.click('#Label1');
            await dialog(page, 'exitQuestion');
            const answers = layout.exitQuestion.labels.filter((l) => l.kind === 'command').map((l) => l.text);
            const seen = [];
            for (let i = 0; i < 4; ++i) {
                await page.keyboard.press('Tab');
                seen.push(await page.evaluate(() => document.activeElement.closest('dialog') ? document.activeElement.textContent : null));
            }
            assert.ok(seen.every((t) => answers.includes(t)), `Tab left the question: ${seen}`);
            await page.keyboard.press('n');
            await page.click('#lblSaveScheme');
            await dialog(page, 'saveReport');
            await page.keyboard.down('Shift');
            await page.keyboard.press('Tab');
            await page.keyboard.up('Shift');
            assert.equal(await page.evaluate(() => document.activeElement.textContent),
                layout.saveReport.labels.find((l) => l.kind === 'command').text, 'Shift+Tab stays on OK');
            await page.keyboard.press('Enter');
            assert.deepEqual(page.errors, []);
        });
        await server.stop();
    },
};
