// Takes the preview's screenshots for docs/screenshots: a note with headings, a table, a task list,
// code and an image beside the editor, in the dark and the light theme. Run by hand under a display:
//   VORNALITH_BIN=build/src/platform/vornalith xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node tests/e2e/preview_support/screenshots.mjs
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, sleep, waitFor, withProgram } from '../lib/webdriver.mjs';
import { click } from '../shell_support/support.mjs';
import { waitForEditor } from '../editor_support/editor.mjs';
import { waitForPreview, writeSampleNote } from './preview.mjs';

const out = resolve(new URL('../../../docs/screenshots', import.meta.url).pathname);
const home = makeHome();
const folder = join(home.home, 'notes');
mkdirSync(folder);
const { path } = writeSampleNote(folder);

await withProgram({ home, args: [path] }, async (session) => {
  await session.setWindowRect({ x: 0, y: 0, width: 1280, height: 860 });
  await waitForEditor(session);
  await waitForPreview(session);
  await waitFor(() => session.evaluate(`document.querySelector('[data-testid="markdown-preview"] img')?.naturalWidth > 0`), {
    message: 'the image to load'
  });
  for (const dark of [true, false]) {
    const isDark = () => session.evaluate(`document.documentElement.classList.contains('dark')`);
    if ((await isDark()) !== dark) await click(session, '[data-testid="theme-toggle"]');
    await waitFor(async () => (await isDark()) === dark, { message: 'the theme to switch' });
    await session.evaluate(`document.activeElement?.blur(), true`);
    await sleep(500);
    // From the display: WebDriver's snapshot leaves the preview's scrolling layer out.
    execFileSync('import', ['-window', 'root', '-crop', '1280x860+0+0', '+repage', join(out, `preview-${dark ? 'dark' : 'light'}.png`)]);
  }
});
home.remove();
console.log(`screenshots written to ${out}`);
