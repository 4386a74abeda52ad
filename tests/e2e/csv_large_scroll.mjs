// A table of 700,000 rows is taller than WebKit paints (a scroll position past 2^24 px shows an
// empty grid though its rows are in the DOM), so its scroll range is compressed. Checked in
// screenshots: rows are drawn at a quarter, 60%, 90% and the end of the range, and the keyboard
// reaches and draws the last row and the first again.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, findElement, pressKeys, waitForPage } from './shell_support/support.mjs';
import { waitForEditor } from './editor_support/editor.mjs';
import { csvText, openTable, titleIs } from './csv_support/table.mjs';
import { hasColour, inkIn, rectOf, shoot, stripes } from './csv_support/paint.mjs';

const ROWS = 700_000;
const LAST = ROWS - 1;
const HOME_KEY = '\uE011';
const END_KEY = '\uE010';
const PAGE_UP = '\uE00E';
const FOCUS_RING = '#3B82F6';

const home = makeHome();
const file = join(home.home, 'large.csv');
writeFileSync(file, csvText(ROWS));

const cellCss = (row, col) => `[data-testid="csv-table"] [role="gridcell"][data-row-index="${row}"][data-col-index="${col}"]`;

/** Where the rows are drawn: the grid below the header, and the name column's edges. */
async function geometry(session) {
  return session.evaluate(`(() => {
    const scroller = document.querySelector('.csv-table-container');
    const view = scroller.getBoundingClientRect();
    const header = document.querySelector('.csv-header-row').getBoundingClientRect();
    const name = document.querySelector('.csv-header-cell[data-col-index="1"]').getBoundingClientRect();
    const row = document.querySelector('.csv-row').getBoundingClientRect();
    return {
      top: Math.round(header.bottom) + 2, bottom: Math.round(view.top + scroller.clientHeight) - 2,
      left: Math.round(name.left), right: Math.round(name.right), rowHeight: Math.round(row.height),
      range: scroller.scrollHeight - scroller.clientHeight, scrollHeight: scroller.scrollHeight
    };
  })()`);
}

/** Throws unless the screenshot shows striped rows with text in the name column. */
function expectRowsDrawn(png, g, where) {
  const shown = Math.floor((g.bottom - g.top) / g.rowHeight);
  const runs = stripes(png, g.right - 15, g.top, g.bottom, g.rowHeight);
  const ink = inkIn(png, { left: g.left + 4, right: g.left + 110, top: g.top, bottom: g.bottom }, [...new Set(runs)]);
  if (runs.length < shown - 2 || new Set(runs).size < 2 || ink < shown * 20) {
    throw new Error(`${where}: ${runs.length} row stripes (${[...new Set(runs)]}) and ${ink} text pixels drawn, for ${shown} rows in view`);
  }
}

/** The drawn rows, as the page holds them once their texts arrived. */
const drawnRows = (session) =>
  session.evaluate(`[...document.querySelectorAll('.csv-row:not(.csv-row-pending) [data-row-number]')].map((cell) => Number(cell.dataset.rowIndex))`);

async function expectFocusDrawn(session, row, col) {
  await waitFor(async () => (await session.evaluate(`document.activeElement?.matches(${JSON.stringify(cellCss(row, col))}) ?? false`)), {
    message: `cell (${row}, ${col}) focused`
  });
  const box = await rectOf(session, cellCss(row, col));
  const png = await shoot(session);
  if (!hasColour(png, box, FOCUS_RING)) throw new Error(`no focus ring drawn on cell (${row}, ${col}) at ${JSON.stringify(box)}`);
  return { png, box };
}

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await session.setWindowRect({ width: 1280, height: 800 });
  await waitForEditor(session);
  await waitFor(() => titleIs(session, 'large.csv'), { timeout: 60000, message: 'large.csv to open' });
  return runChecks([
    ['the table holds 700,000 rows in a scroll range WebKit paints', async () => {
      await openTable(session, ROWS);
      const { scrollHeight } = await geometry(session);
      if (scrollHeight >= 2 ** 24) throw new Error(`the scroll height is ${scrollHeight} px`);
    }],

    ['rows are drawn at 25%, 60%, 90% and the end of the scroll range', async () => {
      for (const share of [0.25, 0.6, 0.9, 1]) {
        const { range } = await geometry(session);
        await session.evaluate(`(document.querySelector('.csv-table-container').scrollTop = ${Math.round(share * range)}, true)`);
        const near = Math.round(share * LAST);
        await waitFor(async () => (await drawnRows(session)).some((row) => Math.abs(row - near) < 40), {
          timeout: 15000,
          message: `the rows near ${near} at ${share * 100}%`
        });
        expectRowsDrawn(await shoot(session), await geometry(session), `at ${share * 100}%`);
      }
      if (!(await drawnRows(session)).includes(LAST)) throw new Error('the last row is not drawn at the end of the range');
      const last = await rectOf(session, cellCss(LAST, 1));
      const g = await geometry(session);
      if (last.bottom > g.bottom + 3 || last.top < g.top) throw new Error(`the last row lies at ${JSON.stringify(last)}, outside the view`);
    }],

    ['Ctrl+Home and Ctrl+End reach and draw the first and the last row; PageUp steps back from the end', async () => {
      await session.click(await findElement(session, cellCss(LAST - 5, 0)));
      await pressKeys(session, [CONTROL, HOME_KEY]);
      await expectFocusDrawn(session, 0, 0);
      expectRowsDrawn(await shoot(session), await geometry(session), 'after Ctrl+Home');
      await pressKeys(session, [CONTROL, END_KEY]);
      const { png, box } = await expectFocusDrawn(session, LAST, 2);
      const g = await geometry(session);
      expectRowsDrawn(png, g, 'after Ctrl+End');
      if (box.bottom > g.bottom + 3) throw new Error(`the last row ends at ${box.bottom}, below the view (${g.bottom})`);
      await pressKeys(session, [PAGE_UP]);
      await expectFocusDrawn(session, LAST - 20, 2);
      await waitForPage(session, `document.querySelector(${JSON.stringify(cellCss(LAST - 20, 1))})?.textContent.trim() === 'name ${LAST - 20}'`, 'the row\'s text');
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
