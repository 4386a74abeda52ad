import { emitAppEvent, errorMessage, invokeCommand } from '$lib/bridge';
import { libraryOpen } from '$lib/document/libraryOpen.svelte';
import { unsavedChangesGuard } from '$lib/document/unsavedGuard';
import { appToast } from '$lib/notices/appToast';
import { editorState } from '$lib/state/editorState.svelte';
import { librarySections, recentView, searchView } from './order';
import { LibraryRefreshScheduler } from './refreshScheduler';
import type { FilterMode, LibraryEntry, LibraryMutation, SearchOptions, SortMode } from './types';

export const RECENT_LIMIT = 120;
export const SEARCH_LIMIT = 80;
export const SEARCH_DELAY_MS = 120;

const noOptions = (): SearchOptions => ({ caseSensitive: false, wholeWord: false, useRegex: false });

/** The sidebar's lists, query and the work that fills them; one per mounted sidebar. */
export class LibrarySidebarState {
  query = $state('');
  filterMode = $state<FilterMode>('unified');
  sortMode = $state<SortMode>('recently-opened');
  options = $state<SearchOptions>(noOptions());
  recentFiles = $state.raw<LibraryEntry[]>([]);
  searchResults = $state.raw<LibraryEntry[]>([]);
  isLoading = $state(false);
  isSearchLoading = $state(false);
  loadError = $state('');
  suppressed = $state(false);
  pendingOpenPath = $state<string | undefined>();
  focusRequest = $state(0);
  revealPath = $state<string | undefined>();
  highlightIndex = $state(0);
  /** Bumped when the list should scroll to its top. */
  scrollTopRequest = $state(0);
  private searchCounter = 0;
  private searchTimer: ReturnType<typeof setTimeout> | undefined;
  readonly scheduler: LibraryRefreshScheduler;

  constructor(private readonly sidebar: { readonly open: boolean; setOpen(open: boolean): void }) {
    this.scheduler = new LibraryRefreshScheduler({
      suppressed: () => this.suppressed,
      searchMode: () => this.searchMode,
      refreshRecent: (showLoading) => this.refreshRecent(showLoading),
      refreshSearch: () => this.refreshSearch()
    });
  }

  get normalizedQuery(): string {
    return this.query.trim().toLowerCase();
  }
  get searchMode(): boolean {
    return this.normalizedQuery !== '';
  }
  get activeResults(): LibraryEntry[] {
    return this.searchMode ? searchView(this.searchResults, this.sortMode) : recentView(this.recentFiles, this.filterMode, this.sortMode);
  }
  get optionsOn(): boolean {
    return this.options.caseSensitive || this.options.wholeWord || this.options.useRegex;
  }

  sections(active = this.activeResults) {
    return librarySections(active, this.searchMode, this.sortMode);
  }

  highlightCurrentFile(): void {
    const current = editorState.currentFilePath;
    const index = this.activeResults.findIndex((entry) => entry.path === current);
    this.highlightIndex = Math.max(0, index);
  }

  async refreshRecent(showLoading: boolean): Promise<void> {
    if (showLoading) {
      this.isLoading = true;
      if (!this.searchMode) this.loadError = '';
    }
    try {
      this.recentFiles = await invokeCommand<LibraryEntry[]>('get_recent_files', { limit: RECENT_LIMIT });
    } catch (error) {
      if (showLoading && !this.searchMode) this.loadError = typeof error === 'string' ? error : 'Failed to load recent files.';
    } finally {
      if (showLoading) this.isLoading = false;
    }
  }

  async refreshSearch(): Promise<void> {
    const id = ++this.searchCounter;
    this.isSearchLoading = true;
    this.loadError = '';
    try {
      const results = await invokeCommand<LibraryEntry[]>('search_sidebar_files', {
        query: this.query.trim(),
        filterMode: this.filterMode,
        requestId: id,
        ...this.options,
        limit: SEARCH_LIMIT
      });
      if (id !== this.searchCounter) return;
      this.searchResults = results;
      this.highlightCurrentFile();
    } catch (error) {
      if (id !== this.searchCounter) return;
      const text = errorMessage(error, 'Failed to search files.');
      if (text !== 'Search cancelled.') this.loadError = text;
    } finally {
      if (id === this.searchCounter) this.isSearchLoading = false;
    }
  }

  /** Called whenever the query, tab, options or the sidebar's open state change. */
  searchInputsChanged(): void {
    clearTimeout(this.searchTimer);
    this.searchTimer = undefined;
    if (!this.searchMode) {
      this.searchCounter += 1;
      this.searchResults = [];
      this.isSearchLoading = false;
      this.loadError = '';
      this.highlightCurrentFile();
      void invokeCommand('cancel_sidebar_search', {}).catch(() => {});
      return;
    }
    if (!this.sidebar.open) return;
    void invokeCommand('cancel_sidebar_search', {}).catch(() => {});
    this.searchTimer = setTimeout(() => {
      this.searchTimer = undefined;
      void this.refreshSearch();
    }, SEARCH_DELAY_MS);
  }

  releaseSuppression(): void {
    this.suppressed = false;
    this.pendingOpenPath = undefined;
    this.scheduler.releaseDeferred();
  }

  private refreshNow(): void {
    this.releaseSuppression();
    this.scheduler.requestActive({ priority: 'immediate' });
  }

  refreshButton(): void {
    this.releaseSuppression();
    this.highlightIndex = 0;
    this.scheduler.requestActive({ priority: 'immediate', showLoading: true });
  }

  changeTab(mode: FilterMode): void {
    if (mode === this.filterMode) return;
    const keepSuppression = !this.searchMode && this.suppressed;
    this.filterMode = mode;
    this.afterListChange(keepSuppression);
  }

  changeSort(mode: SortMode): void {
    this.sortMode = mode;
    this.afterListChange(false);
  }

  private afterListChange(keepSuppression: boolean): void {
    this.scrollTopRequest += 1;
    this.highlightCurrentFile();
    if (keepSuppression) return;
    this.releaseSuppression();
    if (this.searchMode) this.scheduler.requestActive({ priority: 'immediate' });
    else this.scheduler.requestRecent({ priority: 'immediate' });
  }

  activateSearch(): void {
    this.filterMode = 'unified';
    this.query = '';
    this.options = noOptions();
    this.highlightIndex = 0;
    if (!this.sidebar.open) this.sidebar.setOpen(true);
    this.focusRequest += 1;
  }

  clearSearch(): void {
    this.query = '';
    this.options = noOptions();
    this.focusRequest += 1;
  }

  handleMutation(mutation: LibraryMutation): void {
    switch (mutation.kind) {
      case 'opened':
      case 'duplicated': {
        const local = mutation.kind === 'duplicated' || mutation.origin === 'local';
        if (!local) return this.scheduler.requestActive();
        this.revealPath = mutation.path;
        this.query = '';
        if (this.filterMode !== 'unified' && this.filterMode !== mutation.source) this.filterMode = 'unified';
        return this.refreshNow();
      }
      case 'removed':
        this.dropEntry(mutation.path);
        if (this.revealPath === mutation.path) this.revealPath = undefined;
        return this.refreshNow();
      case 'renamed':
        if (this.revealPath === mutation.from) this.revealPath = mutation.to;
        return this.refreshNow();
      case 'sync':
        return this.scheduler.requestActive();
      default:
        return this.refreshNow();
    }
  }

  dropEntry(path: string): void {
    this.recentFiles = this.recentFiles.filter((entry) => entry.path !== path);
    this.searchResults = this.searchResults.filter((entry) => entry.path !== path);
  }

  /** Opens an entry of the active results, at a matched line when one was chosen. */
  async openEntry(path: string, lineNumber?: number): Promise<void> {
    if (path === editorState.currentFilePath) return;
    if (!(await unsavedChangesGuard())) return;
    const results = this.activeResults;
    const index = results.findIndex((entry) => entry.path === path);
    if (index < 0) {
      appToast.error('This file authorization expired. Refresh the sidebar and try again.');
      return;
    }
    const entry = results[index];
    this.suppressed = true;
    this.pendingOpenPath = path;
    this.highlightIndex = index;
    libraryOpen.pending = { path, requestId: Date.now() };
    await emitAppEvent('files://open-path', {
      documentId: entry.document_id,
      documentGeneration: entry.document_generation,
      path,
      source: entry.source,
      lineNumber
    });
  }

  /** The current file or untitled state moved on while suppressed, not by the sidebar's own open. */
  currentFileChanged(): void {
    if (!this.suppressed || libraryOpen.pending) return;
    if (editorState.currentFilePath !== this.pendingOpenPath) this.releaseSuppression();
  }

  sidebarOpenChanged(open: boolean): void {
    if (!open && this.suppressed) {
      this.releaseSuppression();
      this.scheduler.requestRecent({ priority: 'immediate' });
    }
    this.searchInputsChanged();
  }

  destroy(): void {
    clearTimeout(this.searchTimer);
    this.scheduler.destroy();
    void invokeCommand('cancel_sidebar_search', {}).catch(() => {});
  }
}
