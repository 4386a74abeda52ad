import { language } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { describe, expect, it } from 'vitest';
import { languageSupportFor, loadLanguageModes } from './languages';

// The grammars load on first use: a view made before they are here gets its language once they are.
describe('language modes loaded on first use', () => {
  it('a view asked for JSON before the modes loaded is given the JSON grammar when they arrive', async () => {
    const view = new EditorView({ state: EditorState.create({ doc: '{"a": [1, 2]}', extensions: languageSupportFor('json') }) });
    const hidden = new EditorView({ state: EditorState.create({ doc: 'x = 1', extensions: languageSupportFor('python') }) });
    hidden.destroy();
    expect(view.state.facet(language)).toBeNull();
    await loadLanguageModes();
    await Promise.resolve();
    expect(view.state.facet(language)?.name).toBe('json');
    expect(languageSupportFor('json').length).toBeGreaterThan(0);
    view.destroy();
  });
});
