// The screenshot rule: the page's pixels against the desktop's screenshot.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { readPng } from './support.mjs';
import { args, has, layout, withPage, work } from './page-kit.mjs';

export const cases = {
    // The page against the desktop's screenshot: every pixel outside the
    // commands' text boxes equal, at 1x against docs/startup.png and at 2x
    // against docs/startup@2x.png; at 1.5 the 2x pictures are the ones drawn.
    // Both sides' pixels are compared as their PNGs store them.
    async screenshot() {
        const boxes = layout.main.commands.filter((c) => c.kind === 'command' && c.shown).map((c) => c.rect);
        for (const [scale, docs] of [[1, 'startup.png'], [2, 'startup@2x.png'], [1.5, null]]) {
            if (!has.scales.includes(scale)) {
                console.log(`${scale}x: ${args.engine} cannot be given this device scale`);
                continue;
            }
            await withPage(async (page) => {
                await page.moveMouse(799, 599);
                const shot = await page.screenshot('main', join(work, `page-${scale}x.png`));
                if (!docs) {
                    assert.ok((await page.$eval('img.background', (i) => i.currentSrc)).endsWith('@2x.png'));
                    return;
                }
                const reference = readPng(readFileSync(join(args.docs, docs)));
                assert.deepEqual([shot.width, shot.height], [reference.width, reference.height], 'the sizes differ');
                // Inside each command's frame is text, drawn by each toolkit its own way.
                const text = (x, y) => boxes.some(([l, t, w, h]) => x >= (l + 1) * scale && x < (l + w - 1) * scale && y >= (t + 1) * scale && y < (t + h - 1) * scale);
                let outside = 0, inside = 0, first = null;
                for (let y = 0; y < shot.height; ++y) {
                    for (let x = 0; x < shot.width; ++x) {
                        const i = 3 * (y * shot.width + x);
                        if (shot.rgb[i] === reference.rgb[i] && shot.rgb[i + 1] === reference.rgb[i + 1] && shot.rgb[i + 2] === reference.rgb[i + 2])
                            continue;
                        if (text(x, y))
                            ++inside;
                        else {
                            ++outside;
                            first ??= `${x},${y}: ${[...shot.rgb.subarray(i, i + 3)]} for ${[...reference.rgb.subarray(i, i + 3)]}`;
                        }
                    }
                }
                console.log(`${scale}x against ${docs}: ${JSON.stringify({ outside, inside, first, total: shot.width * shot.height })}`);
                assert.equal(outside, 0, `pixels outside the text boxes differ, the first at ${first}`);
            }, { scale });
        }
    },
};
