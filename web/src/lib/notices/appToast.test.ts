import { flushSync, mount, tick, unmount } from 'svelte';
import { Toaster } from 'svelte-sonner';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appToast } from './appToast';

let toaster: ReturnType<typeof mount>;

beforeAll(() => {
  toaster = mount(Toaster, { target: document.body, props: { duration: 60_000 } });
});
afterAll(() => unmount(toaster));

async function render() {
  flushSync();
  await tick();
  await new Promise((resolve) => setTimeout(resolve, 0));
  flushSync();
}

const messages = () => [...document.querySelectorAll('[data-testid="toast-message"]')].map((node) => node.textContent);

describe('appToast', () => {
  it('numbers notices without an id and replaces a shown notice by id', async () => {
    const first = appToast.error('Failed to delete: busy');
    const second = appToast.error('Failed to delete: busy');
    expect([first, second]).toEqual(['t-1', 't-2']);

    appToast.error('Autosave failed once.', { id: 'autosave-write-error' });
    await render();
    appToast.success('Autosave failed twice.', { id: 'autosave-write-error' });
    await render();

    expect(messages().filter((text) => text?.startsWith('Failed to delete'))).toHaveLength(2);
    expect(messages().filter((text) => text?.startsWith('Autosave'))).toEqual(['Autosave failed twice.']);
    const replaced = appToast.getActiveToasts().find((toast) => toast.id === 'autosave-write-error');
    expect(replaced?.type).toBe('success');
  });

  it('marks the whole notice and dismisses it on a click anywhere on it', async () => {
    appToast.info('Files queued until the current dialog closes.', { id: 'file-drop-queued' });
    await render();
    const text = [...document.querySelectorAll('[data-testid="toast-message"]')].find(
      (node) => node.textContent === 'Files queued until the current dialog closes.'
    ) as HTMLElement;
    const notice = text.closest('[data-sonner-toast]') as HTMLElement;
    expect(notice.dataset.testid).toBe('toast');
    notice.click();
    await render();
    expect(appToast.getActiveToasts().some((toast) => toast.id === 'file-drop-queued')).toBe(false);
  });
});
