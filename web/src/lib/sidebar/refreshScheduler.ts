export type RefreshPriority = 'immediate' | 'background';

export interface RefreshTarget {
  suppressed(): boolean;
  searchMode(): boolean;
  refreshRecent(showLoading: boolean): Promise<void>;
  refreshSearch(): Promise<void>;
}

interface RefreshRequest {
  priority?: RefreshPriority;
  showLoading?: boolean;
}

/**
 * Coalesces the sidebar's refresh requests into one pass per microtask. While the sidebar is
 * suppressed (the user steps through files opened from it), background requests wait, so the list
 * does not reorder under the pointer.
 */
export class LibraryRefreshScheduler {
  private activePending = false;
  private recentPending = false;
  private showLoading = false;
  private deferredActive = false;
  private deferredRecent = false;
  private deferredShowLoading = false;
  private scheduled = false;
  private running = false;
  private destroyed = false;

  constructor(private readonly target: RefreshTarget) {}

  requestActive({ priority = 'background', showLoading = false }: RefreshRequest = {}): void {
    if (priority === 'background' && this.target.suppressed()) {
      this.deferredActive = true;
      return;
    }
    this.activePending = true;
    this.showLoading ||= showLoading;
    this.schedule();
  }

  requestRecent({ priority = 'background', showLoading = false }: RefreshRequest = {}): void {
    if (priority === 'background' && this.target.suppressed()) {
      this.deferredRecent = true;
      this.deferredShowLoading ||= showLoading;
      return;
    }
    this.recentPending = true;
    this.showLoading ||= showLoading;
    this.schedule();
  }

  releaseDeferred(): void {
    if (!this.deferredActive && !this.deferredRecent) return;
    this.activePending ||= this.deferredActive;
    this.recentPending ||= this.deferredRecent;
    this.showLoading ||= this.deferredShowLoading;
    this.deferredActive = this.deferredRecent = this.deferredShowLoading = false;
    this.schedule();
  }

  destroy(): void {
    this.destroyed = true;
    this.activePending = this.recentPending = this.showLoading = false;
    this.deferredActive = this.deferredRecent = this.deferredShowLoading = false;
    this.scheduled = false;
  }

  private schedule(): void {
    if (this.destroyed || this.scheduled || this.running) return;
    this.scheduled = true;
    queueMicrotask(() => {
      this.scheduled = false;
      this.run().catch((error) => console.warn('Failed to refresh library sidebar:', error));
    });
  }

  private async run(): Promise<void> {
    if (this.running) return;
    this.running = true;
    try {
      while (!this.destroyed && (this.activePending || this.recentPending)) {
        const active = this.activePending;
        const recent = this.recentPending;
        const showLoading = this.showLoading;
        this.activePending = this.recentPending = this.showLoading = false;
        const search = active && this.target.searchMode();
        if (recent || (active && !search)) await this.target.refreshRecent(showLoading);
        if (search && this.target.searchMode()) await this.target.refreshSearch();
      }
    } finally {
      this.running = false;
    }
  }
}
