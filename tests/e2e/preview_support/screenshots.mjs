// Takes the preview's screenshots for docs/screenshots: a note with headings, a table, a task list,
// code and an image beside the editor, and a note of task lists at 800x600 and 1280x800, in the dark
// and the light theme. Run by hand under a display:
//   VORNALITH_BIN=build/src/platform/vornalith xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node tests/e2e/preview_support/screenshots.mjs
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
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
const tasks = join(folder, 'tasks.md');
writeFileSync(
  tasks,
  `# Tasks

## This week

- [x] Write the release notes
- [ ] Review the table view
- [ ] Answer the mail about fonts
  - [x] Commit Mono
  - [ ] Source Sans 3

## Later

1. [ ] Plan the next release
2. [x] Clean the notes folder

- [ ] A loose item

  with a second paragraph
`
);

/** Each theme at each window size, from the display: WebDriver's snapshot leaves the preview's scrolling layer out. */
async function shootThemes(session, sizes, name) {
  for (const [width, height] of sizes) {
    await session.setWindowRect({ x: 0, y: 0, width, height });
    for (const dark of [true, false]) {
      const isDark = () => session.evaluate(`document.documentElement.classList.contains('dark')`);
      if ((await isDark()) !== dark) await click(session, '[data-testid="theme-toggle"]');
      await waitFor(async () => (await isDark()) === dark, { message: 'the theme to switch' });
      await session.evaluate(`document.activeElement?.blur(), true`);
      await sleep(500);
      execFileSync('import', ['-window', 'root', '-crop', `${width}x${height}+0+0`, '+repage', join(out, name(dark, width))]);
    }
  }
}

await withProgram({ home, args: [path] }, async (session) => {
  await waitForEditor(session);
  await waitForPreview(session);
  await waitFor(() => session.evaluate(`document.querySelector('[data-testid="markdown-preview"] img')?.naturalWidth > 0`), {
    message: 'the image to load'
  });
  await shootThemes(session, [[1280, 860]], (dark) => `preview-${dark ? 'dark' : 'light'}.png`);
});
await withProgram({ home, args: [tasks] }, async (session) => {
  await waitForEditor(session);
  await waitForPreview(session);
  await shootThemes(session, [[800, 600], [1280, 800]], (dark, width) => `preview-tasks-${dark ? 'dark' : 'light'}-${width}.png`);
});
home.remove();
console.log(`screenshots written to ${out}`);
