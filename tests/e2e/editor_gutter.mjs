// The gutter of a tall document stays painted wherever the editor is scrolled to: the line numbers,
// the fold markers and the gutter's background, in files of 2,000 and 200,000 lines, compared in
// screenshots with what the gutter's styles say it shows.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, sleep, waitFor, withProgram } from './lib/webdriver.mjs';
import { decodePng } from './lib/png.mjs';
import { CONTROL, findElement, pressKeys } from './shell_support/support.mjs';
import { waitForEditor } from './editor_support/editor.mjs';

// Python with a foldable function every ten lines.
const python = (lines) =>
  Array.from({ length: lines }, (_, i) => (i % 10 === 0 ? `def step_${i}(value):` : `    value += ${i}  # keep going`)).join('\n') + '\n';

const cases = [
  { lines: 2000, tops: [0, 5000, 20000, 30000, 20000, 41000] },
  { lines: 200000, tops: [0, 20000, 400000, 2000000, 4000000, 20000] }
];

const hex = (css) => '#' + css.match(/\d+/g).slice(0, 3).map((v) => Number(v).toString(16).padStart(2, '0')).join('').toUpperCase();

// Where the gutter and its parts are, and the colours the styles give them.
const geometry = `(() => {
  const box = (css) => { const r = document.querySelector(css).getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; };
  const scroller = document.querySelector('[data-testid="editor"] .cm-scroller');
  return {
    scroller: box('[data-testid="editor"] .cm-scroller'),
    gutters: box('[data-testid="editor"] .cm-gutters'),
    numbers: box('[data-testid="editor"] .cm-lineNumbers'),
    folds: box('[data-testid="editor"] .cm-foldGutter'),
    gutterColour: getComputedStyle(document.querySelector('[data-testid="editor"] .cm-gutters')).backgroundColor,
    editorColour: getComputedStyle(document.querySelector('[data-testid="editor"] .cm-editor')).backgroundColor,
    scrollTop: scroller.scrollTop,
    firstNumber: Number([...document.querySelectorAll('[data-testid="editor"] .cm-lineNumbers .cm-gutterElement')]
      .find((cell) => cell.textContent !== '' && cell.getBoundingClientRect().top >= scroller.getBoundingClientRect().top - 1)?.textContent)
  };
})()`;

const frames = (session) => session.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');

// A fold marker in the visible rows: the parser reaches a far part of a long file later, and on a
// loaded machine its work budget can pause it for longer than a test should wait.
const markerShown = `(() => {
  const scroller = document.querySelector('[data-testid="editor"] .cm-scroller').getBoundingClientRect();
  return [...document.querySelectorAll('[data-testid="editor"] .cm-foldGutter .cm-gutterElement')].some((cell) => {
    const r = cell.getBoundingClientRect();
    return cell.textContent !== '' && r.top >= scroller.top && r.bottom <= scroller.bottom;
  });
})()`;

/** What the screenshot shows in the gutter's column at the current scroll position. */
async function paintedGutter(session) {
  const markersInDom = await waitFor(() => session.evaluate(markerShown), { timeout: 15000 }).catch(() => false);
  await frames(session);
  await sleep(300);
  const g = await session.evaluate(geometry);
  const png = decodePng(await session.screenshot());
  const top = Math.ceil(g.scroller.top) + 1;
  const bottom = Math.floor(g.scroller.bottom) - 16; // above a horizontal scroll bar
  const gutterColour = hex(g.gutterColour);
  const editorColour = hex(g.editorColour);
  // The background: a column left of the numbers' text, which is aligned right.
  const x = Math.round(g.gutters.left) + 2;
  let editorBackground = 0;
  let rows = 0;
  for (let y = top; y < bottom; y += 2) {
    rows += 1;
    if (png.colour(x, y) === editorColour) editorBackground += 1;
  }
  // The digits and the fold markers: pixels of neither background inside their columns.
  const ink = (left, right) => {
    let count = 0;
    for (let y = top; y < bottom; y += 1) {
      for (let px = Math.ceil(left); px < Math.floor(right); px += 1) {
        const colour = png.colour(px, y);
        if (colour !== gutterColour && colour !== editorColour) count += 1;
      }
    }
    return count;
  };
  return { ...g, markersInDom, gutterColour, editorColour, rows, editorBackground, digits: ink(g.numbers.left, g.numbers.right), markers: ink(g.folds.left, g.folds.right) };
}

const home = makeHome();
let failed = 0;
for (const { lines, tops } of cases) {
  const file = join(home.home, `steps-${lines}.py`);
  writeFileSync(file, python(lines));
  failed += await withProgram({ home, args: [file] }, async (session) => {
    await session.setWindowRect({ width: 1000, height: 760 });
    await waitForEditor(session);
    await waitFor(() => session.evaluate(`document.querySelector('[data-testid="status-length"]')?.dataset.lineCount === '${lines + 1}'`), {
      timeout: 60000,
      message: `the ${lines}-line file to open`
    });
    await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
    return runChecks([
      ...tops.map((scrollTop, index) => [`${lines} lines, scrolled to ${scrollTop} (step ${index + 1}): the gutter is painted`, async () => {
        await session.evaluate(`(() => { document.querySelector('[data-testid="editor"] .cm-scroller').scrollTop = ${scrollTop}; return true; })()`);
        const shown = await paintedGutter(session);
        if (shown.gutterColour === shown.editorColour) throw new Error(`the theme gives the gutter the editor's colour ${shown.gutterColour}`);
        if (shown.editorBackground > 0) {
          throw new Error(`${shown.editorBackground} of ${shown.rows} rows of the gutter show the editor's background (scrollTop ${shown.scrollTop}, first line ${shown.firstNumber})`);
        }
        if (shown.digits < 200) throw new Error(`no line numbers painted (${shown.digits} pixels of ink, first line ${shown.firstNumber})`);
        // Markers the parser has made must be painted; where it has not reached yet there are none to paint.
        if ((shown.markersInDom || lines <= 2000) && shown.markers < 20) throw new Error(`no fold markers painted (${shown.markers} pixels of ink)`);
      }]),

      [`${lines} lines: the selection is still drawn under the text`, async () => {
        await pressKeys(session, [CONTROL, 'a']);
        await frames(session);
        const g = await session.evaluate(`(() => {
          const line = [...document.querySelectorAll('[data-testid="editor"] .cm-line')].find((l) => l.getBoundingClientRect().top > document.querySelector('[data-testid="editor"] .cm-scroller').getBoundingClientRect().top);
          const r = line.getBoundingClientRect();
          return { x: Math.round(r.right - 20), y: Math.round(r.top + r.height / 2),
            selection: getComputedStyle(document.querySelector('[data-testid="editor"] .cm-selectionBackground')).backgroundColor };
        })()`);
        const png = decodePng(await session.screenshot());
        const colour = png.colour(g.x, g.y);
        if (colour !== hex(g.selection)) throw new Error(`the selected line shows ${colour}, the selection is ${hex(g.selection)}`);
      }]
    ]);
  });
}
home.remove();
process.exit(failed === 0 ? 0 : 1);
