// Helpers of the sidebar and find gui tests: notes made before the program starts, the sidebar
// opened, and a desktop opener that only leaves a mark.
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { click, waitForPage } from '../shell_support/support.mjs';
import { notesFolder } from '../editor_support/editor.mjs';

export const HOSTILE_NAME = '<img src=x onerror=window.__hostile=1>.md';

/** Writes notes into the notes folder: name → text. */
export function writeNotes(home, notes) {
  const folder = notesFolder(home);
  mkdirSync(folder, { recursive: true });
  for (const [name, text] of Object.entries(notes)) writeFileSync(join(folder, name), text);
  return folder;
}

/** Makes every folder open in a fake file manager that appends the opened URI to the answered file. */
export function fakeFolderOpener(home) {
  const marks = join(home.home, 'revealed.txt');
  const program = join(home.home, 'fake-files');
  writeFileSync(program, `#!/bin/sh\necho "$1" >> '${marks}'\n`);
  chmodSync(program, 0o755);
  mkdirSync(join(home.env.XDG_DATA_HOME, 'applications'), { recursive: true });
  writeFileSync(
    join(home.env.XDG_DATA_HOME, 'applications', 'fake-files.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake files\nExec=${program} %u\nMimeType=inode/directory;\n`
  );
  writeFileSync(join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'), '[Default Applications]\ninode/directory=fake-files.desktop\n');
  return marks;
}

/** Opens the sidebar and waits until it is `width` px wide or more (15% of a 400 px window is 60). */
export async function openSidebar(session, width = 150) {
  const paneWidth = `document.querySelector('[data-testid="sidebar-pane"]')?.getBoundingClientRect().width`;
  if (!((await session.evaluate(paneWidth)) > 0)) await click(session, '[data-testid="sidebar-toggle"]');
  await waitForPage(session, `${paneWidth} >= ${width}`, 'the sidebar to open');
}

/** The cards as the page shows them: title text, marked parts and matched lines. */
export const cards = (session) =>
  session.evaluate(`[...document.querySelectorAll('[data-testid="sidebar-file-list"] [data-path]')].map((card) => ({
    path: card.dataset.path,
    title: card.querySelector('[data-testid="sidebar-file-title"]').textContent,
    marks: [...card.querySelectorAll('mark')].map((mark) => mark.textContent),
    lines: [...card.querySelectorAll('[data-testid="sidebar-matched-line"]')].map((line) => [Number(line.dataset.line), line.textContent])
  }))`);

/** Opens a card's menu and picks an item. */
export async function cardAction(session, fileName, action) {
  await session.evaluate(`(() => {
    const card = [...document.querySelectorAll('[data-testid="sidebar-file-list"] [data-path]')]
      .find((c) => c.dataset.path.endsWith('/' + ${JSON.stringify(fileName)}));
    card.querySelector('[data-testid="sidebar-file-options"]').click();
  })()`);
  await waitForPage(session, `document.querySelector('[data-testid="sidebar-action-${action}"]') !== null`, `the ${action} item`);
  await click(session, `[data-testid="sidebar-action-${action}"]`);
}
