// Takes the screenshots of the narrowest window (400x300) for docs/screenshots: a Markdown file with
// a long name, all of it selected, in the dark and the light theme. Run by hand under a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node tests/e2e/shell_support/screenshots.mjs
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { setTheme, waitForEditor } from '../editor_support/editor.mjs';
import { makeHome, withProgram } from '../lib/webdriver.mjs';
import { CONTROL, findElement, pressKeys, waitForPage } from './support.mjs';

const out = resolve(new URL('../../../docs/screenshots', import.meta.url).pathname);
const name = 'quarterly-migration-plan-for-the-storage-team.md';

const home = makeHome();
const file = join(home.home, name);
writeFileSync(file, '# Migration plan\n\n1. freeze writes\n2. run the migration\n3. verify the counts\n');
try {
  await withProgram({ home, args: [file] }, async (session) => {
    await session.setWindowRect({ width: 400, height: 300 });
    await waitForEditor(session);
    await waitForPage(session, `document.querySelector('[data-testid="title-file-name"]').textContent.includes('quarterly')`, 'the file to open', 20000);
    await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
    await pressKeys(session, [CONTROL, 'a']);
    await waitForPage(session, `document.querySelector('[data-testid="status-selection"]') !== null`, 'the selection');
    for (const dark of [true, false]) {
      await setTheme(session, dark);
      await session.nextFrames();
      writeFileSync(join(out, `narrow-${dark ? 'dark' : 'light'}.png`), await session.screenshot());
    }
  });
} finally {
  home.remove();
}
