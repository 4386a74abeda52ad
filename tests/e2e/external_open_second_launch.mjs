// A second launch from another working directory with a relative file name: it hands its file to
// the running program and exits; the running window comes back to the front and opens the file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readlinkSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, withProgram } from './lib/webdriver.mjs';
import { startWindowManager, waitFor, waitForShell } from './shell_support/support.mjs';
import { secondLaunch, waitForOpenedDocument } from './external_open_support/intake.mjs';

const binary = process.env.VORNALITH_BIN;
const home = makeHome();
const elsewhere = join(home.home, 'elsewhere');
mkdirSync(join(elsewhere, 'notes'), { recursive: true });
writeFileSync(join(elsewhere, 'notes', 'relative.md'), '# From a second launch\n');
const expected = realpathSync(join(elsewhere, 'notes', 'relative.md'));

// The program's top-level windows (ids as numbers) with their ICCCM state, "Normal" or "Iconic".
function programWindows() {
  const tree = execFileSync('xwininfo', ['-root', '-tree']).toString();
  return [...tree.matchAll(/^\s+(0x[0-9a-f]+) "Vornalith"/gm)].map(([, id]) => ({
    id: Number(id),
    state: execFileSync('xprop', ['-id', id, 'WM_STATE']).toString().match(/window state: (\w+)/)?.[1]
  }));
}

function activeWindow() {
  try {
    return Number(execFileSync('xdotool', ['getactivewindow'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString());
  } catch {
    return 0; // no active window
  }
}

function runningPrograms() {
  const target = realpathSync(binary);
  return readdirSync('/proc').filter((pid) => {
    try {
      return /^\d+$/.test(pid) && readlinkSync(`/proc/${pid}/exe`) === target;
    } catch {
      return false;
    }
  });
}

const stopWindowManager = await startWindowManager();
let failed = 1;
try {
  failed = await withProgram({ home }, async (session) => {
    await waitForShell(session);
    const [main] = programWindows();
    const before = runningPrograms();
    assert.equal(before.length, 1, `programs before: ${before}`);

    return runChecks([
      ['the second launch hands over its file and exits', async () => {
        // Through the window manager: a WebDriver click that minimizes can wait forever for a frame.
        execFileSync('xdotool', ['windowminimize', String(main.id)]);
        await waitFor(() => programWindows()[0]?.state === 'Iconic', { message: 'the window to be minimized' });
        assert.deepEqual(await secondLaunch(home, ['notes/relative.md'], elsewhere), { code: 0, signal: null });
      }],

      ['the running window comes back to the front', async () => {
        await waitFor(() => programWindows()[0]?.state === 'Normal' && activeWindow() === main.id, {
          message: `the main window to be shown and active (windows ${JSON.stringify(programWindows())}, active ${activeWindow()})`
        });
      }],

      ['the file, named relative to the second launch, opens in the running window', async () => {
        await waitForOpenedDocument(session, expected);
        const text = await session.evaluate(`document.querySelector('[data-testid="editor"] .cm-content')?.textContent`);
        assert.equal(text, '# From a second launch');
      }],

      ['no second window or process remains', async () => {
        assert.deepEqual(programWindows().map((window) => window.id), [main.id]);
        assert.deepEqual(runningPrograms(), before);
      }]
    ]);
  });
} finally {
  stopWindowManager();
  home.remove();
}
process.exit(failed === 0 ? 0 : 1);
