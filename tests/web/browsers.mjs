// The few things the page's cases do in a browser, the same in three engines:
// Chromium (puppeteer-core over CDP), Firefox (puppeteer-core over WebDriver
// BiDi) and WebKit (selenium-webdriver over W3C WebDriver, to the MiniBrowser
// that WebKitWebDriver starts; the webkit fixture runs the driver). The cases
// are written once against Session; where an engine cannot do a thing its way,
// the standard way of its protocol stands in.
//
// Drivers: browser-puppeteer.mjs (Chromium, Firefox), browser-webdriver.mjs
// (WebKit); what they share: session.mjs.

import { engines } from './session.mjs';
import { PuppeteerSession } from './browser-puppeteer.mjs';
import { WebDriverSession } from './browser-webdriver.mjs';

export { engines, viewport } from './session.mjs';

// A session in `engine` at device scale `scale`, its downloads going to
// WORK/downloads. Without `fileSystemAccess`, Chromium too saves by download.
export function launch(engine, { web, work, scale = 1, fileSystemAccess = true }) {
    if (!engines[engine])
        throw new Error(`no engine ${engine}: ${Object.keys(engines).join(', ')}`);
    if (!engines[engine].scales.includes(scale))
        throw new Error(`${engine} cannot be given a device scale of ${scale}`);
    const kind = engine === 'webkit' ? WebDriverSession : PuppeteerSession;
    return kind.launch(engine, { web, work, scale, fileSystemAccess });
}
