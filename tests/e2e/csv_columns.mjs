// CSV text in the editor: fields coloured by column, the eleventh like the first, and resting on a
// field below the header names its column; a click on the name copies it.
import { runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { waitForPage } from './shell_support/support.mjs';
import { waitForEditor } from './editor_support/editor.mjs';
import { clipboardText, homeWithJotta, requireClipboardTool, titleIs } from './csv_support/table.mjs';

const header = 'id;"full ""name""";c3;c4;c5;c6;c7;c8;c9;c10;c11';
const text = [header, '1;Ada;x;x;x;x;x;x;x;x;eleven', '2;Grace;y;y;y;y;y;y;y;y;z'].join('\n');
const { home, file } = homeWithJotta('people.csv', text);

async function hover(session, css) {
  const at = await session.evaluate(
    `(() => { const r = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }; })()`
  );
  await session.command('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', origin: 'viewport', ...at, duration: 100 }] }]
  });
  await session.command('DELETE', '/actions');
  return at;
}

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(() => titleIs(session, 'people.csv'), { timeout: 30000, message: 'the CSV jotta to open' });
  return runChecks([
    ['fields carry their column\'s class, the eleventh the first one\'s', async () => {
      await waitForPage(session, `document.querySelectorAll('.cm-line')[1]?.querySelector('.csv-col-0') !== null`, 'coloured fields');
      const classes = await session.evaluate(
        `[...document.querySelectorAll('.cm-line')[1].querySelectorAll('[class^="csv-col-"]')].map((mark) => mark.className + '=' + mark.textContent)`
      );
      if (classes[1] !== 'csv-col-1=Ada' || classes[10] !== 'csv-col-0=eleven') throw new Error(`marks: ${classes.join(', ')}`);
      const colours = await session.evaluate(
        `[0, 1].map((i) => getComputedStyle(document.querySelectorAll('.cm-line')[1].querySelector('.csv-col-' + i)).color)`
      );
      if (colours[0] === colours[1]) throw new Error(`two columns share the colour ${colours[0]}`);
    }],

    ['resting on a field names its column, and a click copies the name', async () => {
      await hover(session, '.cm-line:nth-child(3) .csv-col-1');
      await waitForPage(session, `document.querySelector('.cm-csv-header-tooltip')?.textContent === 'Col 2: full "name"'`, 'the column tooltip');
      requireClipboardTool();
      await session.evaluate(`(document.querySelector('.cm-csv-header-tooltip').click(), true)`);
      await waitFor(() => {
        try {
          return clipboardText() === 'full "name"';
        } catch {
          return false;
        }
      }, { message: 'the column name on the clipboard' });
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
