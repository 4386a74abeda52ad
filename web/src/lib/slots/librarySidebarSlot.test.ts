import { flushSync, mount, tick, unmount } from 'svelte';
import { describe, expect, it, vi } from 'vitest';
import { installCore } from '../../test/core';
import LibrarySidebarSlotHarness from '../../test/LibrarySidebarSlotHarness.svelte';

// The library is built after the start; its search key must work before that.
describe('library sidebar slot', () => {
  it('Ctrl+P before the library is built builds it, opens the sidebar and focuses its search', async () => {
    installCore(() => []);
    // jsdom lays nothing out; the list scrolls to its top when a search starts.
    Element.prototype.scrollTo ??= () => {};
    const onOpenChange = vi.fn();
    const target = document.body.appendChild(document.createElement('div'));
    const instance = mount(LibrarySidebarSlotHarness, { target, props: { onOpenChange } });
    flushSync();
    const slot = target.querySelector('[data-testid="library-sidebar-slot"]') as HTMLElement;
    expect(slot.children.length).toBe(0);

    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', code: 'KeyP', ctrlKey: true, bubbles: true }));
    await vi.waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(true), { timeout: 10000 });
    await tick();
    await vi.waitFor(() => expect(document.activeElement?.tagName).toBe('INPUT'));
    expect(slot.contains(document.activeElement)).toBe(true);
    expect(onOpenChange).toHaveBeenCalledTimes(1);
    unmount(instance);
    target.remove();
  });
});
