// The library sidebar on the real program: searching notes, opening a result at its line, and the
// card actions (rename with a suggested name, duplicate, delete with the question, reveal), and a
// note found only by the search: opened, typed into, saved and duplicated with its last keystrokes.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { decodePng } from './lib/png.mjs';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { ARROW_DOWN, CONTROL, click, findElement, pressKeys, typeInto, waitForPage } from './shell_support/support.mjs';
import { editorText, waitForEditor, waitForTestId } from './editor_support/editor.mjs';
import { cardAction, cards, fakeFolderOpener, HOSTILE_NAME, openSidebar, writeNotes } from './sidebar_support/sidebar.mjs';

const home = makeHome();
const folder = writeNotes(home, {
  'alpha.md': '# Garden plans\nFirst line of the plan\nA quokka in the garden\n',
  'beta.md': '# Beta\none\ntwo\nThe quokka sleeps here\nthree\n',
  'gamma.txt': 'nothing to see\n',
  [HOSTILE_NAME]: 'quokka markup test\n'
});
const revealed = fakeFolderOpener(home);
const notes = () => readdirSync(folder).filter((name) => !name.startsWith('.')).sort();
const cardOf = (list, name) => list.find((card) => card.path.endsWith(`/${name}`));

const failed = await withProgram({ home }, async (session) => {
  await waitForEditor(session);
  await openSidebar(session);
  await waitFor(async () => (await cards(session)).length >= 4, { timeout: 15000, message: 'the notes to be listed' });
  return runChecks([
    ['at its default width in an 800x600 window the header paints nothing up to the edge and the placeholder shows whole', async () => {
      await session.setWindowRect({ width: 800, height: 600 });
      await openSidebar(session);
      // The window takes its new size a little later: wait until the sidebar rests at its width for 800 px.
      let width;
      await waitFor(async () => {
        width = await session.steady(`document.querySelector('[data-testid="sidebar-pane"]').getBoundingClientRect().width`);
        return width >= 155 && width <= 165;
      }, { message: 'the sidebar to be 155 to 165 px wide' }).catch((error) => assert.fail(`${error.message}; it is ${width} px wide`));
      // Where to look; what is painted there is read from the screenshot.
      const at = await session.evaluate(`(() => {
        const box = (css) => document.querySelector(css).getBoundingClientRect().toJSON();
        const input = document.querySelector('[data-testid="sidebar-search-input"]');
        const style = getComputedStyle(input);
        const context = document.createElement('canvas').getContext('2d');
        context.font = style.font;
        return {
          pane: box('[data-testid="sidebar-pane"]'), list: box('[data-testid="sidebar-file-list"]'), input: box('[data-testid="sidebar-search-input"]'),
          textStart: input.getBoundingClientRect().left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft),
          textWidth: context.measureText(input.placeholder).width
        };
      })()`);
      const shot = decodePng(await session.screenshot());
      const background = shot.colour(Math.round(at.pane.right) - 3, Math.round(at.pane.top) + 3);
      for (let y = Math.round(at.pane.top) + 1; y < Math.round(at.list.top) - 1; y += 1) {
        for (let x = Math.round(at.pane.right) - 4; x < Math.round(at.pane.right) - 1; x += 1) {
          assert.equal(shot.colour(x, y), background, `header pixel ${x},${y} at the sidebar's edge`);
        }
      }
      const field = shot.colour(Math.round(at.input.right) - 4, Math.round(at.input.top + at.input.height / 2));
      const end = Math.ceil(at.textStart + at.textWidth);
      assert.ok(end < at.input.right - 6, `the placeholder (${Math.round(at.textWidth)} px) fits the field`);
      const band = [-4, -2, 0, 2, 4].map((dy) => Math.round(at.input.top + at.input.height / 2) + dy);
      for (const y of band) {
        for (let x = end + 2; x < Math.round(at.input.right) - 3; x += 1) assert.equal(shot.colour(x, y), field, `field pixel ${x},${y} after the placeholder`);
      }
      const inked = band.some((y) => Array.from({ length: 6 }, (_, i) => end - 6 + i).some((x) => shot.colour(x, y) !== field));
      assert.ok(inked, 'the placeholder is drawn to its last letter');
    }],
    ['a query shows the matching notes with their lines highlighted, names as text', async () => {
      await typeInto(session, '[data-testid="sidebar-search-input"]', 'quokka');
      const found = await waitFor(async () => {
        const list = await cards(session);
        return list.length === 3 && list.every((card) => card.lines.length > 0) ? list : undefined;
      }, { timeout: 10000, message: 'three cards with matched lines' });
      const beta = cardOf(found, 'beta.md');
      assert.deepEqual(beta.lines.map(([line]) => line), [4]);
      assert.match(beta.lines[0][1], /The quokka sleeps here/);
      assert.ok(beta.marks.includes('quokka'), `marks: ${beta.marks}`);
      assert.equal(cardOf(found, HOSTILE_NAME).title, HOSTILE_NAME);
      assert.equal(await session.evaluate('window.__hostile === undefined && document.querySelector("[data-testid=sidebar-file-list] img") === null'), true);
    }],

    ['opening a matched line shows that file at the line', async () => {
      await session.evaluate(`[...document.querySelectorAll('[data-testid="sidebar-matched-line"]')].find((b) => b.textContent.includes('sleeps')).click()`);
      await waitForPage(session, `document.querySelector('[data-testid="title-file-name"]')?.textContent.includes('beta.md')`, 'beta.md to open', 15000);
      await waitForPage(session, `document.querySelector('.cm-activeLine')?.textContent === 'The quokka sleeps here'`, 'the cursor on line 4');
      await waitForTestId(session, 'sidebar-active-file');
    }],

    ['rename from the card takes the suggested name and renames the file', async () => {
      await click(session, '[data-testid="sidebar-clear-search"]');
      await waitFor(async () => cardOf(await cards(session), 'alpha.md'), { message: 'alpha.md in the recent list' });
      await cardAction(session, 'alpha.md', 'rename');
      await waitForTestId(session, 'rename-file-dialog');
      assert.equal(await session.evaluate(`document.querySelector('[data-testid="rename-input"]').value`), 'alpha.md');
      await click(session, '[data-testid="rename-generate"]');
      const suggested = await waitFor(async () => {
        const value = await session.evaluate(`document.querySelector('[data-testid="rename-input"]').value`);
        return value !== 'alpha.md' ? value : undefined;
      }, { message: 'a suggested name' });
      assert.match(suggested, /garden/i);
      await click(session, '[data-testid="rename-submit"]');
      await waitForTestId(session, 'rename-file-dialog', false);
      await waitFor(() => existsSync(join(folder, suggested)) && !existsSync(join(folder, 'alpha.md')), { message: `${suggested} on disk` });
      await waitFor(async () => cardOf(await cards(session), suggested), { message: 'the renamed card' });
    }],

    ['duplicate makes a second note with the same text', async () => {
      const before = notes();
      await cardAction(session, 'beta.md', 'duplicate');
      const added = await waitFor(() => notes().find((name) => !before.includes(name)), { message: 'the copy on disk' });
      assert.equal(readFileSync(join(folder, added), 'utf8'), readFileSync(join(folder, 'beta.md'), 'utf8'));
      await waitFor(async () => cardOf(await cards(session), added), { message: 'the copy in the list' });
    }],

    ['delete asks first; cancel keeps the file, confirm removes it', async () => {
      await cardAction(session, 'gamma.txt', 'delete');
      await waitForTestId(session, 'delete-file-dialog');
      assert.match(await session.evaluate(`document.querySelector('[data-testid="delete-file-dialog"]').textContent`), /gamma\.txt\s*will be permanently deleted/);
      await click(session, '[data-testid="delete-cancel"]');
      await waitForTestId(session, 'delete-file-dialog', false);
      assert.ok(existsSync(join(folder, 'gamma.txt')));
      await cardAction(session, 'gamma.txt', 'delete');
      await waitForTestId(session, 'delete-file-dialog');
      await click(session, '[data-testid="delete-confirm"]');
      await waitForTestId(session, 'delete-file-dialog', false);
      await waitFor(() => !existsSync(join(folder, 'gamma.txt')), { message: 'gamma.txt gone' });
      await waitFor(async () => !cardOf(await cards(session), 'gamma.txt'), { message: 'its card gone' });
    }],

    ['Ctrl+P focuses the empty search box; arrow keys there open the next card', async () => {
      await typeInto(session, '[data-testid="sidebar-search-input"]', 'quokka');
      await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
      await pressKeys(session, [CONTROL, 'p']);
      await waitForPage(session, `document.activeElement?.dataset.testid === 'sidebar-search-input' && document.activeElement.value === ''`, 'the cleared, focused box');
      const order = await waitFor(async () => {
        const list = await cards(session);
        return list.length >= 4 ? list.map((card) => card.path) : undefined;
      }, { message: 'the recent list' });
      const current = await session.evaluate(`document.querySelector('[data-testid="sidebar-active-file"]')?.dataset.path`);
      const next = order[order.indexOf(current) + 1];
      assert.ok(current && next, `the open file ${current} has a card below it in ${order}`);
      await pressKeys(session, [ARROW_DOWN]);
      const name = next.split('/').pop();
      await waitForPage(session, `document.querySelector('[data-testid="title-file-name"]')?.textContent.includes(${JSON.stringify(name)})`, `${name} to open`, 15000);
    }],

    ['reveal reaches the file manager, or opens the folder without one', async () => {
      await cardAction(session, 'beta.md', 'reveal');
      const mark = await waitFor(() => existsSync(revealed) && readFileSync(revealed, 'utf8'), { timeout: 10000, message: 'the folder to open' });
      assert.ok(mark.includes(encodeURI(folder)) || mark.includes(folder), mark);
    }],

    ['a note written after the list was shown is found, opened, typed into and saved', async () => {
      writeFileSync(join(folder, 'fresh.md'), 'zebu grazing\n');
      await session.evaluate(`document.querySelector('[data-testid="sidebar-clear-search"]')?.click()`);
      await typeInto(session, '[data-testid="sidebar-search-input"]', 'zebu');
      await waitFor(async () => cardOf(await cards(session), 'fresh.md')?.lines.length > 0, { timeout: 10000, message: 'fresh.md found' });
      await session.evaluate(`document.querySelector('[data-testid="sidebar-matched-line"]').click()`);
      await waitForPage(session, `document.querySelector('[data-testid="title-file-name"]')?.textContent.includes('fresh.md')`, 'fresh.md to open', 15000);
      await session.sendKeys(await findElement(session, '[data-testid="editor"] .cm-content'), 'typed ');
      await pressKeys(session, [CONTROL, 's']);
      const shown = await editorText(session);
      assert.match(shown, /typed/);
      await waitFor(() => readFileSync(join(folder, 'fresh.md'), 'utf8') === shown, {
        timeout: 10000,
        message: `fresh.md to hold ${JSON.stringify(shown)}`
      }).catch((error) => assert.fail(`${error.message}; it holds ${JSON.stringify(readFileSync(join(folder, 'fresh.md'), 'utf8'))}`));
    }],

    ['duplicate of the open note right after typing copies the last keystrokes', async () => {
      const before = notes();
      await session.sendKeys(await findElement(session, '[data-testid="editor"] .cm-content'), 'last ');
      await cardAction(session, 'fresh.md', 'duplicate');
      const shown = await editorText(session);
      assert.match(shown, /last/);
      const added = await waitFor(() => notes().find((name) => !before.includes(name)), { message: 'the copy on disk' });
      assert.equal(readFileSync(join(folder, added), 'utf8'), shown);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
