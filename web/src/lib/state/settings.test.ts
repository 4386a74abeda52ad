import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installCore, savedSettings, settle } from '../../test/core';

vi.mock('$lib/notices/appToast', () => ({ appToast: { error: vi.fn() } }));

const { appToast } = await import('$lib/notices/appToast');
const settings = await import('./settings.svelte');
const { layoutState, setSidebarWidth, setSidebarOpen } = await import('./layout.svelte');

beforeEach(() => {
  vi.useFakeTimers();
  vi.mocked(appToast.error).mockClear();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('deriveSettings', () => {
  it('gives the defaults for an empty table (the theme follows the system)', () => {
    expect(settings.deriveSettings({})).toEqual({
      theme: settings.systemTheme(),
      fontSize: 14,
      wordWrap: false,
      sidebarWidth: 20,
      sidebarOpen: false,
      startupBehavior: 'new',
      lastActiveFile: null,
      defaultIndentMode: 'spaces',
      defaultIndentSize: 2,
      confirmBeforeDelete: true,
      automaticUpdateChecks: true,
      defaultLineEnding: 'lf',
      defaultEncoding: 'utf-8'
    });
  });

  it.each([
    ['theme', 'light', { theme: 'light' }],
    ['theme', 'Dark', { theme: settings.systemTheme() }],
    ['font_size', '+12', { fontSize: 12 }],
    ['font_size', '16px', { fontSize: 16 }],
    ['font_size', '', { fontSize: 14 }],
    // Out of range in the database: read through the bounds the setters apply.
    ['font_size', '500', { fontSize: 24 }],
    ['font_size', '9', { fontSize: 10 }],
    ['font_size', '-20', { fontSize: 10 }],
    ['sidebar_width', '90', { sidebarWidth: 30 }],
    ['sidebar_width', '0', { sidebarWidth: 15 }],
    ['default_indent_size', '0', { defaultIndentSize: 1 }],
    ['default_indent_size', '-4', { defaultIndentSize: 1 }],
    ['default_indent_size', '64', { defaultIndentSize: 8 }],
    ['word_wrap', 'True', { wordWrap: false }],
    ['sidebar_width', '25', { sidebarWidth: 25 }],
    ['sidebar_open', 'true', { sidebarOpen: true }],
    ['startup_behavior', 'last', { startupBehavior: 'last' }],
    ['last_active_file', '/tmp/a.txt', { lastActiveFile: '/tmp/a.txt' }],
    ['default_indent_mode', 'tab', { defaultIndentMode: 'tab' }],
    ['default_indent_size', 'x', { defaultIndentSize: 2 }],
    ['default_indent_size', '4', { defaultIndentSize: 4 }],
    ['confirm_before_delete', 'no', { confirmBeforeDelete: true }],
    ['confirm_before_delete', 'false', { confirmBeforeDelete: false }],
    ['automatic_update_checks', 'false', { automaticUpdateChecks: false }],
    ['default_line_ending', 'crlf', { defaultLineEnding: 'crlf' }],
    ['default_encoding', 'latin1', { defaultEncoding: 'utf-8' }],
    ['default_encoding', 'utf-16be', { defaultEncoding: 'utf-16be' }]
  ])('%s = %j', (key, value, expected) => {
    expect(settings.deriveSettings({ [key]: value })).toMatchObject(expected);
  });

  it('loads through get_all_settings', async () => {
    installCore((cmd) => (cmd === 'get_all_settings' ? { font_size: '18', sidebar_open: 'true' } : null));
    await expect(settings.loadSettings()).resolves.toMatchObject({ fontSize: 18, sidebarOpen: true });
    installCore((cmd) => (cmd === 'get_all_settings' ? { font_size: '500', default_indent_size: '0' } : null));
    await expect(settings.loadSettings()).resolves.toMatchObject({ fontSize: 24, defaultIndentSize: 1 });
  });
});

describe('setters', () => {
  it.each([
    [12.4, '15'],
    [14.2, '15'],
    [22.5, '23'],
    [29.6, '30'],
    [33.7, '30']
  ])('setSidebarWidth(%d) stores %s', async (size, stored) => {
    const calls = installCore();
    setSidebarWidth(size);
    expect(layoutState.sidebar.width).toBe(Number(stored));
    await vi.advanceTimersByTimeAsync(300);
    expect(savedSettings(calls)).toEqual([['sidebar_width', stored]]);
  });

  it('writes a burst of sidebar widths once, 300 ms after the last', async () => {
    const calls = installCore();
    for (const size of [20, 21, 24, 26, 28]) {
      setSidebarWidth(size);
      await vi.advanceTimersByTimeAsync(50);
    }
    await vi.advanceTimersByTimeAsync(249);
    expect(savedSettings(calls)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(savedSettings(calls)).toEqual([['sidebar_width', '28']]);
  });

  it.each([
    [0, '1'],
    [9, '8'],
    [2.5, '3'],
    [4.49, '4']
  ])('setDefaultIndentSize(%d) stores %s', async (size, stored) => {
    const calls = installCore();
    settings.setDefaultIndentSize(size);
    await settle();
    expect(settings.settingsStore.defaultIndentSize).toBe(Number(stored));
    expect(savedSettings(calls)).toEqual([['default_indent_size', stored]]);
  });

  it('saves each dialog choice under its key', async () => {
    const calls = installCore();
    settings.setStartupBehavior('last');
    settings.setDefaultIndentMode('tab');
    settings.setConfirmBeforeDelete(false);
    settings.setDefaultLineEnding('crlf');
    settings.setDefaultEncoding('windows-1252');
    setSidebarOpen(true);
    await settle();
    expect(savedSettings(calls)).toEqual([
      ['startup_behavior', 'last'],
      ['default_indent_mode', 'tab'],
      ['confirm_before_delete', 'false'],
      ['default_line_ending', 'crlf'],
      ['default_encoding', 'windows-1252'],
      ['sidebar_open', 'true']
    ]);
    expect(settings.getDefaultLineEnding()).toBe('crlf');
    expect(settings.getDefaultEncoding()).toBe('windows-1252');
  });

  it('reverts a refused value and shows the refusal', async () => {
    installCore(() => Promise.resolve());
    settings.setDefaultLineEnding('lf');
    await settle();
    installCore(() => {
      throw 'Command set_app_setting is not available yet.';
    });
    settings.setDefaultLineEnding('crlf');
    expect(settings.settingsStore.defaultLineEnding).toBe('crlf');
    await settle();
    expect(settings.settingsStore.defaultLineEnding).toBe('lf');
    expect(appToast.error).toHaveBeenCalledWith('Command set_app_setting is not available yet.', {
      id: 'setting-refused-default_line_ending'
    });
  });

  it('goes back to the last accepted value when a burst of changes is refused', async () => {
    installCore(() => Promise.resolve());
    settings.setDefaultIndentSize(2);
    await settle();
    installCore(() => {
      throw 'No.';
    });
    settings.setDefaultIndentSize(3);
    settings.setDefaultIndentSize(4);
    await settle();
    expect(settings.settingsStore.defaultIndentSize).toBe(2);
  });

  it('keeps a newer choice when an older one is refused', async () => {
    let calls = 0;
    installCore(() => {
      calls += 1;
      if (calls === 1) throw 'No.';
    });
    settings.setStartupBehavior('new');
    settings.setStartupBehavior('last');
    await settle();
    expect(settings.settingsStore.startupBehavior).toBe('last');
  });
});
