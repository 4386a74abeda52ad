// Helpers of the editor's gui tests: waiting for the editor page, starting on a file, typing into
// the editor, and reading what the page shows.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ENTER, click, findElement, waitForPage, waitForShell } from '../shell_support/support.mjs';
import { makeHome, sleep, waitFor, withProgram } from '../lib/webdriver.mjs';

/** Waits until the editor page has mounted its surface and the status bar. */
export async function waitForEditor(session) {
  await waitForShell(session);
  await waitForPage(
    session,
    `document.querySelector('[data-testid="editor"] .cm-content') !== null && document.querySelector('[data-testid="status-bar"]') !== null`,
    'the editor to mount',
    20000
  );
}

/** Starts the program in a fresh home at 1280x800 on the file `name` holding `text`, and runs `body` once it is open. */
export async function withOpenFile(name, text, body) {
  const home = makeHome();
  try {
    const file = join(home.home, name);
    writeFileSync(file, text);
    await withProgram({ home, args: [file] }, async (session) => {
      await session.setWindowRect({ width: 1280, height: 800 });
      await waitForEditor(session);
      await waitForPage(session, `document.querySelector('[data-testid="title-file-name"]').textContent.includes(${JSON.stringify(name)})`, `${name} to open`, 20000);
      await body(session);
    });
  } finally {
    home.remove();
  }
}

/** Types lines into the editor; each line break is sent as the Enter key. */
export async function typeLines(session, lines) {
  const content = await findElement(session, '[data-testid="editor"] .cm-content');
  for (const [index, line] of lines.entries()) {
    await session.sendKeys(content, index < lines.length - 1 ? line + ENTER : line);
  }
}

/** The text of the editor's drawn lines (the whole text of a short document). */
export const editorText = (session) =>
  session.evaluate(`[...document.querySelectorAll('[data-testid="editor"] .cm-line')].map((line) => line.textContent).join('\\n')`);

export const notesFolder = (home) => join(home.home, 'Documents', 'Vornalith');

/** The jottas of the notes folder with their bytes, once at least one exists. */
export async function waitForJotta(home, matches, timeout = 15000) {
  const folder = notesFolder(home);
  return waitFor(
    () => {
      let names = [];
      try {
        names = readdirSync(folder).filter((name) => !name.startsWith('.'));
      } catch {
        return undefined;
      }
      const found = names.map((name) => ({ name, bytes: readFileSync(join(folder, name)) })).find(matches);
      return found;
    },
    { timeout, interval: 200, message: `a jotta in ${folder}` }
  );
}

/** Waits until an element with the test id shows or is gone. */
export const waitForTestId = (session, testid, present = true, timeout = 10000) =>
  waitForPage(
    session,
    `(document.querySelector('[data-testid="${testid}"]') !== null) === ${present}`,
    `${testid} to ${present ? 'show' : 'go'}`,
    timeout
  );

/** Switches the page to the dark or the light theme and lets the switch's transition end. */
export async function setTheme(session, dark) {
  const isDark = () => session.evaluate(`document.documentElement.classList.contains('dark')`);
  if ((await isDark()) !== dark) await click(session, '[data-testid="theme-toggle"]');
  await waitFor(async () => (await isDark()) === dark, { message: 'the theme to switch' });
  await sleep(400);
}
