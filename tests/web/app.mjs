// The page as an installed, offline, shareable app, in headless Chromium
// (the one engine with service workers, installability and File System
// Access under test control): the manifest and the worker, offline use and
// updates, links made by the page and by the tool, paste and files from the
// system, and where the page follows the desktop over a browser's defaults.
//
//   node app.mjs --case NAME --page DIR --layout layout.json --web WEB_DIR --tool VALLORN_SCHEME
//                --dump VALLORN_SCHEME_DUMP --facts windowfacts.env --work DIR
//
// Cases: offline, update (app-offline.mjs); links, damaged-links, ways-in
// (app-links.mjs); desktop-manners (app-manners.mjs). What they share: app-kit.mjs.

import { runCase } from './support.mjs';
import { args } from './app-kit.mjs';
import { cases as offline } from './app-offline.mjs';
import { cases as links } from './app-links.mjs';
import { cases as manners } from './app-manners.mjs';

runCase({ ...offline, ...links, ...manners }, args.case);
