// The page's own commands, below the window and after its controls in the
// tab order: "Copy Link", and the offer of a new version. A line beside
// them says briefly what happened, for the eye and for screen readers.

import { element } from './ui';

type LinkAnswer = { ok: true; link: string } | { ok: false; reason: string };

export class PageTools {
    readonly root: HTMLElement;
    private readonly copy: HTMLButtonElement;
    private readonly status: HTMLElement;
    private readonly update: HTMLElement;
    private readonly reload: HTMLButtonElement;

    constructor(parent: HTMLElement) {
        this.root = element('div', 'page-tools', parent);
        this.root.setAttribute('role', 'region');
        this.root.setAttribute('aria-label', 'Page');
        this.copy = element('button', 'tool', this.root);
        this.copy.type = 'button';
        this.copy.id = 'copyLink';
        this.copy.textContent = 'Copy Link';
        this.update = element('span', 'update', this.root);
        this.update.hidden = true;
        element('span', 'update-text', this.update).textContent = 'A new version of the editor is ready.';
        this.reload = element('button', 'tool', this.update);
        this.reload.type = 'button';
        this.reload.id = 'reloadPage';
        this.reload.textContent = 'Reload';
        this.status = element('span', 'status', this.root);
        this.status.setAttribute('role', 'status');
    }

    onCopyLink(make: () => LinkAnswer): void {
        this.copy.addEventListener('click', async () => {
            const answer = make();
            if (!answer.ok) {
                this.say(answer.reason);
                return;
            }
            try {
                await navigator.clipboard.writeText(answer.link);
                this.say('Link copied.');
            } catch (e) {
                this.say(`The link could not be copied: ${(e as Error).message ?? e}`);
            }
        });
    }

    offerReload(reload: () => void): void {
        this.update.hidden = false;
        this.reload.onclick = reload;
    }

    withdrawOffer(): void {
        this.update.hidden = true;
    }

    private say(text: string): void {
        // The same words again are still news to a screen reader.
        this.status.textContent = '';
        requestAnimationFrame(() => (this.status.textContent = text));
    }
}
