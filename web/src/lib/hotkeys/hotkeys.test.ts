import { afterEach, describe, expect, it, vi } from 'vitest';
import { platformInfo } from '$lib/bridge';
import { registerHotkey } from './hotkeys';

const press = (init: KeyboardEventInit, target: EventTarget = document.body) => {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
};

afterEach(() => {
  platformInfo.osType = undefined;
});

describe('registerHotkey', () => {
  it.each([
    ['Mod+S with Ctrl', 'Mod+S', { key: 's', code: 'KeyS', ctrlKey: true }, true],
    ['Mod+S needs exactly Ctrl', 'Mod+S', { key: 'S', code: 'KeyS', ctrlKey: true, shiftKey: true }, false],
    ['Mod+Shift+S with Ctrl+Shift', 'Mod+Shift+S', { key: 'S', code: 'KeyS', ctrlKey: true, shiftKey: true }, true],
    ['"=" pressed with Shift still matches its key', 'Mod+Shift+=', { key: '+', code: 'Equal', ctrlKey: true, shiftKey: true }, true],
    ['Mod+= without Shift', 'Mod+=', { key: '=', code: 'Equal', ctrlKey: true }, true],
    ['a non-Latin layout reaches the physical letter', 'Mod+B', { key: 'и', code: 'KeyB', ctrlKey: true }, true],
    ['Meta is not Mod on Linux', 'Mod+N', { key: 'n', code: 'KeyN', metaKey: true }, false],
    ['Alt+Z', 'Alt+Z', { key: 'z', code: 'KeyZ', altKey: true }, true],
    ['Mod+, with Ctrl', 'Mod+,', { key: ',', code: 'Comma', ctrlKey: true }, true]
  ])('%s', (_, combination, init, matches) => {
    platformInfo.osType = 'linux';
    const callback = vi.fn();
    const release = registerHotkey(combination, callback);
    const event = press(init);
    release();
    expect(callback).toHaveBeenCalledTimes(matches ? 1 : 0);
    expect(event.defaultPrevented).toBe(matches);
  });

  it('uses Cmd as Mod on macOS', () => {
    platformInfo.osType = 'macos';
    const callback = vi.fn();
    const release = registerHotkey('Mod+N', callback);
    press({ key: 'n', code: 'KeyN', ctrlKey: true });
    press({ key: 'n', code: 'KeyN', metaKey: true });
    release();
    expect(callback).toHaveBeenCalledTimes(1);
  });

  it('acts in text fields and stops propagation unless told otherwise', () => {
    const input = document.body.appendChild(document.createElement('input'));
    const outer = vi.fn();
    window.addEventListener('keydown', outer);
    const global = vi.fn();
    const releaseGlobal = registerHotkey('Mod+K', global);
    press({ key: 'k', code: 'KeyK', ctrlKey: true }, input);
    releaseGlobal();
    const passing = vi.fn();
    const releasePassing = registerHotkey('Mod+K', passing, { stopPropagation: false, preventDefault: false });
    const event = press({ key: 'k', code: 'KeyK', ctrlKey: true }, input);
    releasePassing();
    window.removeEventListener('keydown', outer);
    input.remove();
    expect(global).toHaveBeenCalledTimes(1);
    expect(passing).toHaveBeenCalledTimes(1);
    expect(outer).toHaveBeenCalledTimes(1);
    expect(event.defaultPrevented).toBe(false);
  });
});
