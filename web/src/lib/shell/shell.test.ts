import { beforeEach, describe, expect, it, vi } from 'vitest';
import { copyState } from '$lib/clipboard/copyState.svelte';
import { tableActions, type TableActions } from '$lib/csv/csvTableState.svelte';
import { documentState } from '$lib/document/documentState.svelte';
import { editorState } from '$lib/state/editorState.svelte';
import { applyEditActionToFocusedInput, routeEditAction } from './editActions';
import { copyDisabled, copyTooltip, saveDisabledTooltip } from './headerActions';
import { fileNameForQuestion, titleForPath } from './title';

beforeEach(() => {
  Object.assign(editorState, { fileType: 'text', currentSelectionSize: 0, activeSurface: 'editor' });
  Object.assign(documentState, { length: 10, saveInProgress: false, isDirty: true });
  copyState.inProgress = false;
  editorState.csv.showTable = false;
  Object.assign(editorState.loader, { visible: false });
  editorState.markdown.showPreview = true;
});

describe('titles', () => {
  it.each([
    [undefined, 'New Jotta', 'this file'],
    ['/home/me/notes/todo.md', 'todo.md', 'todo.md'],
    ['C:\\Users\\me\\report.csv', 'report.csv', 'report.csv'],
    ['/home/me/folder/', 'New Jotta', 'this file']
  ])('%s', (path, title, question) => {
    expect(titleForPath(path)).toBe(title);
    expect(fileNameForQuestion(path)).toBe(question);
  });
});

const tableSpy = (): TableActions => ({ copy: vi.fn(async () => true), undo: vi.fn(), redo: vi.fn(), settle: vi.fn(async () => {}) });

describe('header actions', () => {
  it.each([
    ['a running copy', {}, false, 'Copy in progress', true],
    ['the feedback', {}, true, 'Copied'],
    ['an empty document', {}, false, 'Nothing to copy', false, 0],
    ['a selection', { currentSelectionSize: 3 }, false, 'Copy selection (Ctrl+C)'],
    ['the focused preview', { fileType: 'markdown', activeSurface: 'markdown-preview' }, false, 'Copy preview text (Ctrl+C)'],
    ['Markdown source', { fileType: 'markdown' }, false, 'Copy markdown source (Ctrl+C)'],
    ['plain text', {}, false, 'Copy all content (Ctrl+C)']
  ])('copy tooltip for %s', (_, state, feedback, tooltip, copying = false, length = 10) => {
    Object.assign(editorState, state);
    copyState.inProgress = copying;
    documentState.length = length;
    expect(copyTooltip(feedback, 'linux')).toBe(tooltip);
  });

  it('disables copy in table mode until the table lends its copy', () => {
    Object.assign(editorState, { fileType: 'csv' });
    editorState.csv.showTable = true;
    expect(copyTooltip(false, 'linux')).toBe('Copy CSV content (Ctrl+C)');
    expect(copyDisabled()).toBe(true);
    const release = tableActions.lend(tableSpy());
    expect(copyDisabled()).toBe(false);
    release();
  });

  it.each([
    [{ saveInProgress: true }, false, 'Saving…'],
    [{}, true, 'Unavailable while loading'],
    [{ isDirty: false }, false, 'No changes to save'],
    [{}, false, undefined]
  ])('save reason for %j (loading %s)', (state, loading, reason) => {
    Object.assign(documentState, state);
    editorState.loader.visible = loading;
    expect(saveDisabledTooltip()).toBe(reason);
  });
});

describe('edit routing', () => {
  it('applies select all to a focused text field outside the editor', () => {
    const input = document.body.appendChild(document.createElement('input'));
    input.value = 'sidebar query';
    input.focus();
    expect(applyEditActionToFocusedInput('selectAll', undefined)).toBe(true);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 13]);
    input.type = 'checkbox';
    expect(applyEditActionToFocusedInput('selectAll', undefined)).toBe(false);
    input.remove();
  });

  it('sends undo and copy to the CSV table while it is shown, and ignores copy during a chunked copy', async () => {
    editorState.fileType = 'csv';
    editorState.csv.showTable = true;
    (document.activeElement as HTMLElement | null)?.blur();
    await expect(routeEditAction('undo')).rejects.toThrow('The CSV table was used while nothing lent it.');
    const table = tableSpy();
    const release = tableActions.lend(table);
    await routeEditAction('undo');
    await routeEditAction('copy');
    copyState.inProgress = true;
    await routeEditAction('copy');
    release();
    expect(table.undo).toHaveBeenCalledTimes(1);
    expect(table.copy).toHaveBeenCalledTimes(1);
  });
});
