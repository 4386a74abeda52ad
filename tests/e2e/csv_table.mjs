// A 50,000-row CSV jotta edited in the table: a cell edit, a row added and deleted and the delete
// undone reach the editor text on return, autosave writes them, a close right after an edit keeps
// it, and a copied range reaches the system clipboard.
import { readFileSync } from 'node:fs';
import { runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, click, findElement, pressKeys, SHIFT, waitForPage } from './shell_support/support.mjs';
import { waitForEditor } from './editor_support/editor.mjs';
import {
  cellText,
  csvText,
  homeWithJotta,
  openTable,
  requireClipboardTool,
  titleIs,
  waitForClipboard,
  waitForRows
} from './csv_support/table.mjs';

const ROWS = 50_000;
const ARROW_RIGHT = '\uE014';
const ARROW_DOWN = '\uE015';
const ALT = '\uE00A';
const ENTER = '\uE007';
const DELETE = '\uE017';

const original = csvText(ROWS);
const lines = original.split('\n');
// Row 0's name edited; a row added below row 1, deleted, and the delete undone.
const edited = [lines[0], '0,Zed,0', lines[2], ',,', ...lines.slice(3)].join('\n');

const { home, file } = homeWithJotta('people.csv', original);

const focusedCell = (session) =>
  session.evaluate(`(() => { const c = document.activeElement?.closest('[data-row-index]'); return c ? [Number(c.dataset.rowIndex), Number(c.dataset.colIndex)] : null; })()`);

let failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(() => titleIs(session, 'people.csv'), { timeout: 30000, message: 'the CSV jotta to open' });
  return runChecks([
    ['the table shows the parsed rows with the first cell focused', async () => {
      await openTable(session, ROWS);
      if ((await cellText(session, 0, 1)) !== 'name 0') throw new Error(`cell (0, 1) shows ${await cellText(session, 0, 1)}`);
      await waitFor(async () => JSON.stringify(await focusedCell(session)) === '[0,0]', { message: 'cell (0, 0) to take the focus' });
    }],

    ['typing replaces a cell, Enter commits it and moves down', async () => {
      await pressKeys(session, [ARROW_RIGHT]);
      await pressKeys(session, ['Z']);
      await waitForPage(session, `document.querySelector('input.csv-edit-input')?.value === 'Z'`, 'the cell editor with the typed letter');
      const input = await findElement(session, 'input.csv-edit-input');
      await session.sendKeys(input, 'ed');
      await pressKeys(session, [ENTER]);
      await waitFor(async () => (await cellText(session, 0, 1)) === 'Zed', { message: 'the edited cell' });
      await waitFor(async () => JSON.stringify(await focusedCell(session)) === '[1,1]', { message: 'the focus one row down' });
    }],

    ['a row added below, deleted, and the delete undone', async () => {
      await pressKeys(session, [CONTROL, ALT, ARROW_DOWN]);
      await waitForRows(session, ROWS + 1);
      await waitFor(async () => JSON.stringify(await focusedCell(session)) === '[2,0]', { message: 'the new row focused' });
      await pressKeys(session, [DELETE]);
      await waitForRows(session, ROWS);
      await waitFor(async () => (await cellText(session, 2, 1)) === 'name 2', { message: 'row 2 in place of the deleted row' });
      await pressKeys(session, [CONTROL, 'z']);
      await waitForRows(session, ROWS + 1);
      await waitFor(async () => (await cellText(session, 2, 1)) === '', { message: 'the empty row back in place' });
    }],

    ['a copied range reaches the system clipboard as tab-separated text', async () => {
      requireClipboardTool();
      const cell = await findElement(session, '[data-testid="csv-table"] [role="gridcell"][data-row-index="0"][data-col-index="0"]');
      await session.click(cell);
      await pressKeys(session, [SHIFT, ARROW_DOWN]);
      await pressKeys(session, [SHIFT, ARROW_RIGHT]);
      await pressKeys(session, [CONTROL, 'c']);
      await waitForClipboard((text) => text === '0\tZed\n1\tname 1', 'the range on the clipboard');
    }],

    ['a far scroll keeps its place while the rows arrive, under a visible header', async () => {
      const target = 900_000;
      await session.evaluate(`(document.querySelector('.csv-table-container').scrollTop = ${target}, true)`);
      await waitForPage(session, `(() => {
        const view = document.querySelector('.csv-table-container').getBoundingClientRect();
        return [...document.querySelectorAll('.csv-row:not(.csv-row-pending)')].some((row) => row.getBoundingClientRect().top > view.top + 40);
      })()`, 'the rows at the new place');
      const state = await session.evaluate(`(() => {
        const scroller = document.querySelector('.csv-table-container');
        const header = document.querySelector('.csv-header-row').getBoundingClientRect();
        return { top: scroller.scrollTop, headerAt: header.top - scroller.getBoundingClientRect().top };
      })()`);
      if (state.top !== target || state.headerAt !== 0) throw new Error(`after the rows came: ${JSON.stringify(state)}`);
    }],

    ['back to text, the editor holds the table\'s text', async () => {
      await click(session, '[data-testid="action-plain-csv"]');
      await waitForPage(session, `document.querySelector('[data-testid="editor"] .cm-content') !== null && document.querySelector('[data-testid="csv-table"]') === null`, 'the editor again', 20000);
      requireClipboardTool();
      const content = await findElement(session, '[data-testid="editor"] .cm-content');
      await session.click(content);
      await pressKeys(session, [CONTROL, 'a']);
      await pressKeys(session, [CONTROL, 'c']);
      const shown = await waitForClipboard((text) => text.length >= edited.length - 10, 'the editor text on the clipboard');
      if (shown !== edited) {
        const at = [...edited].findIndex((ch, i) => shown[i] !== ch);
        throw new Error(`the editor text differs at ${at}: ${JSON.stringify(shown.slice(Math.max(0, at - 20), at + 20))}`);
      }
    }],

    ['autosave writes the table\'s edits to the jotta', async () => {
      await waitFor(() => readFileSync(file, 'utf8') === edited, { timeout: 20000, interval: 250, message: 'the jotta to hold the edits' });
    }]
  ]);
});

// A second start: the table's last edit, closed at once, is on disk. The reader skips records whose
// fields are all empty, so the added row (",,") is gone once the file is read again.
failed += await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(() => titleIs(session, 'people.csv'), { timeout: 30000, message: 'the CSV jotta to open' });
  return runChecks([
    ['closing the window right after a table edit keeps the edit', async () => {
      await openTable(session, ROWS);
      await waitFor(async () => JSON.stringify(await focusedCell(session)) === '[0,0]', { message: 'cell (0, 0) to take the focus' });
      await pressKeys(session, ['9']);
      await pressKeys(session, [ENTER]);
      await waitFor(async () => (await cellText(session, 0, 0)) === '9', { message: 'the edited cell' });
      await click(session, '[data-testid="window-close"]');
      await waitFor(() => session.executeScript('return 1;').then(() => false, () => true), {
        timeout: 15000,
        interval: 20,
        message: 'the window to close'
      });
      const expected = edited.replace(/^(id,name,score\n)0,/, '$19,').replace('\n,,\n', '\n');
      const onDisk = readFileSync(file, 'utf8');
      if (onDisk !== expected) throw new Error(`the jotta starts with ${JSON.stringify(onDisk.slice(0, 40))}`);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
