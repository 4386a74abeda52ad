// The window "main": its default and minimum size, closing through the page, and the size and
// position that come back on the next start.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { decodePng } from './lib/png.mjs';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';

const binary = process.env.VORNALITH_TEST_APP;
const home = makeHome();
const stateFile = join(home.env.XDG_CONFIG_HOME, 'app.vornalith.Vornalith', '.window-state.json');

let failed = 0;
try {
  failed += await withProgram({ binary, home }, (page) =>
    runChecks([
      ['a first start opens the window at 800 x 600, shown once the page is ready', async () => {
        const rect = await page.getWindowRect();
        assert.deepEqual([rect.width, rect.height], [800, 600]);
        assert.equal(await page.executeScript(`return document.visibilityState;`), 'visible');
      }],
      ['where the page paints nothing, the window shows its background #1B1E26', async () => {
        // The test page has no background of its own: its empty area shows what stands before the first paint.
        const shot = decodePng(await page.screenshot());
        assert.equal(shot.colour(Math.floor(shot.width / 2), shot.height - 20), '#1B1E26');
      }],
      ['a second launch hands its arguments and working directory to the running program', async () => {
        writeFileSync(join(home.home, 'handed-over.txt'), 'from a second launch\n');
        // A relative path: the running program must resolve it against the second launch's folder.
        execFileSync(binary, ['handed-over.txt'], { cwd: home.home, env: { ...process.env, ...home.env }, timeout: 20000 });
        const request = await waitFor(
          () => page.evaluate(`window.testBridge.invoke('take_external_open_request')`),
          { message: 'the handed-over file' }
        );
        assert.equal(request.document.displayPath, join(home.home, 'handed-over.txt'));
        assert.equal(request.acceptedCount, 1);
      }],
      ['the window cannot be made smaller than 400 x 300', async () => {
        const rect = await page.setWindowRect({ width: 200, height: 100 });
        assert.deepEqual([rect.width, rect.height], [400, 300]);
        const shown = await page.getWindowRect();
        assert.deepEqual([shown.width, shown.height], [400, 300]);
      }],
      ['closing through the page ends the program and keeps the geometry', async () => {
        await page.setWindowRect({ x: 60, y: 40, width: 900, height: 700 });
        await waitFor(async () => {
          const { x, y, width, height } = await page.getWindowRect();
          return [x, y, width, height].join() === '60,40,900,700';
        }, { message: 'the window at 60, 40 and 900 x 700' });
        // Asked after the script has answered: a program that ends first leaves the answer unparsed.
        await page.executeScript(`setTimeout(() => window.webkit.messageHandlers.vornalith.postMessage(
          { cmd: 'plugin:window|close', args: '{}' }), 0);`);
        // The session loses its browser once the process is gone.
        await waitFor(async () => page.getUrl().then(() => false, () => true), { message: 'the program to end' });
        assert.ok(existsSync(stateFile));
        const saved = JSON.parse(readFileSync(stateFile, 'utf8')).main;
        assert.deepEqual([saved.x, saved.y, saved.width, saved.height], [60, 40, 900, 700]);
      }],
    ])
  );
  failed += await withProgram({ binary, home }, (page) =>
    runChecks([
      ['the next start restores size and position', async () => {
        // The window is shown once its page has loaded.
        await waitFor(() => execFileSync('xwininfo', ['-root', '-tree']).toString().includes('"Vornalith"'),
                      { message: 'the window to be mapped' });
        const rect = await page.getWindowRect();
        assert.deepEqual([rect.x, rect.y, rect.width, rect.height], [60, 40, 900, 700]);
      }],
    ])
  );
} finally {
  home.remove();
}
process.exit(failed ? 1 : 0);
