// The native open, Save As and notes-folder dialogs on the real program, answered with the keyboard
// through the window manager. Set VORNALITH_SCREENSHOTS to a folder to keep the open dialog's picture
// there (docs/screenshots/open-dialog.png comes from this test).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, runChecks, withProgram } from './lib/webdriver.mjs';
import { sleep, startWindowManager, visibleWindows, waitFor, waitForShell, xdotool } from './shell_support/support.mjs';
import { invoke } from './external_open_support/intake.mjs';

const home = makeHome();
const screenshots = process.env.VORNALITH_SCREENSHOTS ? resolve(process.env.VORNALITH_SCREENSHOTS) : home.home;
const documents = join(home.home, 'Documents');
for (const name of ['deploy.sh', 'notes.txt', 'queries.sql', 'todo.md']) writeFileSync(join(documents, name), `${name}\n`);
// The open dialog starts in the working directory (the program inherits it through the driver)
// rather than in an empty list of recent files.
mkdirSync(join(home.env.XDG_CONFIG_HOME, 'glib-2.0/settings'), { recursive: true });
writeFileSync(join(home.env.XDG_CONFIG_HOME, 'glib-2.0/settings/keyfile'), "[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\n");
home.env.GSETTINGS_BACKEND = 'keyfile';
process.chdir(documents);

const windowProperty = (id, name) => execFileSync('xprop', ['-id', String(id), name]).toString().trim();

/**
 * Invokes a dialog command, waits for its dialog, lets `act(dialog)` answer it, and answers the
 * command's result once the dialog has gone.
 */
async function throughDialog(session, cmd, args, act) {
  const before = visibleWindows();
  await session.executeScript(
    `window.__dialogReply = undefined;
     window.webkit.messageHandlers.vornalith.postMessage({ cmd: arguments[0], args: arguments[1] })
       .then((reply) => { window.__dialogReply = reply; });`,
    [cmd, JSON.stringify(args)]
  );
  const reply = () => session.executeScript('return window.__dialogReply;');
  const dialog = await waitFor(
    async () => {
      const early = await reply();
      if (early) throw new Error(`${cmd} answered without a dialog: ${early[1]}`);
      return visibleWindows().find((id) => !before.includes(id));
    },
    { message: `the ${cmd} dialog` }
  );
  try {
    xdotool('windowactivate', String(dialog));
    await waitFor(() => Number(xdotool('getactivewindow')) === dialog, { message: `the ${cmd} dialog to take the focus` });
    await act(dialog);
  } catch (error) {
    // A dialog left open would keep the program from ending.
    try {
      xdotool('windowactivate', '--sync', String(dialog));
      xdotool('key', 'Escape');
    } catch {
      // the dialog has gone already
    }
    throw error;
  }
  const [ok, body] = await waitFor(reply, { message: `the answer of ${cmd}` });
  await waitFor(() => !visibleWindows().includes(dialog), { message: `the ${cmd} dialog to close` });
  assert.ok(ok, `${cmd} failed: ${body}`);
  return JSON.parse(body);
}

/** Width and height from a PNG's header. */
function pngSize(file) {
  const bytes = readFileSync(file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

const stopWindowManager = await startWindowManager();
let failed = 1;
try {
  failed = await withProgram({ home }, async (session) => {
    await waitForShell(session);
    // Large enough to show around the dialog in the screenshot.
    await session.setWindowRect({ x: 40, y: 40, width: 1200, height: 940 });
    const [main] = visibleWindows();

    return runChecks([
      ['the open dialog is modal to the window; Escape answers null', async () => {
        const answer = await throughDialog(session, 'pick_document', {}, async (dialog) => {
          assert.match(windowProperty(dialog, 'WM_TRANSIENT_FOR'), new RegExp(`window id # 0x${main.toString(16)}$`));
          assert.match(windowProperty(dialog, '_NET_WM_STATE'), /_NET_WM_STATE_MODAL/);
          // Only for the picture: the dialog lists its folder a moment after it is shown.
          await sleep(700);
          const shot = join(screenshots, 'open-dialog.png');
          execFileSync('import', ['-window', 'root', shot]);
          assert.deepEqual(pngSize(shot), [1280, 1024]);
          xdotool('key', 'Escape');
        });
        assert.equal(answer, null);
      }],

      ['a file chosen in the open dialog is answered as a local, writable document', async () => {
        const chosen = join(documents, 'todo.md');
        const answer = await throughDialog(session, 'pick_document', {}, async () => {
          xdotool('key', 'ctrl+l');
          xdotool('type', '--delay', '5', chosen);
          xdotool('key', 'Return');
        });
        assert.deepEqual(
          { displayPath: answer.displayPath, fileName: answer.fileName, source: answer.source, writable: answer.writable, generation: answer.generation },
          { displayPath: realpathSync(chosen), fileName: 'todo.md', source: 'local', writable: true, generation: 1 }
        );
      }],

      ['Save As proposes the cleaned name in the notes folder and grants the new path without creating it', async () => {
        const answer = await throughDialog(session, 'pick_save_document', { suggestedName: '  my:report?.txt ' }, async (dialog) => {
          assert.match(windowProperty(dialog, 'WM_NAME'), /"Save As"$/);
          xdotool('key', 'Return');
        });
        const target = join(realpathSync(join(documents, 'Vornalith')), 'my-report.txt');
        assert.deepEqual(
          { displayPath: answer.displayPath, source: answer.source, writable: answer.writable },
          { displayPath: target, source: 'jottas', writable: true }
        );
        assert.equal(existsSync(target), false);
      }],

      ['cancelling the notes-folder dialog answers null and keeps the setting', async () => {
        const before = await invoke(session, 'get_app_setting', { key: 'notes_root' });
        const answer = await throughDialog(session, 'pick_notes_root', {}, async (dialog) => {
          assert.match(windowProperty(dialog, 'WM_NAME'), /"Choose Vornalith notes folder"$/);
          xdotool('key', 'Escape');
        });
        assert.equal(answer, null);
        assert.deepEqual(await invoke(session, 'get_app_setting', { key: 'notes_root' }), before);
      }]
    ]);
  });
} finally {
  stopWindowManager();
  home.remove();
}
process.exit(failed === 0 ? 0 : 1);
