// The page's own service worker (worker.ts): registered once the window
// shows. A new version waits while the page holds changes that no save
// wrote, and the page offers a reload; with nothing unsaved it takes over
// for the next visit. The page never reloads itself.

import type { PageTools } from './tools';

export function startOffline(tools: PageTools, unsaved: () => boolean, onUnsavedChange: (listener: () => void) => void): void {
    if (!('serviceWorker' in navigator))
        return;
    const sw = navigator.serviceWorker;
    let reloadAsked = false;
    sw.addEventListener('controllerchange', () => {
        if (reloadAsked)
            location.reload();
    });
    const settle = (reg: ServiceWorkerRegistration) => {
        const waiting = reg.waiting;
        // The first install has nothing to replace.
        if (!waiting || !sw.controller)
            return;
        if (!unsaved()) {
            tools.withdrawOffer();
            waiting.postMessage('take-over');
            return;
        }
        tools.offerReload(() => {
            reloadAsked = true;
            waiting.postMessage('take-over');
        });
    };
    const register = async () => {
        let reg: ServiceWorkerRegistration;
        try {
            reg = await sw.register('sw.js', { scope: './' });
        } catch {
            return; // no offline copy; the page works as before
        }
        settle(reg);
        reg.addEventListener('updatefound', () => {
            const installing = reg.installing;
            installing?.addEventListener('statechange', () => {
                if (installing.state === 'installed')
                    settle(reg);
            });
        });
        onUnsavedChange(() => settle(reg));
    };
    // After the page's own files, so that the worker's downloads wait for them.
    if (document.readyState === 'complete')
        void register();
    else
        window.addEventListener('load', () => void register(), { once: true });
}
