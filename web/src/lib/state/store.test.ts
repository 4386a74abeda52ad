import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installCore, savedSettings, settle } from '../../test/core';

vi.mock('$lib/notices/appToast', () => ({ appToast: { error: vi.fn() } }));

const { appToast } = await import('$lib/notices/appToast');
const { editorState } = await import('./editorState.svelte');
const popups = await import('./popups.svelte');
const view = await import('./view.svelte');

beforeEach(() => {
  editorState.popup.active = undefined;
  editorState.csv.showTable = false;
  editorState.activeView = undefined;
  editorState.fontSize = 14;
  vi.mocked(appToast.error).mockClear();
});

function registerSpy(id: string) {
  const handlers = { open: vi.fn(), close: vi.fn() };
  const unregister = popups.registerPopup(id, handlers);
  return { ...handlers, handlers, unregister };
}

describe('popup registry', () => {
  it('keeps at most one popup open: opening another closes the active one first', () => {
    const language = registerSpy('language-picker');
    const encoding = registerSpy('encoding-picker');
    const order: string[] = [];
    language.close.mockImplementation(() => order.push('close language'));
    encoding.open.mockImplementation(() => order.push('open encoding'));

    expect(popups.openLanguagePicker()).toBe(true);
    expect(popups.openEncodingPicker()).toBe(true);
    expect(order).toEqual(['close language', 'open encoding']);
    expect(editorState.popup.active).toBe('encoding-picker');

    // Opening the active popup again re-runs its open without closing it.
    popups.openPopup({ id: 'encoding-picker', extra: 1 });
    expect(encoding.close).not.toHaveBeenCalled();
    expect(encoding.open).toHaveBeenLastCalledWith({ id: 'encoding-picker', extra: 1 });
    language.unregister();
    encoding.unregister();
  });

  it('refuses an unregistered popup and leaves the active one', () => {
    const language = registerSpy('language-picker');
    popups.openLanguagePicker();
    expect(popups.openPopup({ id: 'nobody' })).toBe(false);
    expect(editorState.popup.active).toBe('language-picker');
    language.unregister();
    expect(editorState.popup.active).toBeUndefined();
  });

  it('lets the second registration win; the first unregister does nothing', () => {
    const first = registerSpy('eol-picker');
    const second = registerSpy('eol-picker');
    first.unregister();
    expect(popups.openLineEndingPicker()).toBe(true);
    expect(second.open).toHaveBeenCalled();
    expect(first.open).not.toHaveBeenCalled();
    second.unregister();
  });

  it('records popups that open and close by themselves without closing others', () => {
    const language = registerSpy('language-picker');
    popups.openLanguagePicker();
    popups.setPopupOpenState('indentation-picker', true);
    expect(language.close).not.toHaveBeenCalled();
    expect(editorState.popup.active).toBe('indentation-picker');
    popups.setPopupOpenState('language-picker', false);
    expect(editorState.popup.active).toBe('indentation-picker');
    popups.setPopupOpenState('indentation-picker', false);
    expect(editorState.popup.active).toBeUndefined();
    popups.closePopup();
    expect(language.close).not.toHaveBeenCalled();
    language.unregister();
  });

  it.each([
    ['an empty selection clears the find text', 0, 0, ''],
    ['a selection seeds the find text', 4, 7, 'abc']
  ])('openFindReplace: %s', (_, from, to, findText) => {
    const find = registerSpy('find-replace');
    editorState.findReplace.findText = 'previous';
    editorState.activeView = new EditorView({
      state: EditorState.create({ doc: 'xyz abc def', selection: { anchor: from, head: to } })
    });
    expect(popups.openFindReplace(true)).toBe(true);
    expect(editorState.findReplace.findText).toBe(findText);
    expect(find.open).toHaveBeenCalledWith({ id: 'find-replace', replaceMode: true });
    find.unregister();
  });

  it('refuses the find panel, go-to-line and the palette while the CSV table is shown', () => {
    const find = registerSpy('find-replace');
    const palette = registerSpy('transformations');
    let editorShown = true;
    const goToLine = popups.registerPopup('go-to-line', { open: vi.fn(), close: vi.fn(), canOpen: () => editorShown });
    editorState.findReplace.findText = 'kept';
    editorState.csv.showTable = true;
    expect(popups.openFindReplace(false)).toBe(false);
    expect(popups.openGoToLine()).toBe(false);
    expect(popups.openTransformationsPalette()).toBe(false);
    expect(editorState.findReplace.findText).toBe('kept');
    expect(editorState.popup.active).toBeUndefined();
    editorState.csv.showTable = false;
    expect(popups.openGoToLine()).toBe(true);
    expect(popups.openTransformationsPalette()).toBe(true);
    popups.closePopup();
    editorShown = false;
    expect(popups.openGoToLine()).toBe(false);
    expect(editorState.popup.active).toBeUndefined();
    goToLine();
    expect(popups.openGoToLine()).toBe(false);
    find.unregister();
    palette.unregister();
  });
});

describe('font size and word wrap', () => {
  it.each([
    ['increase at 24 keeps 24', 24, view.increaseFontSize, 24],
    ['decrease at 10 keeps 10', 10, view.decreaseFontSize, 10],
    ['increase steps by one', 14, view.increaseFontSize, 15],
    ['reset returns to 14', 22, view.resetFontSize, 14]
  ])('%s and saves it', async (_, start, action, expected) => {
    const calls = installCore();
    editorState.fontSize = start;
    action();
    await settle();
    expect(editorState.fontSize).toBe(expected);
    expect(savedSettings(calls)).toEqual([['font_size', String(expected)]]);
  });

  it('clamps setFontSize and saves word wrap as text', async () => {
    const calls = installCore();
    view.setFontSize(40);
    view.setWordWrap(true);
    await settle();
    expect(editorState.fontSize).toBe(24);
    expect(view.viewState.wordWrap).toBe(true);
    expect(savedSettings(calls)).toEqual([
      ['font_size', '24'],
      ['word_wrap', 'true']
    ]);
  });

  it('puts the font size back when the core refuses it', async () => {
    installCore(() => {
      throw 'Font size must be a whole number from 10 to 24.';
    });
    view.increaseFontSize();
    expect(editorState.fontSize).toBe(15);
    await settle();
    expect(editorState.fontSize).toBe(14);
    expect(appToast.error).toHaveBeenCalledWith('Font size must be a whole number from 10 to 24.', {
      id: 'setting-refused-font_size'
    });
  });
});

describe('theme', () => {
  it('applies the class, caches it and saves it', async () => {
    const calls = installCore();
    view.applyTheme(true);
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(localStorage.getItem('theme')).toBe('dark');
    view.applyTheme(false);
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(localStorage.getItem('theme')).toBe('light');
    await settle();
    expect(savedSettings(calls)).toEqual([
      ['theme', 'dark'],
      ['theme', 'light']
    ]);
  });

  it.each([
    ['dark', 'dark'],
    ['light', 'light'],
    ['blue', 'system'],
    [null, 'system']
  ])('readCachedTheme with %s answers %s', async (cached, expected) => {
    const { systemTheme } = await import('./settings.svelte');
    if (cached === null) localStorage.removeItem('theme');
    else localStorage.setItem('theme', cached);
    expect(view.readCachedTheme()).toBe(expected === 'system' ? systemTheme() : expected);
  });
});
