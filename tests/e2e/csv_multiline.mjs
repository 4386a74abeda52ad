// Cells of several lines in the table: a row is one line high, so such a cell draws its first line
// with a mark that more follows and nothing of the next line; the tooltip and the cell editor hold
// every line, and the editor keeps them through an edit.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { ENTER, SHIFT, findElement, pressKeys, waitForPage } from './shell_support/support.mjs';
import { waitForEditor } from './editor_support/editor.mjs';
import { openTable, titleIs } from './csv_support/table.mjs';
import { inkIn, rectOf, shoot } from './csv_support/paint.mjs';

const notes = ['Port\nJewel of the Pacific', 'Capital', 'Arctic\nmidnight sun\npolar night'];
const text = ['id,note,city', `1,"${notes[0]}",Valparaíso`, `2,${notes[1]},Reykjavik`, `3,"${notes[2]}",Tromsø`].join('\n');

const home = makeHome();
const file = join(home.home, 'notes.csv');
writeFileSync(file, text);

const cellCss = (row, col) => `[data-testid="csv-table"] [role="gridcell"][data-row-index="${row}"][data-col-index="${col}"]`;
const titleOf = (session, row) => session.evaluate(`document.querySelector(${JSON.stringify(cellCss(row, 1))}).getAttribute('title')`);

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(() => titleIs(session, 'notes.csv'), { timeout: 30000, message: 'notes.csv to open' });
  return runChecks([
    ['a cell of several lines draws its first line and a mark, and nothing of the next line', async () => {
      await openTable(session, 3);
      const shown = await session.evaluate(`[0, 1, 2].map((row) => {
        const cell = document.querySelector(${JSON.stringify(cellCss('ROW', 1))}.replace('ROW', row));
        return [cell.querySelector('.csv-cell-text').textContent, cell.querySelector('.csv-cell-more') !== null];
      })`);
      if (JSON.stringify(shown) !== JSON.stringify([['Port', true], ['Capital', false], ['Arctic', true]])) {
        throw new Error(`the cells show ${JSON.stringify(shown)}`);
      }
      const png = await shoot(session);
      for (const row of [0, 2]) {
        const cell = await rectOf(session, cellCss(row, 1));
        const background = [png.colour(cell.right - 4, cell.top + 3)];
        const line = inkIn(png, { left: cell.left + 4, right: cell.left + 60, top: cell.top + 4, bottom: cell.bottom - 8 }, background);
        const below = inkIn(png, { left: cell.left + 4, right: cell.right - 4, top: cell.bottom - 7, bottom: cell.bottom - 1 }, background);
        const mark = await rectOf(session, `${cellCss(row, 1)} .csv-cell-more`);
        const marked = inkIn(png, mark, background, 60);
        if (line < 20 || below > 0 || marked < 10) {
          throw new Error(`row ${row}: ${line} pixels of the first line, ${below} below it, ${marked} of the mark`);
        }
      }
    }],

    ['the tooltip holds every line of such a cell, and a one-line cell has none', async () => {
      const titles = [await titleOf(session, 0), await titleOf(session, 1), await titleOf(session, 2)];
      if (JSON.stringify(titles) !== JSON.stringify([notes[0], null, notes[2]])) throw new Error(`the tooltips are ${JSON.stringify(titles)}`);
    }],

    ['the cell editor opens over the rows below with every line, and keeps a line added with Shift+Enter', async () => {
      await session.click(await findElement(session, cellCss(2, 1)));
      await pressKeys(session, [ENTER]);
      await waitForPage(session, `document.querySelector('textarea.csv-edit-input')?.value === ${JSON.stringify(notes[2])}`, 'the editor with every line');
      const png = await shoot(session);
      const editor = await rectOf(session, 'textarea.csv-edit-input');
      const cell = await rectOf(session, cellCss(2, 1));
      const background = [png.colour(editor.right - 6, editor.bottom - 4)];
      const lower = inkIn(png, { left: editor.left + 4, right: editor.right - 4, top: cell.bottom + 2, bottom: editor.bottom - 2 }, background);
      if (editor.bottom - cell.bottom < 20 || lower < 40) throw new Error(`the editor reaches ${editor.bottom - cell.bottom} px below the cell with ${lower} pixels of text there`);
      await session.evaluate(`(() => { const area = document.querySelector('textarea.csv-edit-input'); area.setSelectionRange(area.value.length, area.value.length); return true; })()`);
      await pressKeys(session, [SHIFT, ENTER]);
      await session.sendKeys(await findElement(session, 'textarea.csv-edit-input'), 'aurora');
      await pressKeys(session, [ENTER]);
      const edited = `${notes[2]}\naurora`;
      await waitFor(async () => (await titleOf(session, 2)) === edited, { message: `the cell to hold ${JSON.stringify(edited)}` });
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
