import { Text } from '@codemirror/state';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { exceedsPreviewLimit, PreviewRenderer, RENDER_FAILED_MESSAGE, TOO_LARGE_MESSAGE, type PreviewBackend } from './previewState.svelte';

interface Pending {
  content: string;
  resolve: (html: string) => void;
  reject: (error: unknown) => void;
}

function fakeBackend() {
  const renders: Pending[] = [];
  const cancels = vi.fn(async () => null);
  const revoked: string[] = [];
  let urls = 0;
  const backend: PreviewBackend = {
    render: (content) => new Promise((resolve, reject) => renders.push({ content, resolve, reject })),
    cancel: cancels,
    prepare: async (html) => {
      const body = document.createElement('body');
      body.innerHTML = html;
      return { body, objectUrls: [`blob:${++urls}`] };
    }
  };
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url) => revoked.push(url));
  return { backend, renders, cancels, revoked };
}

const doc = (text: string) => Text.of(text.split('\n'));

const flush = async () => {
  for (let turn = 0; turn < 5; turn++) await Promise.resolve();
};

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('PreviewRenderer', () => {
  it('renders the first text at once and a burst of typing once, 120 ms after the last change', async () => {
    const { backend, renders } = fakeBackend();
    const renderer = new PreviewRenderer(backend, (run) => run());
    renderer.update(doc('# a'));
    vi.advanceTimersByTime(0);
    expect(renders.map((r) => r.content)).toEqual(['# a']);
    for (const text of ['# ab', '# abc', '# abcd']) {
      renderer.update(doc(text));
      vi.advanceTimersByTime(100);
    }
    expect(renders).toHaveLength(1);
    vi.advanceTimersByTime(20);
    expect(renders.map((r) => r.content)).toEqual(['# a', '# abcd']);
  });

  it('shows only the newest answer and releases the images of what it replaces or drops', async () => {
    const { backend, renders, revoked } = fakeBackend();
    const renderer = new PreviewRenderer(backend, (run) => run());
    renderer.update(doc('one'));
    vi.advanceTimersByTime(0);
    renderer.update(doc('two'));
    vi.advanceTimersByTime(120);
    renders[1].resolve('<p>two</p>');
    await vi.waitFor(() => expect(renderer.content?.innerHTML).toBe('<p>two</p>'));
    renders[0].resolve('<p>one</p>');
    await vi.runAllTimersAsync();
    expect(renderer.content?.innerHTML).toBe('<p>two</p>');
    renderer.update(doc('three'));
    vi.advanceTimersByTime(120);
    renders[2].resolve('<p>three</p>');
    await vi.waitFor(() => expect(renderer.content?.innerHTML).toBe('<p>three</p>'));
    expect(revoked).toEqual(['blob:1']);
  });

  it('cancels for an empty or over-limit text without asking the core to render it', async () => {
    const { backend, renders, cancels } = fakeBackend();
    const renderer = new PreviewRenderer(backend, (run) => run());
    renderer.update(doc('text'));
    vi.advanceTimersByTime(0);
    renderer.update(doc('€'.repeat(2_000_000)));
    expect(renderer.message).toBe(TOO_LARGE_MESSAGE);
    renders[0].resolve('<p>late</p>');
    await flush();
    expect(renderer.content).toBeUndefined();
    renderer.update(doc(''));
    expect(renderer.message).toBeUndefined();
    expect(renders).toHaveLength(1);
    expect(cancels).toHaveBeenCalledTimes(2);
  });

  it('ignores "Cancelled" and shows the failure message for other errors', async () => {
    const { backend, renders } = fakeBackend();
    const renderer = new PreviewRenderer(backend, (run) => run());
    vi.spyOn(console, 'error').mockImplementation(() => {});
    renderer.update(doc('a'));
    vi.advanceTimersByTime(0);
    renders[0].reject('Cancelled');
    await flush();
    expect(renderer.message).toBeUndefined();
    renderer.update(doc('b'));
    vi.advanceTimersByTime(120);
    renders[1].reject('Failed to join markdown render task: gone');
    await vi.waitFor(() => expect(renderer.message).toBe(RENDER_FAILED_MESSAGE));
  });

  it('measures UTF-8 only when the UTF-16 length leaves the limit open', () => {
    expect(exceedsPreviewLimit(doc('a'.repeat(2_000_000)))).toBe(false);
    expect(exceedsPreviewLimit(doc('€'.repeat(2_000_000)))).toBe(true);
    expect(exceedsPreviewLimit(doc('a'.repeat(5 * 1024 * 1024 + 1)))).toBe(true);
    // Four bytes for a pair of surrogates, one for each line break.
    expect(exceedsPreviewLimit(doc('\u{1F600}'.repeat(1_310_720)))).toBe(false);
    expect(exceedsPreviewLimit(doc('\u{1F600}'.repeat(1_310_721)))).toBe(true);
    expect(exceedsPreviewLimit(doc('€\n'.repeat(1_310_720)))).toBe(false);
    expect(exceedsPreviewLimit(doc('€\n'.repeat(1_310_721)))).toBe(true);
  });
});
