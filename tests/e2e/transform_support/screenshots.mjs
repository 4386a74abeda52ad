// Takes the palette's screenshots for docs/screenshots: a JSON selection in a plain-text note, so the
// JSON actions are suggested first, in the dark and the light theme; and the query "sql" in a JSON
// document, where Format SQL is named and comes first, in 800x600 and 1280x800 windows. Run by hand
// under a display; name sets (suggested, query) to take only those:
//   VORNALITH_BIN=build/src/platform/vornalith xvfb-run -a -s "-screen 0 1280x1024x24" \
//     dbus-run-session -- node tests/e2e/transform_support/screenshots.mjs [set...]
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, sleep, waitFor, withProgram } from '../lib/webdriver.mjs';
import { CONTROL, click, findElement, pressKeys, typeInto } from '../shell_support/support.mjs';
import { editorText, setTheme, typeLines, waitForEditor, waitForTestId } from '../editor_support/editor.mjs';

const out = resolve(new URL('../../../docs/screenshots', import.meta.url).pathname);
const sets = process.argv.slice(2);
const wanted = (set) => sets.length === 0 || sets.includes(set);

// The pointer off the list, so no row shows its hover colour.
async function parkPointer(session, x, y) {
  await session.command('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', origin: 'viewport', x, y }] }]
  });
  await session.command('DELETE', '/actions');
}

// The first screenshot after a resize may show an older frame: take them until two agree.
async function steadyScreenshot(session) {
  let last = await session.screenshot();
  for (let tries = 0; tries < 10; tries += 1) {
    await sleep(300);
    const next = await session.screenshot();
    if (next.equals(last)) return next;
    last = next;
  }
  return last;
}

if (wanted('suggested')) await withProgram({}, async (session) => {
  await waitForEditor(session);
  await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
  await typeLines(session, ['{"name": "vornalith", "channels": ["stable", "beta"], "downloads": 1520}']);
  await pressKeys(session, [CONTROL, 'a']);
  await parkPointer(session, 5, 590);
  for (const dark of [true, false]) {
    await setTheme(session, dark);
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
if (wanted('query')) {
  const home = makeHome();
  const file = join(home.home, 'orders.json');
  writeFileSync(file, JSON.stringify({ orders: [{ id: 1042, customer: 'Ada', total: 129.5, items: ['lamp', 'desk'] }] }, null, 2));
  await withProgram({ home, args: [file] }, async (session) => {
    await waitForEditor(session);
    await waitFor(async () => (await editorText(session)).includes('orders'), { timeout: 20000, message: 'orders.json to open' });
    await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
    for (const [width, height] of [[800, 600], [1280, 800]]) {
      await session.setWindowRect({ width, height });
      await sleep(500); // the window's new size reaches the page
      await parkPointer(session, 5, height - 10);
      for (const dark of [true, false]) {
        await setTheme(session, dark);
        await pressKeys(session, [CONTROL, 'k']);
        await waitForTestId(session, 'transformations-palette');
        await typeInto(session, '[data-testid="transformations-search"]', 'sql');
        await waitFor(
          () => session.evaluate(`document.querySelector('[data-testid="transformation-item-sql.format"]')?.getAttribute('aria-selected') === 'true'`),
          { message: 'Format SQL to be highlighted' }
        );
        await sleep(500); // the dialog's opening animation
        writeFileSync(join(out, `palette-${dark ? 'dark' : 'light'}-${width}.png`), await steadyScreenshot(session));
        await pressKeys(session, ['\uE00C']);
        await waitForTestId(session, 'transformations-palette', false);
      }
    }
  });
  home.remove();
}
console.log(`screenshots written to ${out}`);
