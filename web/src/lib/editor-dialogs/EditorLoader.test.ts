import { flushSync, mount, unmount } from 'svelte';
import { describe, expect, it, vi } from 'vitest';
import EditorLoader from './EditorLoader.svelte';

function render(props: Record<string, unknown>) {
  const target = document.body.appendChild(document.createElement('div'));
  const component = mount(EditorLoader, { target, props });
  flushSync();
  return { target, done: () => (unmount(component), target.remove()) };
}

describe('EditorLoader', () => {
  it.each([
    [150, '100', '100%'],
    [-5, '0', '0%'],
    [42.5, '42.5', '42.5%']
  ])('clamps progress %d', (progress, valueNow, width) => {
    const { target, done } = render({ progress, message: 'Reading file…' });
    const bar = target.querySelector('[role="progressbar"]') as HTMLElement;
    expect(bar.getAttribute('aria-valuenow')).toBe(valueNow);
    expect((bar.firstElementChild as HTMLElement).style.width).toBe(width);
    done();
  });

  it('shows an indeterminate bar without a value and only the texts it has', () => {
    const { target, done } = render({ progress: -1, message: '', subMessage: '' });
    expect(target.querySelector('[role="progressbar"]')?.hasAttribute('aria-valuenow')).toBe(false);
    expect(target.querySelector('[data-testid="editor-loader"]')?.textContent?.trim()).toBe('');
    expect(target.querySelector('[data-testid="editor-loader-cancel"]')).toBeNull();
    done();
  });

  it('cancels once and reads "Cancelling…"', () => {
    const onCancel = vi.fn();
    const { target, done } = render({ onCancel });
    const button = () => target.querySelector('[data-testid="editor-loader-cancel"]') as HTMLButtonElement;
    button().click();
    flushSync();
    button().click();
    flushSync();
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(button().textContent?.trim()).toBe('Cancelling…');
    done();
  });
});
