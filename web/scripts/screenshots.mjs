// Takes the README's screenshots of the real program in dark and light mode at 1280 x 800:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node web/scripts/screenshots.mjs [program]
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeHome, sleep, withProgram } from '../../tests/e2e/lib/webdriver.mjs';
import { click, invokeTool, waitForPage, waitForShell } from '../../tests/e2e/shell_support/support.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
process.env.VORNALITH_BIN = resolve(process.argv[2] ?? join(root, 'build/src/platform/vornalith'));
const out = join(root, 'docs/screenshots');
mkdirSync(out, { recursive: true });

const sample = [
  'import json',
  '',
  'RELEASE = {"name": "vornalith", "version": "0.4.0"}',
  '',
  '',
  'def bump(version: str) -> str:',
  '    major, minor, patch = map(int, version.split("."))',
  '    return f"{major}.{minor}.{patch + 1}"',
  '',
  '',
  'print(json.dumps({**RELEASE, "next": bump(RELEASE["version"])}, indent=2))',
  ''
].join('\n');

// Each theme starts fresh, as a user who chose it would see the window.
for (const theme of ['dark', 'light']) {
  const home = makeHome();
  invokeTool(home, 'set_app_setting', { key: 'theme', value: theme });
  invokeTool(home, 'set_app_setting', { key: 'sidebar_open', value: 'true' });
  await withProgram({ home }, async (session) => {
    await waitForShell(session);
    await session.setWindowRect({ x: 0, y: 0, width: 1280, height: 800 });
    await waitForPage(session, `window.innerWidth === 1280 && window.innerHeight === 800`, 'a 1280 x 800 window');
    const editor = await session.evaluate(`document.querySelector('.cm-content') !== null`);
    if (editor) {
      // Inserted as one paste-like edit, so the editor's auto-indent leaves the sample as written.
      await click(session, '.cm-content');
      await session.evaluate(`document.execCommand('insertText', false, ${JSON.stringify(sample)})`);
    }
    await session.command('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', actions: [{ type: 'pointerMove', origin: 'viewport', x: 900, y: 600 }] }]
    });
    await sleep(2500);
    writeFileSync(join(out, `shell-${theme}.png`), await session.screenshot());
  });
  home.remove();
}
console.log(`screenshots written to ${out}`);
