// The scheme editor as a web page: the desktop's window, laid out from the
// facts the build read off it, over the scheme library compiled to
// WebAssembly. This file starts it: the module, the window, the ways in
// that come from outside the window (a link in the address, a paste, a file
// the system hands over), the page's own commands below the window, and
// the offline copy.

import createVallornScheme from 'vallorn:module';
import layoutJson from 'vallorn:layout';
import { SchemeLibrary, type SchemeModule } from './library';
import type { Layout } from './layout';
import { startOffline } from './offline';
import { closeAll } from './overlays';
import { PageTools } from './tools';
import { element } from './ui';
import { SchemeFiles } from './ways';
import { EditorWindow } from './window';

const layout = layoutJson as unknown as Layout;

// A link's scheme is in the fragment; any other fragment is not ours.
const schemeLink = new RegExp(`#${layout.linkFormWord}\\d`);
const isSchemeLink = (text: string) => schemeLink.test(text);

interface LaunchParams {
    files: FileSystemFileHandle[];
}

async function start(): Promise<void> {
    document.title = layout.main.caption;
    const module = (await createVallornScheme({
        locateFile: (file: string) => new URL(file, document.baseURI).href,
    })) as SchemeModule;
    const lib = new SchemeLibrary(module);
    const catalogue = lib.catalogue();
    const tools = new PageTools(document.body);
    let files: SchemeFiles;
    let editor: EditorWindow;
    // Whoever needs to know when the page's scheme gains or loses unsaved
    // changes; the scheme itself is made anew by "Yes".
    const unsavedListeners: (() => void)[] = [];
    const unsavedChanged = () => unsavedListeners.forEach((l) => l());
    // A page cannot close its tab: "Yes" gives the start-up window back.
    const open = () => {
        closeAll();
        editor?.root.remove();
        files?.remove();
        files = new SchemeFiles(lib, layout, open);
        editor = new EditorWindow(layout, catalogue, files, tools.root);
        files.window = editor;
        editor.scheme.onUnsavedChange(unsavedChanged);
        unsavedChanged();
        editor.focusStart();
    };
    open();
    document.addEventListener('keydown', (e) => editor.noteKey(e));
    tools.onCopyLink(() => files.link(location.href.replace(/#.*$/, '')));

    // The browser asks before the tab closes or reloads with changes no save wrote.
    window.addEventListener('beforeunload', (e) => {
        if (editor.scheme.unsaved) {
            e.preventDefault();
            e.returnValue = '';
        }
    });

    // A link opened, or pasted into the address of the open page, loads its
    // scheme; the fragment leaves the address once read.
    const openAddress = async () => {
        if (!isSchemeLink(location.hash))
            return;
        const link = location.href;
        history.replaceState(history.state, '', location.href.replace(/#.*$/, ''));
        await files.openLink(link);
    };
    window.addEventListener('hashchange', () => void openAddress());

    // A pasted file, or a pasted link, loads like a chosen file.
    document.addEventListener('paste', (e) => {
        if (document.querySelector('dialog[open]:modal'))
            return;
        const file = e.clipboardData?.files[0];
        // A link may come inside a message: the word that holds it.
        const link = (e.clipboardData?.getData('text/plain') ?? '').split(/\s+/).find(isSchemeLink);
        if (file) {
            e.preventDefault();
            void files.loadFile(file);
        } else if (link) {
            e.preventDefault();
            void files.openLink(link);
        }
    });

    // A .wsc file opened from the system with the installed page.
    const launchQueue = (window as unknown as { launchQueue?: { setConsumer(c: (p: LaunchParams) => void): void } }).launchQueue;
    launchQueue?.setConsumer(async (params) => {
        const handle = params.files[0];
        if (handle)
            await files.loadFile(await handle.getFile());
    });

    // The small windows' pictures, fetched once the window shows, so that a
    // question or report opens whole.
    setTimeout(() => {
        for (const w of [layout.exitQuestion, layout.saveReport, layout.failureReport]) {
            const img = element('img');
            img.srcset = `${w.picture.src} 1x, ${w.picture.src2x} 2x`;
        }
    });
    startOffline(tools, () => editor.scheme.unsaved, (l) => unsavedListeners.push(l));
    // Not awaited: a damaged link's report waits for its OK.
    void openAddress();
    document.body.dataset.ready = 'true';
}

start().catch((e) => {
    document.body.textContent = `The scheme library could not start: ${e}`;
    document.body.dataset.ready = 'failed';
});
