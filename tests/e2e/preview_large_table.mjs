// The Markdown preview keeps the window answering while it shows a table of 50,000 cells: laying out
// such a table whole once stopped the page for 3 to 8 s. An animation-frame loop in the page records
// the longest pause from the paste until the preview shows the table and has been scrolled through
// it; the table must still read as one table, from its head to its last row.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { startFrameGapProbe, takeLongestFrameGap } from './lib/frames.mjs';
import { findElement } from './shell_support/support.mjs';
import { waitForEditor } from './editor_support/editor.mjs';
import { pasteIntoEditor, waitForPreview } from './preview_support/preview.mjs';

// Far above a frame or two, far below the pause the fault made (3 to 8 s here, on a loaded machine).
const LONGEST_PAUSE_MS = 2000;
const COLUMNS = 10;
const ROWS = 5000;
// Rows of 64 one-letter cells up to 2 MiB (a million cells): cutting them into parts once took time
// growing with the square of the rows (about 35 s here); linear, it takes a few seconds.
const WIDE_COLUMNS = 64;
const WIDE_BYTES = 2 * 1024 * 1024;
const WIDE_LONGEST_PAUSE_MS = 15000;

const line = (cell) => `|${Array.from({ length: COLUMNS }, (_, c) => cell(c)).join('|')}|\n`;
let text = '# Table\n\n' + line((c) => `head ${c}`) + line((c) => (c === 1 ? '--:' : '---'));
for (let r = 0; r < ROWS; r++) text += line((c) => `r${r}c${c}`);
text += '\nend of note\n';

const home = makeHome();
const folder = join(home.home, 'notes');
mkdirSync(folder);
const note = join(folder, 'short.md');
writeFileSync(note, '# Short\n\nA short note.\n');
const clip = join(home.home, 'table.md');
writeFileSync(clip, text);
const wideRow = `|${'x|'.repeat(WIDE_COLUMNS)}\n`;
const wideRows = Math.floor(WIDE_BYTES / wideRow.length);
const wideClip = join(home.home, 'wide.md');
writeFileSync(wideClip, `# Wide\n\n|${'h|'.repeat(WIDE_COLUMNS)}\n|${'-|'.repeat(WIDE_COLUMNS)}\n${wideRow.repeat(wideRows)}\nend of wide note\n`);

const preview = `document.querySelector('[data-testid="markdown-preview"]')`;
// Where a cell is drawn, relative to the preview, or null while it is not drawn.
const cellBox = (row, column) => `(() => {
  const cell = [...${preview}.querySelectorAll('tr')][${row}]?.cells[${column}];
  if (!cell || cell.offsetWidth === 0) return null;
  const box = cell.getBoundingClientRect();
  const frame = ${preview}.getBoundingClientRect();
  return { text: cell.textContent, align: getComputedStyle(cell).textAlign, left: Math.round(box.left - frame.left), width: Math.round(box.width),
           inView: box.top >= frame.top && box.bottom <= frame.bottom };
})()`;

const failed = await withProgram({ home, args: [note] }, async (session) => {
  await waitForEditor(session);
  await session.setWindowRect({ x: 0, y: 0, width: 1200, height: 900 });
  await waitForPreview(session);
  return runChecks([
    ['a pasted table of 50,000 cells shows as a table while the window keeps answering', async () => {
      await startFrameGapProbe(session);
      await pasteIntoEditor(session, clip);
      await waitFor(() => session.evaluate(`${preview}?.querySelector('.markdown-preview-blocks')?.lastElementChild?.textContent === 'end of note'`), {
        timeout: 60000,
        message: 'the pasted note in the preview'
      });
      await session.nextFrames();
      assert.equal(await session.evaluate(`${preview}.querySelectorAll('td').length`), COLUMNS * ROWS, 'every cell is in the preview');
      // The editor shows the end of the pasted note and the preview follows it there, until the
      // pointer in the preview makes it lead.
      await session.click(await findElement(session, '[data-testid="markdown-preview"]'));
      await session.evaluate(`(${preview}.scrollTop = 0, true)`);
      const top = async () => {
        const boxes = [await session.evaluate(cellBox(0, 1)), await session.evaluate(cellBox(1, 1))];
        return boxes.every((box) => box?.inView) && boxes;
      };
      const [head, first] = await waitFor(top, { message: 'the head and the first row drawn' });
      assert.deepEqual([head.text, first.text, first.align], ['head 1', 'r0c1', 'right'], 'the first row shows under the head, aligned');

      // The parts shown on the way take their real heights, so the end moves until it is reached.
      const last = await waitFor(
        async () => {
          await session.evaluate(`(${preview}.scrollTop = ${preview}.scrollHeight, true)`);
          const box = await session.evaluate(cellBox(ROWS, 1));
          return box?.inView && box;
        },
        { message: 'the last row drawn' }
      );
      assert.deepEqual([last.text, last.align], [`r${ROWS - 1}c1`, 'right'], 'scrolling to the end shows the last row');
      assert.deepEqual([last.left, last.width], [head.left, head.width], 'the last row lines up with the head');

      const pause = await takeLongestFrameGap(session);
      console.log(`longest pause of the page: ${Math.round(pause)} ms`);
      assert.ok(pause < LONGEST_PAUSE_MS, `the page stopped answering for ${Math.round(pause)} ms`);
    }],
    ['a pasted table of a million cells is cut into parts in time linear in its rows', async () => {
      await pasteIntoEditor(session, wideClip);
      await waitFor(() => session.evaluate(`${preview}?.querySelector('.markdown-preview-blocks')?.lastElementChild?.textContent === 'end of wide note'`), {
        timeout: 120000,
        message: 'the pasted wide note in the preview'
      });
      await session.nextFrames();
      assert.equal(await session.evaluate(`${preview}.querySelectorAll('td').length`), WIDE_COLUMNS * wideRows, 'every cell is in the preview');
      const pause = await takeLongestFrameGap(session);
      console.log(`longest pause of the page with the wide table: ${Math.round(pause)} ms`);
      assert.ok(pause < WIDE_LONGEST_PAUSE_MS, `the page stopped answering for ${Math.round(pause)} ms`);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
