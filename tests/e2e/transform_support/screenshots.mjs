// Takes the palette's screenshots for docs/screenshots: a JSON selection in a plain-text note, so the
// JSON actions are suggested first, in the dark and the light theme. Run by hand under a display:
//   VORNALITH_BIN=build/src/platform/vornalith xvfb-run -a -s "-screen 0 1280x1024x24" \
//     dbus-run-session -- node tests/e2e/transform_support/screenshots.mjs
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { sleep, waitFor, withProgram } from '../lib/webdriver.mjs';
import { CONTROL, click, findElement, pressKeys, typeInto } from '../shell_support/support.mjs';
import { typeLines, waitForEditor, waitForTestId } from '../editor_support/editor.mjs';

const out = resolve(new URL('../../../docs/screenshots', import.meta.url).pathname);

await withProgram({}, async (session) => {
  await waitForEditor(session);
  await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
  await typeLines(session, ['{"name": "vornalith", "channels": ["stable", "beta"], "downloads": 1520}']);
  await pressKeys(session, [CONTROL, 'a']);
  // The pointer off the list, so no row shows its hover colour.
  await session.command('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', origin: 'viewport', x: 5, y: 590 }] }]
  });
  await session.command('DELETE', '/actions');
  for (const dark of [true, false]) {
    const isDark = () => session.evaluate(`document.documentElement.classList.contains('dark')`);
    if ((await isDark()) !== dark) await click(session, '[data-testid="theme-toggle"]');
    await waitFor(async () => (await isDark()) === dark, { message: 'the theme to switch' });
    await pressKeys(session, [CONTROL, 'k']);
    await waitForTestId(session, 'transformations-palette');
    await waitFor(
      () => session.evaluate(`document.querySelector('[data-testid="transformation-item-json.format"]') !== null`),
      { message: 'the JSON suggestions' }
    );
    await sleep(700);  // the language answer and the dialog's opening animation
    writeFileSync(join(out, `transformations-palette-${dark ? 'dark' : 'light'}.png`), await session.screenshot());
    await typeInto(session, '[data-testid="transformations-search"]', 'sha');
    await sleep(300);
    writeFileSync(join(out, `transformations-search-${dark ? 'dark' : 'light'}.png`), await session.screenshot());
    await pressKeys(session, ['\uE00C']);
    await waitForTestId(session, 'transformations-palette', false);
  }
});
console.log(`screenshots written to ${out}`);
