// Files dropped on the window from another program: the native side takes them (the page does not
// navigate to the file), skips what cannot be opened and the page opens the dropped file.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, realpathSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeHome, runChecks, withProgram } from './lib/webdriver.mjs';
import { sleep, startWindowManager, waitFor, waitForShell } from './shell_support/support.mjs';
import { recentPaths, waitForOpenedDocument, waitForToast } from './external_open_support/intake.mjs';

const home = makeHome();
const folder = join(home.home, 'to-drop');
mkdirSync(join(folder, 'a-directory'), { recursive: true });
const file = join(folder, 'dropped.md');
writeFileSync(file, '# Dropped\n');

// A small GTK program that drags the files named on its command line.
const dragSource = join(home.home, 'drag-source');
const gtk = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0']).toString().trim().split(/\s+/);
execFileSync('cc', ['-o', dragSource, join(dirname(fileURLToPath(import.meta.url)), 'external_open_support/drag_source.c'), ...gtk]);

const xdotool = (...args) => execFileSync('xdotool', args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();

/** Drags `paths` from the drag source's window to the point (x, y) of the screen. */
async function dropFiles(paths, x, y) {
  const source = spawn(dragSource, paths, { stdio: ['ignore', 'ignore', 'inherit'] });
  const ended = new Promise((resolve) => source.on('exit', resolve));
  try {
    const id = await waitFor(() => {
      try {
        return xdotool('search', '--onlyvisible', '--name', '^drag-source$');
      } catch {
        return undefined;
      }
    }, { message: 'the drag source window' });
    const geometry = xdotool('getwindowgeometry', '--shell', id);
    const at = (key) => Number(geometry.match(new RegExp(`^${key}=(\\d+)`, 'm'))[1]);
    const [fromX, fromY] = [at('X') + at('WIDTH') / 2, at('Y') + at('HEIGHT') / 2].map(Math.round);
    xdotool('mousemove', String(fromX), String(fromY));
    xdotool('mousedown', '1');
    // Past the drag threshold in small steps, as a hand would move.
    for (let step = 1; step <= 20; step += 1) {
      xdotool('mousemove', String(Math.round(fromX + ((x - fromX) * step) / 20)), String(Math.round(fromY + ((y - fromY) * step) / 20)));
      await sleep(30);
    }
    await sleep(300);
    xdotool('mouseup', '1');
    // The drag source quits when its drag has ended.
    await Promise.race([ended, sleep(10000).then(() => Promise.reject(new Error('the drag did not end')))]);
  } finally {
    source.kill();
  }
}

const stopWindowManager = await startWindowManager();
let failed = 1;
try {
  failed = await withProgram({ home }, async (session) => {
    await waitForShell(session);
    await session.setWindowRect({ x: 300, y: 200, width: 800, height: 600 });
    const url = await session.getUrl();
    const rect = await session.getWindowRect();

    return runChecks([
      ['a dropped file opens and the directory dropped with it is counted as skipped', async () => {
        await dropFiles([join(folder, 'a-directory'), file], rect.x + rect.width / 2, rect.y + rect.height / 2);
        await waitForOpenedDocument(session, realpathSync(file));
        const toasts = await waitForToast(session, (text) => text.includes('could not be opened'), 'the skipped-file warning');
        assert.deepEqual(toasts, ['1 file could not be opened because it was invalid, unavailable, or too large.']);
        assert.ok((await recentPaths(session)).includes(realpathSync(file)));
      }],

      ['the page stays where it was', async () => {
        assert.equal(await session.getUrl(), url);
        const text = await session.evaluate(`document.querySelector('[data-testid="editor"] .cm-content')?.textContent`);
        assert.equal(text, '# Dropped');
      }]
    ]);
  });
} finally {
  stopWindowManager();
  home.remove();
}
process.exit(failed === 0 ? 0 : 1);
