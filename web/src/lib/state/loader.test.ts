import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { editorState } from './editorState.svelte';
import {
  finishProgressLoader,
  hideLoader,
  nextProgress,
  setLoaderMessage,
  showProgressLoader,
  stopProgressLoader
} from './loader.svelte';

beforeEach(() => {
  vi.useFakeTimers();
  stopProgressLoader();
  hideLoader();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('progress series', () => {
  it('slows towards the ceiling and stops just below it', () => {
    const values: number[] = [];
    let value = 0;
    for (let step = 0; step < 200; step += 1) values.push((value = nextProgress(value, 90, 0.06, 0.3)));
    [5.4, 10.476, 15.2474, 19.7326, 23.9486].forEach((expected, index) => expect(values[index]).toBeCloseTo(expected, 4));
    expect(values.findIndex((v) => v === 89.9) + 1).toBe(64);
    expect(Math.max(...values)).toBe(89.9);
  });

  it('drives the store: hidden during the grace time, then visible and stepping', () => {
    showProgressLoader('Reading file…', 'notes.txt', { startAt: 5, ceiling: 65 });
    expect(editorState.loader).toMatchObject({ visible: false, message: 'Reading file…', subMessage: 'notes.txt', progress: 5 });
    vi.advanceTimersByTime(149);
    expect(editorState.loader.visible).toBe(false);
    vi.advanceTimersByTime(1);
    expect(editorState.loader.visible).toBe(true);
    expect(editorState.loader.progress).toBeCloseTo(5 + 60 * 0.06, 6);
    vi.advanceTimersByTime(60_000);
    expect(editorState.loader.progress).toBeCloseTo(64.9, 6);
  });
});

describe('finishing', () => {
  it('within the grace time hides at once and runs the continuation before returning', () => {
    const continuation = vi.fn();
    showProgressLoader('Working…');
    vi.advanceTimersByTime(100);
    finishProgressLoader(undefined, undefined, undefined, continuation);
    expect(continuation).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1000);
    expect(editorState.loader).toEqual({ visible: false, message: '', subMessage: '', progress: -1 });
  });

  it('when visible shows 100 for the hold time, then hides and continues', () => {
    const continuation = vi.fn();
    showProgressLoader('Preparing CSV text…', '', { graceMs: 0 });
    vi.advanceTimersByTime(1);
    finishProgressLoader('CSV text ready', '', 120, continuation);
    expect(editorState.loader).toMatchObject({ visible: true, message: 'CSV text ready', progress: 100 });
    vi.advanceTimersByTime(119);
    expect(continuation).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(editorState.loader.visible).toBe(false);
    expect(continuation).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a new run', () => showProgressLoader('Parsing CSV…', 'Starting…', { graceMs: 0 })],
    ['a fixed stage', () => setLoaderMessage('Loading into editor…', '', 80)]
  ])("an earlier run's hold does not hide %s", async (_, startNewer) => {
    const continuation = vi.fn();
    showProgressLoader('First', '', { graceMs: 0 });
    vi.advanceTimersByTime(1);
    finishProgressLoader('Done', '', 100, continuation);
    vi.advanceTimersByTime(50);
    startNewer();
    await vi.advanceTimersByTimeAsync(500);
    expect(editorState.loader.visible).toBe(true);
    expect(editorState.loader.message).not.toBe('Done');
    // The superseded run still finishes its own work.
    expect(continuation).toHaveBeenCalledTimes(1);
  });
});
