// Takes the sidebar's and the find panel's screenshots for docs/screenshots, each in the dark and
// the light theme; and the sidebar with search results at its default width in 800x600 and
// 1280x800 windows and at its narrowest (15% of the smallest window, 400x300). Run by hand under a
// display, with VORNALITH_BIN set; name sets (search-and-find, sizes) to take only those:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node tests/e2e/sidebar_support/screenshots.mjs [set...]
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, waitFor, withProgram } from '../lib/webdriver.mjs';
import { CONTROL, click, findElement, invokeTool, pressKeys, typeInto } from '../shell_support/support.mjs';
import { setTheme, waitForEditor, waitForTestId } from '../editor_support/editor.mjs';
import { cards, openSidebar, writeNotes } from './sidebar.mjs';

const out = resolve(new URL('../../../docs/screenshots', import.meta.url).pathname);
const sets = process.argv.slice(2);
const wanted = (set) => sets.length === 0 || sets.includes(set);

const notes = {
  'deploy-checklist.md': '# Deploy checklist\n\n- [ ] tag the release\n- [ ] run the migration on staging\n- [ ] check the migration logs\n',
  'postgres-notes.md': '# Postgres notes\n\nVACUUM after a large migration.\nThe migration table keeps the schema version.\nmigration lock: pg_advisory_lock(42)\n',
  'standup.txt': 'Mon: review migration PR\nTue: pairing on the importer\n',
  'retry.py': 'def retry(fn, attempts=3):\n    """Runs a migration step again on failure."""\n    for attempt in range(attempts):\n        try:\n            return fn()\n        except TimeoutError:\n            continue\n',
  'ideas.md': '# Ideas\n\n- dark mode for the docs site\n- keyboard-only navigation\n',
  'release-log.txt': Array.from({ length: 40 }, (_, i) =>
    i % 4 === 1 ? `12:${String(i).padStart(2, '0')} migration ${i} applied to staging in ${40 + i} ms` : `12:${String(i).padStart(2, '0')} worker ${i % 3} heartbeat ok`
  ).join('\n')
};

const frame = (session) => session.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))');

async function searchMigration(session, count, width) {
  await openSidebar(session, width);
  await waitFor(async () => (await cards(session)).length >= count, { timeout: 15000, message: 'the notes' });
  await typeInto(session, '[data-testid="sidebar-search-input"]', 'migration');
  await waitFor(async () => (await cards(session)).filter((card) => card.lines.length > 0).length >= 3, { message: 'search results' });
}

if (wanted('search-and-find')) {
  const home = makeHome();
  writeNotes(home, notes);
  invokeTool(home, 'set_app_setting', { key: 'sidebar_width', value: '27' });
  await withProgram({ home }, (session) => searchAndFind(session));
  home.remove();
}

async function searchAndFind(session) {
  await session.setWindowRect({ width: 1280, height: 760 });
  await waitForEditor(session);
  await searchMigration(session, 6);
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
}

// The sidebar at the width it opens with (20%), and at its narrowest: a local file among the notes
// shows its badge on the unified tab.
async function sizes(layouts) {
  const home = makeHome();
  writeNotes(home, notes);
  const local = join(home.home, 'migration-plan.md');
  writeFileSync(local, '# Migration plan\n\n1. freeze writes\n2. run the migration\n3. verify the row counts\n');
  for (const { width, height, sidebar, name } of layouts) {
    invokeTool(home, 'set_app_setting', { key: 'sidebar_width', value: String(sidebar) });
    await withProgram({ home, args: [local] }, async (session) => {
      await session.setWindowRect({ width, height });
      await waitForEditor(session);
      await searchMigration(session, 7, Math.floor((width * sidebar) / 100) - 2);
      // The pointer off the list, so that the shown card is the current file's, not a hovered one.
      await session.command('POST', '/actions', {
        actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', origin: 'viewport', x: width - 5, y: height - 5 }] }]
      });
      await session.command('DELETE', '/actions');
      for (const dark of [true, false]) {
        await setTheme(session, dark);
        await frame(session);
        writeFileSync(join(out, name(dark ? 'dark' : 'light')), await session.screenshot());
      }
    });
  }
  home.remove();
}

if (wanted('sizes')) {
  await sizes([
    { width: 800, height: 600, sidebar: 20, name: (theme) => `sidebar-search-${theme}-800.png` },
    { width: 1280, height: 800, sidebar: 20, name: (theme) => `sidebar-search-${theme}-1280.png` },
    { width: 400, height: 300, sidebar: 15, name: (theme) => `sidebar-search-${theme}-narrowest.png` }
  ]);
}
console.log(`screenshots written to ${out}`);
