// Takes the sidebar's and the find panel's screenshots for docs/screenshots, each in the dark and
// the light theme. Run by hand under a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node tests/e2e/sidebar_support/screenshots.mjs
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, sleep, waitFor, withProgram } from '../lib/webdriver.mjs';
import { CONTROL, click, findElement, invokeTool, pressKeys, typeInto } from '../shell_support/support.mjs';
import { waitForEditor, waitForTestId } from '../editor_support/editor.mjs';
import { cards, openSidebar, writeNotes } from './sidebar.mjs';

const out = resolve(new URL('../../../docs/screenshots', import.meta.url).pathname);

const home = makeHome();
const folder = writeNotes(home, {
  'deploy-checklist.md': '# Deploy checklist\n\n- [ ] tag the release\n- [ ] run the migration on staging\n- [ ] check the migration logs\n',
  'postgres-notes.md': '# Postgres notes\n\nVACUUM after a large migration.\nThe migration table keeps the schema version.\nmigration lock: pg_advisory_lock(42)\n',
  'standup.txt': 'Mon: review migration PR\nTue: pairing on the importer\n',
  'retry.py': 'def retry(fn, attempts=3):\n    """Runs a migration step again on failure."""\n    for attempt in range(attempts):\n        try:\n            return fn()\n        except TimeoutError:\n            continue\n',
  'ideas.md': '# Ideas\n\n- dark mode for the docs site\n- keyboard-only navigation\n',
  'release-log.txt': Array.from({ length: 40 }, (_, i) =>
    i % 4 === 1 ? `12:${String(i).padStart(2, '0')} migration ${i} applied to staging in ${40 + i} ms` : `12:${String(i).padStart(2, '0')} worker ${i % 3} heartbeat ok`
  ).join('\n')
});
invokeTool(home, 'set_app_setting', { key: 'sidebar_width', value: '27' });

async function setTheme(session, dark) {
  const isDark = () => session.evaluate(`document.documentElement.classList.contains('dark')`);
  if ((await isDark()) !== dark) await click(session, '[data-testid="theme-toggle"]');
  await waitFor(async () => (await isDark()) === dark, { message: 'the theme to switch' });
  await sleep(400);
}

const frame = (session) => session.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))');

await withProgram({ home }, async (session) => {
  await session.setWindowRect({ width: 1280, height: 760 });
  await waitForEditor(session);
  await openSidebar(session);
  await waitFor(async () => (await cards(session)).length >= 6, { timeout: 15000, message: 'the notes' });
  await typeInto(session, '[data-testid="sidebar-search-input"]', 'migration');
  await waitFor(async () => (await cards(session)).filter((card) => card.lines.length > 0).length >= 3, { message: 'search results' });
  await session.evaluate(`[...document.querySelectorAll('[data-testid="sidebar-matched-line"]')].find((b) => b.textContent.includes('schema')).click()`);
  await waitFor(() => session.evaluate(`document.querySelector('.cm-activeLine')?.textContent.includes('schema')`), { timeout: 15000, message: 'the note to open' });
  for (const dark of [true, false]) {
    await setTheme(session, dark);
    await frame(session);
    writeFileSync(join(out, `sidebar-search-${dark ? 'dark' : 'light'}.png`), await session.screenshot());
  }
  await session.evaluate(`[...document.querySelectorAll('[data-testid="sidebar-matched-line"]')].find((b) => b.textContent.includes('applied')).click()`);
  await waitFor(() => session.evaluate(`document.querySelector('[data-testid="title-file-name"]')?.textContent.includes('release-log')`), { timeout: 15000, message: 'the log to open' });
  await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
  await pressKeys(session, [CONTROL, 'h']);
  await waitForTestId(session, 'find-replace-panel');
  await typeInto(session, '[data-testid="find-input"]', 'migration');
  await typeInto(session, '[data-testid="replace-input"]', 'schema change');
  await waitFor(() => session.evaluate(`/\\d\\/\\d/.test(document.querySelector('[data-testid="find-match-count"]').textContent)`), { message: 'the count' });
  await typeInto(session, '[data-testid="find-input"]', '\uE007');
  for (const dark of [true, false]) {
    await setTheme(session, dark);
    await frame(session);
    writeFileSync(join(out, `find-replace-${dark ? 'dark' : 'light'}.png`), await session.screenshot());
  }
});
home.remove();
console.log(`screenshots written to ${out} (notes in ${folder})`);
