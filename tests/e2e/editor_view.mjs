// View settings on the real program: word wrap keeps the top line in place, and the font size sets
// the line height.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, findElement, pressKeys } from './shell_support/support.mjs';
import { waitForEditor } from './editor_support/editor.mjs';

const ALT = '\uE00A';
const home = makeHome();
const file = join(home.home, 'long-lines.txt');
writeFileSync(file, Array.from({ length: 1000 }, (_, i) => `line ${i + 1} ` + 'word '.repeat(80)).join('\n'));

// The number of the first line whose gutter cell starts inside the scroller's visible area.
const topLine = `(() => {
  const top = document.querySelector('[data-testid="editor"] .cm-scroller').getBoundingClientRect().top;
  const cells = [...document.querySelectorAll('[data-testid="editor"] .cm-lineNumbers .cm-gutterElement')];
  const first = cells.find((cell) => cell.textContent !== '' && cell.getBoundingClientRect().top >= top - 1);
  return Number(first?.textContent);
})()`;
const lineHeight = `getComputedStyle(document.querySelector('[data-testid="editor"] .cm-line')).lineHeight`;

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(() => session.evaluate(`document.querySelector('[data-testid="status-length"]').dataset.lineCount === '1000'`), {
    timeout: 20000,
    message: 'the file to open'
  });
  await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
  return runChecks([
    ['switching word wrap keeps the 500th line at the top', async () => {
      await session.evaluate(`(() => {
        const scroller = document.querySelector('[data-testid="editor"] .cm-scroller');
        const height = document.querySelector('[data-testid="editor"] .cm-line').getBoundingClientRect().height;
        scroller.scrollTop = 499 * height + 4;
        return true;
      })()`);
      await waitFor(async () => (await session.evaluate(topLine)) === 500, { message: 'line 500 at the top' });
      for (const state of ['on', 'off']) {
        await pressKeys(session, [ALT, 'z']);
        // The top line is restored in the measuring after the switch, within the next frame.
        await waitFor(() => session.evaluate(`document.querySelector('[data-testid="editor"] .cm-content')
          .classList.contains('cm-lineWrapping') === ${state === 'on'}`), { message: `wrap ${state}` });
        await session.nextFrames();
        const top = await session.evaluate(topLine);
        if (top !== 500) throw new Error(`with wrap ${state} the top line is ${top}`);
      }
    }],

    ['font size 15 gives a line height of 23 px, 14 gives 21 px', async () => {
      await pressKeys(session, [CONTROL, '0']);
      await waitFor(async () => (await session.evaluate(lineHeight)) === '21px', { message: 'line height 21px' });
      await pressKeys(session, [CONTROL, '=']);
      await waitFor(async () => (await session.evaluate(lineHeight)) === '23px', { message: 'line height 23px' });
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
