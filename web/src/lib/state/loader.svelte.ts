import { editorState } from './editorState.svelte';

export interface ProgressLoaderSettings {
  ceiling?: number;
  factor?: number;
  minStep?: number;
  interval?: number;
  startAt?: number;
  graceMs?: number;
}

type Timer = ReturnType<typeof setTimeout>;

// One loader run at a time, page-wide.
let value = 0;
let stepTimer: ReturnType<typeof setInterval> | undefined;
let graceTimer: Timer | undefined;
let hold: { timer: Timer; continuation?: () => void } | undefined;

/**
 * A finished run's hold must not hide a newer loader: a new run ends the hold early, keeping the
 * loader, and still runs the old run's continuation.
 */
function supersedeHold(): void {
  if (!hold) return;
  clearTimeout(hold.timer);
  const { continuation } = hold;
  hold = undefined;
  if (continuation) queueMicrotask(continuation);
}

/** The value after one step: a share of the remaining distance, at least `minStep`, just below the ceiling. */
export function nextProgress(current: number, ceiling: number, factor: number, minStep: number): number {
  const next = current + Math.max(minStep, (ceiling - current) * factor);
  return next >= ceiling - 0.1 ? ceiling - 0.1 : next;
}

export function stopProgressLoader(): void {
  clearInterval(stepTimer);
  clearTimeout(graceTimer);
  stepTimer = undefined;
  graceTimer = undefined;
}

export function showProgressLoader(message: string, subMessage = '', settings: ProgressLoaderSettings = {}): void {
  const { ceiling = 90, factor = 0.06, minStep = 0.3, interval = 80, startAt = 0, graceMs = 150 } = settings;
  stopProgressLoader();
  supersedeHold();
  value = startAt;
  editorState.loader.message = message;
  editorState.loader.subMessage = subMessage;
  editorState.loader.progress = value;
  graceTimer = setTimeout(() => {
    graceTimer = undefined;
    editorState.loader.visible = true;
  }, graceMs);
  stepTimer = setInterval(() => {
    value = nextProgress(value, ceiling, factor, minStep);
    editorState.loader.progress = value;
  }, interval);
}

export function hideLoader(): void {
  clearTimeout(graceTimer);
  graceTimer = undefined;
  editorState.loader.visible = false;
  editorState.loader.message = '';
  editorState.loader.subMessage = '';
  editorState.loader.progress = -1;
}

export function setLoaderMessage(message: string, subMessage = '', progress = -1): void {
  supersedeHold();
  editorState.loader.message = message;
  editorState.loader.subMessage = subMessage;
  editorState.loader.progress = progress;
}

export function finishProgressLoader(message = 'Done', subMessage = '', holdMs = 100, continuation?: () => void): void {
  stopProgressLoader();
  supersedeHold();
  if (!editorState.loader.visible) {
    hideLoader();
    continuation?.();
    return;
  }
  editorState.loader.message = message;
  editorState.loader.subMessage = subMessage;
  editorState.loader.progress = 100;
  hold = {
    continuation,
    timer: setTimeout(() => {
      hold = undefined;
      hideLoader();
      continuation?.();
    }, holdMs)
  };
}
