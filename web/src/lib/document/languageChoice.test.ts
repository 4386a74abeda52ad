import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Text } from '@codemirror/state';
import { installCoreCommands } from '../../test/core';
import { LanguageChoice } from './languageChoice.svelte';

describe('language choice', () => {
  let text = 'def f(): pass';
  let key = 'a';
  const hints: string[] = [];
  let choice: LanguageChoice;
  beforeEach(() => {
    vi.useFakeTimers();
    text = 'def f(): pass';
    key = 'a';
    hints.length = 0;
    choice = new LanguageChoice(
      { currentText: () => text, currentDoc: () => Text.of(text.split('\n')), get key() { return key; } },
      (language) => hints.push(language)
    );
  });
  afterEach(() => {
    choice.cancel();
    vi.useRealTimers();
  });

  it('detects a second after the last change, for the document it was asked for only', async () => {
    const calls = installCoreCommands({ detect_language: () => 'python' });
    choice.schedule();
    await vi.advanceTimersByTimeAsync(500);
    choice.schedule();
    await vi.advanceTimersByTimeAsync(999);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.map((call) => call.args)).toEqual([{ content: 'def f(): pass', filename: null }]);
    expect(choice.effective).toBe('python');

    choice.reset('auto', 'text');
    choice.schedule();
    key = 'b';
    await vi.advanceTimersByTimeAsync(1000);
    expect(choice.effective).toBe('text');
  });

  it('follows no detection while the user chose a language, nor for an empty text, and tells each choice on', async () => {
    const calls = installCoreCommands({ detect_language: () => 'python' });
    choice.choose('rust');
    choice.schedule();
    text = '';
    choice.choose('auto');
    await vi.advanceTimersByTimeAsync(2000);
    expect(calls).toEqual([]);
    expect(choice.effective).toBe('text');
    choice.adopt('markdown');
    expect({ choice: choice.choice, effective: choice.effective }).toEqual({ choice: 'markdown', effective: 'markdown' });
    expect(hints).toEqual(['rust', 'auto', 'markdown']);
  });
});
