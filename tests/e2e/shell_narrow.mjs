// The narrowest window (400 px): the title gives way to the menus and the window buttons instead of
// being drawn over them, and the status bar keeps one line, hiding its less important items first.
// Checked on the pixels of the real window, at the full editor column and beside an open sidebar.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inkIn, rectOf, shoot } from './csv_support/paint.mjs';
import { waitForEditor } from './editor_support/editor.mjs';
import { makeHome, runChecks, withProgram } from './lib/webdriver.mjs';
import { CONTROL, findElement, pressKeys, waitForPage } from './shell_support/support.mjs';
import { openSidebar } from './sidebar_support/sidebar.mjs';

const NAME = 'quarterly-migration-plan-for-the-storage-team.md';
const TEXT = '# Migration plan\n\n1. freeze writes\n2. run the migration\n3. verify the counts\n';

const rectsOf = (session, css) =>
  session.evaluate(`[...document.querySelectorAll(${JSON.stringify(css)})].map((element) => {
    const r = element.getBoundingClientRect();
    return { left: Math.floor(r.left), top: Math.floor(r.top), right: Math.ceil(r.right), bottom: Math.ceil(r.bottom) };
  })`);

const differing = (a, b, box) => {
  let count = 0;
  for (let y = box.top; y < box.bottom; y += 1) {
    for (let x = box.left; x < box.right; x += 1) if (a.colour(x, y) !== b.colour(x, y)) count += 1;
  }
  return count;
};

/** The menus and window buttons lose no pixel to the title: they look the same with the title hidden. */
async function checkTitleClearOfMenus(session) {
  const title = '[data-testid="title-file-name"]';
  const controls = await rectsOf(session, '[data-slot="menubar-trigger"], [data-testid^="window-"]');
  assert.ok(controls.length >= 7, `menus and buttons found: ${controls.length}`);
  const shown = await shoot(session);
  await session.evaluate(`document.querySelector(${JSON.stringify(title)}).style.visibility = 'hidden'`);
  const hidden = await shoot(session);
  await session.evaluate(`document.querySelector(${JSON.stringify(title)}).style.visibility = ''`);
  for (const box of controls) assert.equal(differing(shown, hidden, box), 0, `the title paints over the control at ${JSON.stringify(box)}`);
  // Where the title shows, it lies between the last menu and the first window button.
  const own = await rectOf(session, title);
  if (own.right > own.left) {
    const lastMenu = Math.max(...controls.filter((box) => box.left < own.left).map((box) => box.right));
    const firstButton = Math.min(...controls.filter((box) => box.left > own.left).map((box) => box.left));
    assert.ok(own.left >= lastMenu && own.right <= firstButton, `title ${JSON.stringify(own)} between ${lastMenu} and ${firstButton}`);
  }
}

/** The status bar's items, in the bar's order: drop rank (0: never hidden) and whether drawn. */
const statusItems = (session) =>
  session.evaluate(`[...document.querySelectorAll('[data-testid="status-bar"] [data-drop]')].map((element) => ({
    rank: Number(element.dataset.drop),
    shown: element.getClientRects().length > 0,
    text: element.textContent.trim()
  }))`);

/** One line of text inside the bar: its ink fills one band no taller than a line, and nothing spills out. */
async function checkStatusOneLine(session, where) {
  const bar = await rectOf(session, '[data-testid="status-bar"]');
  const png = await shoot(session);
  const background = png.colour(bar.left + 3, bar.top + Math.floor((bar.bottom - bar.top) / 2));
  const inkRows = [];
  for (let y = bar.top + 1; y < bar.bottom; y += 1) {
    if (inkIn(png, { left: bar.left, right: bar.right, top: y, bottom: y + 1 }, [background]) > 0) inkRows.push(y);
  }
  assert.ok(inkRows.length > 0, `${where}: the status bar draws text`);
  const band = inkRows.at(-1) - inkRows[0] + 1;
  assert.ok(band <= 16, `${where}: the status bar's text spans ${band} px rows (${inkRows.join(',')})`);
  const outside = await session.evaluate(`(() => {
    const bar = document.querySelector('[data-testid="status-bar"]').getBoundingClientRect();
    return [...document.querySelectorAll('[data-testid="status-bar"] button, [data-testid="status-bar"] [data-testid]')]
      .filter((element) => element.getClientRects().length > 0)
      .map((element) => [element.dataset.testid ?? element.textContent.trim(), element.getBoundingClientRect()])
      .filter(([, r]) => r.top < bar.top - 0.5 || r.bottom > bar.bottom + 0.5 || r.right > bar.right + 0.5 || r.left < bar.left - 0.5)
      .map(([name]) => name);
  })()`);
  assert.deepEqual(outside, [], `${where}: items outside the bar`);
  for (const testid of ['language-mode', 'status-goto-line']) {
    assert.ok(await session.evaluate(`document.querySelector('[data-testid="${testid}"]').getClientRects().length > 0`), `${where}: ${testid} shown`);
  }
  // Less important items go first: no item is hidden while one that hides before it is shown.
  const items = await statusItems(session);
  const lowestHidden = Math.min(...items.filter((item) => !item.shown).map((item) => item.rank));
  const highestShown = Math.max(...items.filter((item) => item.shown).map((item) => item.rank));
  assert.ok(highestShown < lowestHidden, `${where}: hidden and shown out of order ${JSON.stringify(items)}`);
  return items;
}

const home = makeHome();
const file = join(home.home, NAME);
writeFileSync(file, TEXT);
const failed = await withProgram({ home, args: [file] }, async (session) => {
  await session.setWindowRect({ width: 400, height: 300 });
  await waitForEditor(session);
  await waitForPage(session, `document.querySelector('[data-testid="title-file-name"]').textContent.includes('quarterly')`, 'the file to open', 20000);
  await session.steady(`document.documentElement.clientWidth`, { message: 'the window to settle' });

  return runChecks([
    ['at 400 px the title is cut short between the menus and the window buttons, never over them', async () => {
      assert.equal(await session.evaluate(`document.documentElement.clientWidth`), 400);
      await checkTitleClearOfMenus(session);
      const cut = await session.evaluate(`(() => { const t = document.querySelector('[data-testid="title-file-name"]'); return t.scrollWidth > t.clientWidth; })()`);
      assert.ok(cut, 'the long name is cut with an ellipsis');
    }],

    ['at 400 px the status bar keeps one line, the length hiding first, with and without a selection', async () => {
      const items = await checkStatusOneLine(session, 'full column');
      assert.ok(items.some((item) => !item.shown), `something had to give way: ${JSON.stringify(items)}`);
      await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
      await pressKeys(session, [CONTROL, 'a']);
      await waitForPage(session, `document.querySelector('[data-testid="status-selection"]') !== null`, 'the selection count');
      await checkStatusOneLine(session, 'with a selection');
    }],

    ['beside the sidebar the column is narrower still and the bar stays one line', async () => {
      await openSidebar(session, 60);
      await session.steady(`document.querySelector('[data-testid="status-bar"]').getBoundingClientRect().width`, { message: 'the column to settle' });
      await checkStatusOneLine(session, 'beside the sidebar');
      await checkTitleClearOfMenus(session);
    }],

    ['back at 1280 px every item shows again and the title is centred in full', async () => {
      await session.setWindowRect({ width: 1280, height: 800 });
      await session.steady(`document.documentElement.clientWidth`, { message: 'the window to widen' });
      await waitForPage(session, `document.documentElement.clientWidth === 1280`, 'the 1280 px window');
      const items = await checkStatusOneLine(session, '1280 px');
      assert.deepEqual(items.filter((item) => !item.shown), [], 'every item shows');
      const title = await session.evaluate(`(() => {
        const t = document.querySelector('[data-testid="title-file-name"]');
        const r = t.getBoundingClientRect();
        return { centre: (r.left + r.right) / 2, cut: t.scrollWidth > t.clientWidth };
      })()`);
      assert.ok(Math.abs(title.centre - 640) <= 2, `title centred at ${title.centre}`);
      assert.equal(title.cut, false);
      await checkTitleClearOfMenus(session);
    }]
  ]);
});
home.remove();
process.exit(failed ? 1 : 0);
