import { emitAppEvent, errorMessage, invokeCommand } from '$lib/bridge';
import type { DocumentDescriptor } from '$lib/document/types';
import { saveCurrentDocument, unsavedChangesGuard } from '$lib/document/unsavedGuard';
import { appToast } from '$lib/notices/appToast';
import { editorState } from '$lib/state/editorState.svelte';
import { openDeleteDialog } from '$lib/state/dialogs.svelte';
import { settingsStore } from '$lib/state/settings.svelte';
import { libraryMutations } from './libraryMutations.svelte';
import { pathName } from './order';
import type { LibraryEntry } from './types';

/** The first 8,192 UTF-16 units of a text, cut back so that no surrogate pair is split. */
export function leadingText(text: string, units = 8_192): string {
  if (text.length <= units) return text;
  const last = text.charCodeAt(units - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? units - 1 : units);
}

const grant = (entry: LibraryEntry) => ({ documentId: entry.document_id, documentGeneration: entry.document_generation });
const failure = (error: unknown) => errorMessage(error, String(error));
export const isCurrentDocument = (entry: LibraryEntry) => entry.path === editorState.currentFilePath;

export async function revealEntry(entry: LibraryEntry): Promise<void> {
  try {
    await invokeCommand('reveal_document', grant(entry));
  } catch {
    appToast.error('Failed to open containing folder');
  }
}

export async function copyEntryPath(entry: LibraryEntry): Promise<void> {
  try {
    await invokeCommand('plugin:clipboard-manager|write_text', { text: entry.path });
  } catch {
    appToast.error('Failed to copy path');
  }
}

export async function duplicateEntry(entry: LibraryEntry, asJotta: boolean): Promise<void> {
  // The copy is made from the disk: the open jotta's last keystrokes go there first. A failed save
  // has said why, and a copy without them would look complete.
  if (entry.source === 'jottas' && isCurrentDocument(entry) && !(await saveCurrentDocument())) return;
  try {
    const copy = await invokeCommand<DocumentDescriptor>(asJotta ? 'duplicate_local_file_as_jotta' : 'duplicate_file', grant(entry));
    libraryMutations.get()?.({ kind: 'duplicated', path: copy.displayPath, source: asJotta ? 'jottas' : entry.source });
    appToast.success(`${asJotta ? 'Duplicated as jotta' : 'Duplicated as'} "${pathName(copy.displayPath)}"`);
  } catch (error) {
    appToast.error(`${asJotta ? 'Failed to duplicate as jotta' : 'Failed to duplicate'}: ${failure(error)}`);
  }
}

export interface EntryLists {
  recentFiles: LibraryEntry[];
  searchResults: LibraryEntry[];
}

/** Takes a tracked local file off the sidebar; the card comes back where it was if that fails. */
export async function unlinkEntry(entry: LibraryEntry, lists: EntryLists): Promise<void> {
  const current = isCurrentDocument(entry);
  if (current && !(await unsavedChangesGuard())) return;
  const recentAt = lists.recentFiles.findIndex((e) => e.path === entry.path);
  const searchAt = lists.searchResults.findIndex((e) => e.path === entry.path);
  lists.recentFiles = lists.recentFiles.filter((e) => e.path !== entry.path);
  lists.searchResults = lists.searchResults.filter((e) => e.path !== entry.path);
  try {
    await invokeCommand('untrack_local_file', grant(entry));
    libraryMutations.get()?.({ kind: 'removed', path: entry.path });
    if (current) await emitAppEvent('files://reset-to-blank');
    appToast.success(`"${entry.file_name}" unlinked from sidebar.`);
  } catch (error) {
    const restore = (list: LibraryEntry[], at: number) => {
      if (at < 0 || list.some((e) => e.path === entry.path)) return list;
      const next = [...list];
      next.splice(Math.min(at, next.length), 0, entry);
      return next;
    };
    lists.recentFiles = restore(lists.recentFiles, recentAt);
    lists.searchResults = restore(lists.searchResults, searchAt);
    appToast.error(`Failed to unlink: ${failure(error)}`);
  }
}

/** Deletes a jotta; throws the command's failure for the caller to show. */
export async function deleteEntry(entry: LibraryEntry): Promise<void> {
  const current = isCurrentDocument(entry);
  await invokeCommand('delete_file', grant(entry));
  libraryMutations.get()?.({ kind: 'removed', path: entry.path });
  if (current) await emitAppEvent('menu://new-file');
  appToast.success(`"${entry.file_name}" was deleted.`);
}

export async function requestDelete(entry: LibraryEntry): Promise<void> {
  if (settingsStore.confirmBeforeDelete) {
    openDeleteDialog(entry);
    return;
  }
  try {
    await deleteEntry(entry);
  } catch (error) {
    appToast.error(`Failed to delete: ${failure(error)}`);
  }
}

/** A name made from the file's content: the editor's text when it is the open document. */
export async function suggestName(entry: LibraryEntry): Promise<string> {
  const view = editorState.activeView;
  if (isCurrentDocument(entry) && view) {
    const answer = await invokeCommand<{ filename: string }>('suggest_jotta_name', {
      content: leadingText(view.state.sliceDoc(0, 8_192)),
      languageHint: 'auto'
    });
    return answer.filename;
  }
  return invokeCommand<string>('suggest_name_for_file', grant(entry));
}

export function renameError(name: string): string | undefined {
  if (name === '') return 'File name cannot be empty.';
  if (name.includes('/') || name.includes('\\')) return 'File name cannot contain path separators.';
  return undefined;
}

/** Renames the file; throws the command's failure for the dialog to show. */
export async function renameEntry(entry: LibraryEntry, name: string): Promise<void> {
  const current = isCurrentDocument(entry);
  const renamed = await invokeCommand<DocumentDescriptor>('rename_file', { ...grant(entry), newName: name });
  libraryMutations.get()?.({ kind: 'renamed', from: entry.path, to: renamed.displayPath });
  if (current) await emitAppEvent('files://document-renamed', renamed);
  appToast.success(`Renamed to "${renamed.displayPath ? pathName(renamed.displayPath) : name}"`);
}
