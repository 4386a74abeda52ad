// A text that cannot be saved where it is never traps the window: each refused switch or close says
// why and offers Save As or, once confirmed, leaving without saving; Save As always opens its dialog;
// a jotta deleted while open is written again, and a local file deleted while open is written again
// when the user says so. Every check ends with the text on disk where the user chose it, or with the
// user's confirmation that it may go.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, sleep, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, SHIFT, click, invokeTool, pressKeys, startWindowManager, visibleWindows, waitForPage, xdotool } from './shell_support/support.mjs';
import { editorText, notesFolder, typeLines, waitForEditor, waitForJotta, waitForTestId } from './editor_support/editor.mjs';

const END = '\uE010';

const textOf = (path) => (existsSync(path) ? readFileSync(path, 'utf8') : undefined);

const jottaNames = (home) => {
  try {
    return readdirSync(notesFolder(home)).filter((name) => !name.startsWith('.'));
  } catch {
    return [];
  }
};

// Whether a jotta holds exactly `text`. Where it lands is the unit tests' concern: a jotta deleted
// while autosave was still creating it can come back under a name of its own.
const keptInAJotta = (home, text) =>
  assert.ok(
    jottaNames(home).some((name) => textOf(join(notesFolder(home), name)) === text),
    `a jotta holds ${JSON.stringify(text)} (the notes folder has ${JSON.stringify(jottaNames(home))})`
  );

/** The refused-save question, once it shows: the reason it gives. */
async function refusalReason(session) {
  await waitForTestId(session, 'refused-save-dialog');
  return session.evaluate(`document.querySelector('[data-testid="refused-save-reason"]').textContent`);
}

/** Leaves the text without saving: the first press asks once more, the second confirms. */
async function leaveWithoutSaving(session) {
  await click(session, '[data-testid="refused-save-leave"]');
  await click(session, '[data-testid="refused-save-confirm-leave"]');
}

/** Runs `trigger`, answers the native Save As dialog it opens with `path`, and waits until it has gone. */
async function saveAsThroughDialog(trigger, path) {
  const before = visibleWindows();
  await trigger();
  const dialog = await waitFor(() => visibleWindows().find((id) => !before.includes(id)), { timeout: 15000, message: 'the Save As dialog' });
  xdotool('windowactivate', String(dialog));
  await waitFor(() => Number(xdotool('getactivewindow')) === dialog, { message: 'the Save As dialog to take the focus' });
  xdotool('key', 'ctrl+a');
  xdotool('type', '--delay', '5', path);
  await sleep(400); // the name field's completion settles
  xdotool('key', 'Return');
  await waitFor(() => !visibleWindows().includes(dialog), { message: 'the Save As dialog to close' });
}

const windowGone = (session) =>
  waitFor(() => session.executeScript('return 1;').then(() => false, () => true), { timeout: 15000, interval: 50, message: 'the window to close' });

/** Types at the end of the text, wherever the cursor was. */
async function typeAtEnd(session, text) {
  await click(session, '[data-testid="editor"] .cm-content');
  await pressKeys(session, [CONTROL, END]);
  await typeLines(session, [text]);
}

const editorShows = (session, expected) =>
  waitFor(async () => (await editorText(session)) === expected, { timeout: 10000, message: `the editor to show ${JSON.stringify(expected)}` });

const untitledShows = (session) =>
  waitForPage(session, `document.querySelector('[data-testid="title-file-name"]')?.textContent.includes('New Jotta')`, 'a new jotta');

/** Runs `body` in the program started in a fresh home prepared by `prepare`. */
async function inFreshHome(prepare, body, args = () => []) {
  const home = makeHome();
  try {
    const prepared = prepare(home);
    let failure;
    await withProgram({ home, args: args(home, prepared) }, async (session) => {
      await waitForEditor(session);
      try {
        await body(session, home, prepared);
      } catch (error) {
        failure = error;
      }
    });
    if (failure) throw failure;
  } finally {
    home.remove();
  }
}

const stopWindowManager = await startWindowManager();
let failed = 1;
try {
  failed = await runChecks([
    ['a save that can never succeed: every refused switch and close says why, and leaving needs a confirmation', () =>
      inFreshHome(
        (home) => invokeTool(home, 'set_app_setting', { key: 'default_encoding', value: 'windows-1252' }),
        async (session, home) => {
          await typeLines(session, ['Łódź notes']);
          for (let attempt = 0; attempt < 2; attempt += 1) {
            await pressKeys(session, [CONTROL, 'n']);
            assert.match(await refusalReason(session), /cannot be represented in Windows-1252/);
            await click(session, '[data-testid="refused-save-cancel"]');
            await waitForTestId(session, 'refused-save-dialog', false);
            assert.equal(await editorText(session), 'Łódź notes');
          }
          await pressKeys(session, [CONTROL, 'n']);
          await refusalReason(session);
          await click(session, '[data-testid="refused-save-leave"]');
          await click(session, '[data-testid="refused-save-back"]');
          assert.equal(await editorText(session), 'Łódź notes', 'Back keeps the text');
          await leaveWithoutSaving(session);
          await untitledShows(session);
          await editorShows(session, '');

          await typeLines(session, ['Łódź again']);
          await click(session, '[data-testid="window-close"]');
          assert.match(await refusalReason(session), /cannot be represented in Windows-1252/);
          await leaveWithoutSaving(session);
          await windowGone(session);
          assert.deepEqual(jottaNames(home), []);
        }
      )],

    ['a jotta deleted on disk while open is written again by the switch and by the close', () =>
      inFreshHome(
        () => {},
        async (session, home) => {
          await typeLines(session, ['first note']);
          const first = join(notesFolder(home), (await waitForJotta(home, () => true)).name);
          rmSync(first);
          await typeLines(session, [' and more']);
          await pressKeys(session, [CONTROL, 'n']);
          await untitledShows(session);
          keptInAJotta(home, 'first note and more');

          await typeLines(session, ['second note']);
          const second = join(notesFolder(home), (await waitForJotta(home, (file) => file.bytes.toString().startsWith('second'))).name);
          rmSync(second);
          await typeLines(session, [', kept at close']);
          await click(session, '[data-testid="window-close"]');
          await windowGone(session);
          keptInAJotta(home, 'second note, kept at close');
        }
      )],

    ['a local file deleted on disk while open: Save asks and writes it again, Save As opens its dialog', () =>
      inFreshHome(
        (home) => {
          const file = join(home.home, 'local.txt');
          writeFileSync(file, 'local');
          return { file, elsewhere: join(home.home, 'elsewhere.txt') };
        },
        async (session, home, { file, elsewhere }) => {
          await editorShows(session, 'local');
          rmSync(file);
          await typeAtEnd(session, ' edited');
          await pressKeys(session, [CONTROL, 's']);
          await waitForPage(session, `[...document.querySelectorAll('[data-sonner-toast]')].some((n) => n.textContent.includes('deleted or moved by another program'))`, 'the question about the deleted file');
          assert.equal(existsSync(file), false, 'nothing is written before the user answers');
          await session.evaluate(`[...document.querySelectorAll('[data-sonner-toast] button')].find((b) => b.textContent.trim() === 'Save again').click()`);
          await waitFor(() => textOf(file) === 'local edited', { message: 'the file written again' });

          rmSync(file);
          await typeAtEnd(session, ' twice');
          await saveAsThroughDialog(() => pressKeys(session, [CONTROL, SHIFT, 's']), elsewhere);
          await waitFor(() => textOf(elsewhere) === 'local edited twice', { message: 'the text saved elsewhere' });
        },
        (home, { file }) => [file]
      )],

    ['a notes folder that is a symbolic link: the close names the folder, and Save As keeps the text elsewhere', () =>
      inFreshHome(
        (home) => {
          mkdirSync(join(home.home, 'Synced'));
          symlinkSync(join(home.home, 'Synced'), notesFolder(home));
          return join(home.home, 'kept.md');
        },
        async (session, home, kept) => {
          await typeLines(session, ['kept through Save As']);
          await click(session, '[data-testid="window-close"]');
          const reason = await refusalReason(session);
          assert.ok(reason.includes(notesFolder(home)) && reason.includes('symbolic link'), reason);
          await saveAsThroughDialog(() => click(session, '[data-testid="refused-save-save-as"]'), kept);
          await windowGone(session);
          assert.equal(textOf(kept), 'kept through Save As');
          assert.deepEqual(readdirSync(join(home.home, 'Synced')), []);
        }
      )],

    ['the notes folder changed while a jotta is open: the switch says why, and Save As keeps the text', () =>
      inFreshHome(
        () => {},
        async (session, home) => {
          await typeLines(session, ['before the change']);
          await waitForJotta(home, () => true);
          const other = join(home.home, 'Other');
          mkdirSync(other);
          const database = execFileSync('find', [home.env.XDG_DATA_HOME, '-name', 'vornalith.sqlite3']).toString().trim();
          execFileSync('sqlite3', [database, `INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES ('notes_root', '${other}', 0)`]);
          await typeLines(session, [', after it']);
          await pressKeys(session, [CONTROL, 'n']);
          assert.ok((await refusalReason(session)).length > 0);
          const moved = join(home.home, 'moved.md');
          await saveAsThroughDialog(() => click(session, '[data-testid="refused-save-save-as"]'), moved);
          await untitledShows(session);
          assert.equal(textOf(moved), 'before the change, after it');
        }
      )]
  ]);
} finally {
  stopWindowManager();
}
process.exit(failed === 0 ? 0 : 1);
