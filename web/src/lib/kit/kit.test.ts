import { flushSync, mount, unmount, type Component } from 'svelte';
import { describe, expect, it, vi } from 'vitest';
import TooltipButtonHarness from '../../test/TooltipButtonHarness.svelte';
import Button from './Button.svelte';

function render<P extends Record<string, any>>(component: Component<P>, props: P) {
  const target = document.body.appendChild(document.createElement('div'));
  const instance = mount(component, { target, props });
  flushSync();
  return { target, done: () => (unmount(instance), target.remove()) };
}

describe('kit', () => {
  it('a disabled TooltipButton keeps its tooltip trigger but neither acts nor lets the click out', () => {
    const onclick = vi.fn();
    const onouter = vi.fn();
    const { target, done } = render(TooltipButtonHarness, { disabled: true, onclick, onouter });
    const button = target.querySelector('button') as HTMLButtonElement;
    button.click();
    expect(onclick).not.toHaveBeenCalled();
    expect(onouter).not.toHaveBeenCalled();
    expect(button.disabled).toBe(false);
    expect(button.getAttribute('aria-disabled')).toBe('true');
    // The caller's height wins over the kit's.
    expect(button.className).toContain('h-12');
    expect(button.className).not.toMatch(/(^|\s)h-9(\s|$)/);
    done();
  });

  it('an enabled TooltipButton runs its action', () => {
    const onclick = vi.fn();
    const { target, done } = render(TooltipButtonHarness, { disabled: false, onclick, onouter: () => {} });
    (target.querySelector('button') as HTMLButtonElement).click();
    expect(onclick).toHaveBeenCalledTimes(1);
    done();
  });

  it('a disabled link button loses its address and leaves the tab order', () => {
    const { target, done } = render(Button, { href: '/settings', disabled: true });
    const link = target.querySelector('a') as HTMLAnchorElement;
    expect(link.hasAttribute('href')).toBe(false);
    expect(link.getAttribute('role')).toBe('link');
    expect(link.getAttribute('tabindex')).toBe('-1');
    expect(link.getAttribute('aria-disabled')).toBe('true');
    done();
  });
});
