// Opening files through the native Open dialog and answering the questions about the document: the
// keyboard lands in the editor afterwards, the question about unsaved changes keeps a file name
// whole, and the notices and the encoding question name the file.
import { writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { makeHome, runChecks, sleep, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, SHIFT, click, pressKeys, startWindowManager, visibleWindows, waitForPage, xdotool } from './shell_support/support.mjs';
import { waitForEditor, waitForTestId } from './editor_support/editor.mjs';

const home = makeHome();
const files = {
  bom: join(home.home, 'utf16le-bom.txt'),
  legacy: join(home.home, 'legacy-notes.txt'),
  binary: join(home.home, 'image-data.bin'),
  utf32: join(home.home, 'wide-text.txt'),
  long: join(home.home, `${'quarterlyreport'.repeat(6)}.txt`)
};
writeFileSync(files.bom, Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('first line\nsecond line\n', 'utf16le')]));
writeFileSync(files.legacy, Buffer.from('Caf\xe9 au lait\n', 'latin1'));
writeFileSync(files.binary, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52]));
writeFileSync(files.utf32, Buffer.from([0xff, 0xfe, 0, 0, 0x41, 0, 0, 0]));
writeFileSync(files.long, 'a long name\n');


/** Mod+O (or other keys that open a file dialog), then the path typed into the dialog's location field. */
async function openThroughDialog(session, path, keys = [CONTROL, 'o']) {
  const before = visibleWindows();
  await pressKeys(session, keys);
  const dialog = await waitFor(() => visibleWindows().find((id) => !before.includes(id)), { message: 'the Open dialog' });
  xdotool('windowactivate', String(dialog));
  await waitFor(() => Number(xdotool('getactivewindow')) === dialog, { message: 'the Open dialog to take the focus' });
  xdotool('key', 'ctrl+l', 'ctrl+a');
  xdotool('type', '--delay', '5', path);
  await sleep(400); // the location field's completion settles
  xdotool('key', 'Return');
  await waitFor(() => !visibleWindows().includes(dialog), { message: 'the Open dialog to close' });
}

const titleShows = (session, name) =>
  waitForPage(session, `document.querySelector('[data-testid="title-file-name"]')?.textContent.includes(${JSON.stringify(name)})`, `${name} in the title`, 20000);

const editorHasFocus = (session) =>
  waitForPage(
    session,
    `document.activeElement?.matches('[data-testid="editor"] .cm-content') === true`,
    'the keyboard focus in the editor'
  ).catch(async () => {
    const active = await session.evaluate(`document.activeElement?.tagName + '.' + document.activeElement?.className`);
    throw new Error(`the focus is on ${active}, not in the editor`);
  });

/** Types through the keyboard, wherever the focus is, and checks that the editor's first line took it. */
async function typeIntoEditor(session, text) {
  const keys = [...text].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]);
  await session.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: keys }] });
  await session.command('DELETE', '/actions');
  await waitForPage(session, `[...document.querySelectorAll('[data-testid="editor"] .cm-line')].some((line) => line.textContent.includes(${JSON.stringify(text)}))`, 'the typed text in the editor');
}

/** An edit made after a click, for the checks that need unsaved changes whatever had the focus. */
async function editAfterClick(session, text) {
  await click(session, '[data-testid="editor"] .cm-content');
  await typeIntoEditor(session, text);
}

/** The lines a file name takes up in an open dialog, and whether it stays inside the dialog. */
const fileNameLayout = (testid, name) =>
  `(() => {
    const dialog = document.querySelector('[data-testid="${testid}"]');
    const walker = document.createTreeWalker(dialog, NodeFilter.SHOW_TEXT);
    let node = walker.nextNode();
    while (node && !node.data.includes(${JSON.stringify(name)})) node = walker.nextNode();
    if (!node) return { found: false };
    const range = document.createRange();
    range.setStart(node, node.data.indexOf(${JSON.stringify(name)}));
    range.setEnd(node, node.data.indexOf(${JSON.stringify(name)}) + ${name.length});
    const rects = [...range.getClientRects()].filter((r) => r.width > 0);
    const box = dialog.getBoundingClientRect();
    const padding = parseFloat(getComputedStyle(dialog).paddingRight);
    return {
      found: true,
      lines: new Set(rects.map((r) => Math.round(r.top))).size,
      inside: rects.every((r) => r.left >= box.left && r.right <= box.right - padding + 0.5)
    };
  })()`;

const notices = (session, word) =>
  session.evaluate(`[...document.querySelectorAll('[data-sonner-toast]')].map((n) => n.textContent.trim()).filter((t) => t.includes(${JSON.stringify(word)}))`);

const stopWindowManager = await startWindowManager();
let failed = 1;
try {
  failed = await withProgram({ home }, async (session) => {
    await session.setWindowRect({ width: 1100, height: 800 });
    await waitForEditor(session);
    return runChecks([
      ['a file opened through the Open dialog gets the keyboard', async () => {
        await openThroughDialog(session, files.bom);
        await titleShows(session, 'utf16le-bom.txt');
        await editorHasFocus(session);
        await typeIntoEditor(session, 'typed ');
      }],

      ['the unsaved-changes question keeps a hyphenated name on one line; Cancel gives the keyboard back', async () => {
        await editAfterClick(session, 'clicked');
        await pressKeys(session, [CONTROL, 'n']);
        await waitForTestId(session, 'unsaved-changes-dialog');
        const layout = await session.evaluate(fileNameLayout('unsaved-changes-dialog', 'utf16le-bom.txt'));
        if (!layout.found || layout.lines !== 1) throw new Error(`the name is laid out as ${JSON.stringify(layout)}`);
        await click(session, '[data-testid="unsaved-cancel"]');
        await waitForTestId(session, 'unsaved-changes-dialog', false);
        await editorHasFocus(session);
      }],

      ['Discard in the question starts a new jotta that gets the keyboard', async () => {
        await pressKeys(session, [CONTROL, 'n']);
        await waitForTestId(session, 'unsaved-changes-dialog');
        await click(session, '[data-testid="unsaved-discard"]');
        await titleShows(session, 'New Jotta');
        await editorHasFocus(session);
        await typeIntoEditor(session, 'fresh jotta');
      }],

      ['the encoding question names the file, and the confirmed file gets the keyboard', async () => {
        await openThroughDialog(session, files.legacy);
        await waitForTestId(session, 'encoding-confirmation-dialog', true, 20000);
        const question = await session.evaluate(`document.querySelector('[data-testid="encoding-confirmation-dialog"]').textContent`);
        if (!question.includes('legacy-notes.txt')) throw new Error(`the question does not name the file: ${question}`);
        await click(session, '[data-testid="encoding-confirmation-accept"]');
        await titleShows(session, 'legacy-notes.txt');
        await editorHasFocus(session);
      }],

      ['a binary file shows one notice naming it, also when it is opened again', async () => {
        await openThroughDialog(session, files.binary);
        await waitFor(async () => (await notices(session, 'binary')).length > 0, { message: 'the notice' });
        // The pointer over the notices keeps them from timing out while the file is opened again.
        const notice = await session.evaluate(`(() => { const r = document.querySelector('[data-sonner-toast]').getBoundingClientRect(); return { x: Math.round(r.left + 20), y: Math.round(r.top + r.height / 2) }; })()`);
        await session.command('POST', '/actions', {
          actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', origin: 'viewport', x: notice.x, y: notice.y }] }]
        });
        await session.command('DELETE', '/actions');
        // The second open has ended once its read is answered; its notice is drawn by the next frame.
        await session.executeScript(`
          const handler = window.webkit.messageHandlers.vornalith;
          const post = handler.postMessage.bind(handler);
          window.readsAnswered = 0;
          handler.postMessage = (message) => {
            const reply = post(message);
            const answered = () => { if (message.cmd === 'read_file_content') window.readsAnswered += 1; };
            reply.then(answered, answered);
            return reply;
          };`);
        await openThroughDialog(session, files.binary);
        await waitForPage(session, 'window.readsAnswered === 1', 'the second read to be answered');
        await session.nextFrames();
        const shown = await notices(session, 'binary');
        if (shown.length !== 1) throw new Error(`${shown.length} notices: ${JSON.stringify(shown)}`);
        if (!shown[0].includes('image-data.bin')) throw new Error(`the notice does not name the file: ${shown[0]}`);
        const title = await session.evaluate(`document.querySelector('[data-testid="title-file-name"]').textContent`);
        if (!title.includes('legacy-notes.txt')) throw new Error(`the shown document changed to ${title}`);
        await editorHasFocus(session);
      }],

      ['a refused file\'s notice names it', async () => {
        await openThroughDialog(session, files.utf32);
        await waitFor(async () => (await notices(session, 'UTF-32')).length > 0, { message: 'the notice' });
        const [shown] = await notices(session, 'UTF-32');
        if (!shown.includes('wide-text.txt')) throw new Error(`the notice does not name the file: ${shown}`);
      }],

      ['a name wider than the question breaks inside it rather than overflowing', async () => {
        await openThroughDialog(session, files.long);
        await titleShows(session, 'quarterlyreport');
        await editAfterClick(session, 'edit');
        await pressKeys(session, [CONTROL, 'n']);
        await waitForTestId(session, 'unsaved-changes-dialog');
        const layout = await session.evaluate(fileNameLayout('unsaved-changes-dialog', basename(files.long)));
        if (!layout.found || layout.lines < 2 || !layout.inside) throw new Error(`the name is laid out as ${JSON.stringify(layout)}`);
        await click(session, '[data-testid="unsaved-cancel"]');
        await waitForTestId(session, 'unsaved-changes-dialog', false);
      }],

      ['a file saved under a new name through Save As keeps the keyboard', async () => {
        await openThroughDialog(session, join(home.home, 'renamed-copy.txt'), [CONTROL, SHIFT, 's']);
        await titleShows(session, 'renamed-copy.txt');
        await editorHasFocus(session);
      }]
    ]);
  });
} finally {
  stopWindowManager();
  home.remove();
}
process.exit(failed === 0 ? 0 : 1);
