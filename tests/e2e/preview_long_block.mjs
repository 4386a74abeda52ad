// The Markdown preview keeps the window answering while it shows one very long paragraph: a pasted
// note of 1.2 MB holding a table of 50,000 columns (too costly to read as a table, so it shows as its
// text) once stopped the page for many seconds while the web view laid the paragraph out. An
// animation-frame loop in the page records the longest pause from the paste until the preview shows
// the text and has been scrolled to its end.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { startFrameGapProbe, takeLongestFrameGap } from './lib/frames.mjs';
import { waitForEditor } from './editor_support/editor.mjs';
import { pasteIntoEditor, waitForPreview } from './preview_support/preview.mjs';

// Far above a frame or two, far below the pause the fault made (8 s here, on a loaded machine).
const LONGEST_PAUSE_MS = 3000;

const row = (cells, cell) => `|${cell}`.repeat(cells) + '|\n';
const text = row(50000, 'abc') + row(50000, '---') + row(50000, 'def').repeat(4);

const home = makeHome();
const folder = join(home.home, 'notes');
mkdirSync(folder);
const note = join(folder, 'short.md');
writeFileSync(note, '# Short\n\nA short note.\n');
const clip = join(home.home, 'wide.md');
writeFileSync(clip, text);

const preview = `document.querySelector('[data-testid="markdown-preview"]')`;

const failed = await withProgram({ home, args: [note] }, async (session) => {
  await waitForEditor(session);
  await session.setWindowRect({ x: 0, y: 0, width: 1200, height: 900 });
  await waitForPreview(session);
  return runChecks([
    ['a pasted paragraph of 1.2 MB shows in the preview while the window keeps answering', async () => {
      await startFrameGapProbe(session);
      await pasteIntoEditor(session, clip);
      await waitFor(() => session.evaluate(`(${preview}?.textContent.length ?? 0) >= ${text.length - 10}`), {
        timeout: 60000,
        message: 'the pasted note in the preview'
      });
      await session.nextFrames();
      const shown = await session.evaluate(`${preview}.querySelector('[data-line="1"]')?.textContent.startsWith('|abc|abc|')`);
      assert.equal(shown, true, 'the preview shows the note from its first line');
      await session.evaluate(`(${preview}.scrollTop = ${preview}.scrollHeight, true)`);
      await session.nextFrames();
      await session.nextFrames();
      const pause = await takeLongestFrameGap(session);
      console.log(`longest pause of the page: ${Math.round(pause)} ms`);
      assert.ok(pause < LONGEST_PAUSE_MS, `the page stopped answering for ${Math.round(pause)} ms`);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
