// Helpers of the CSV table's gui tests: a notes folder with a CSV jotta, the table's cells and
// status, and the system clipboard.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, waitFor } from '../lib/webdriver.mjs';
import { notesFolder } from '../editor_support/editor.mjs';
import { click, waitForPage } from '../shell_support/support.mjs';

/** `rows` data rows of three columns under the header "id,name,score"; no final line break. */
export function csvText(rows) {
  const lines = ['id,name,score'];
  for (let i = 0; i < rows; i += 1) lines.push(`${i},name ${i},${(i * 7) % 100}`);
  return lines.join('\n');
}

/** A home whose notes folder holds `name` with `text`; answers the home and the file's path. */
export function homeWithJotta(name, text) {
  const home = makeHome();
  mkdirSync(notesFolder(home), { recursive: true });
  const file = join(notesFolder(home), name);
  writeFileSync(file, text);
  return { home, file };
}

export const titleIs = (session, name) =>
  session.evaluate(`document.querySelector('[data-testid="title-file-name"]')?.textContent.trim() === ${JSON.stringify(name)}`);

export const statusInfo = (session) =>
  session.evaluate(`document.querySelector('[data-testid="status-csv-info"]')?.textContent.replace(/\\s+/g, ' ').trim() ?? ''`);

export async function waitForRows(session, rows, timeout = 20000) {
  try {
    await waitFor(async () => (await statusInfo(session)).includes(`${rows} rows`), { timeout, message: `the table to hold ${rows} rows` });
  } catch (error) {
    throw new Error(`${error.message}; the status shows ${JSON.stringify(await statusInfo(session))}`);
  }
}

/** Switches a CSV document to the table and waits for its first rows. */
export async function openTable(session, rows) {
  await waitForPage(session, `document.querySelector('[data-testid="action-table-view"]') !== null`, 'the Table View button', 20000);
  await click(session, '[data-testid="action-table-view"]');
  await waitForPage(session, `document.querySelector('[data-testid="csv-table"] [role="gridcell"]') !== null`, 'the first rows', 60000);
  await waitForRows(session, rows);
}

export const cellText = (session, row, col) =>
  session.evaluate(
    `document.querySelector('[data-testid="csv-table"] [role="gridcell"][data-row-index="${row}"][data-col-index="${col}"]')?.textContent.trim() ?? null`
  );

/** Fails the check when xclip, which reads the system clipboard, is missing (scripts/setup installs it). */
export function requireClipboardTool() {
  try {
    execFileSync('xclip', ['-version'], { stdio: 'ignore' });
  } catch {
    throw new Error('xclip is missing (scripts/setup installs it)');
  }
}

export const clipboardText = () =>
  execFileSync('xclip', ['-o', '-selection', 'clipboard'], { maxBuffer: 64 * 1024 * 1024, timeout: 20000 }).toString('utf8');

/** Waits until the clipboard holds what `accept` takes; answers it. */
export function waitForClipboard(accept, message, timeout = 20000) {
  return waitFor(
    () => {
      try {
        const text = clipboardText();
        return accept(text) ? text : undefined;
      } catch {
        return undefined;
      }
    },
    { timeout, interval: 250, message }
  );
}
