// The Markdown preview on the real program: it follows typing, shows an image beside the saved note,
// asks before a link opens (Cancel opens nothing), scrolls in step with the editor both ways, draws an
// unchecked task box empty in the dark theme, and copies its selected text to the system clipboard.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, sleep, waitFor, withProgram } from './lib/webdriver.mjs';
import { decodePng } from './lib/png.mjs';
import {
  CONTROL,
  click,
  doubleClickAt,
  fakeDefaultApplication,
  findElement,
  pressKeys,
  rightClickAt,
  startWindowManager,
  visibleWindows,
  xdotool
} from './shell_support/support.mjs';
import { waitForEditor } from './editor_support/editor.mjs';
import { waitForOpenedDocument } from './external_open_support/intake.mjs';
import { launchAgain, waitForPreview, writeSampleNote } from './preview_support/preview.mjs';

const home = makeHome();
const folder = join(home.home, 'notes');
mkdirSync(folder);
const { path } = writeSampleNote(folder);
// Long enough for both sides to scroll.
const long = join(folder, 'long.md');
writeFileSync(long, Array.from({ length: 300 }, (_, i) => (i % 10 === 0 ? `## Part ${i / 10}\n` : `Paragraph ${i} ${'text '.repeat(12)}\n`)).join('\n'));

// A browser for https links that only leaves a mark, so the test sees whether anything opened.
const opened = fakeDefaultApplication(home, 'fake-browser', ['x-scheme-handler/https', 'x-scheme-handler/http']);

let hasXclip = true;
try {
  execFileSync('xclip', ['-version'], { stdio: 'ignore' });
} catch {
  hasXclip = false;
}
const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
const distance = (a, b) => rgb(a).reduce((sum, v, i) => sum + Math.abs(v - rgb(b)[i]), 0);
const clipboard = () => execFileSync('xclip', ['-o', '-selection', 'clipboard'], { timeout: 5000 }).toString();


const preview = `document.querySelector('[data-testid="markdown-preview"]')`;
const scroller = `document.querySelector('[data-testid="editor"] .cm-scroller')`;

async function moveTo(session, css) {
  const at = await session.evaluate(`(() => {
    const r = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  })()`);
  await session.command('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', origin: 'viewport', ...at }] }]
  });
  await session.command('DELETE', '/actions');
}

const stopWindowManager = await startWindowManager();
let failed = 1;
try {
  failed = await withProgram({ home, args: [long] }, async (session) => {
    await waitForEditor(session);
    await session.setWindowRect({ x: 0, y: 0, width: 1200, height: 900 });
    await waitForPreview(session);
    return runChecks([
      ['scrolling the editor moves the preview, and scrolling the preview moves the editor', async () => {
        await waitFor(() => session.evaluate(`${preview}.querySelector('#part-29') !== null && ${preview}.scrollHeight > ${preview}.clientHeight * 3`), {
          timeout: 20000,
          message: 'the long note in the preview'
        });
        // The middle of the editor is taken from its height: both panes first settle at the new window size.
        await session.steady(`[${scroller}.scrollHeight, ${scroller}.clientHeight, ${preview}.scrollHeight, ${preview}.clientHeight]`, {
          message: 'the panes to settle at the window size'
        });
        await moveTo(session, '[data-testid="editor"] .cm-scroller');
        await session.evaluate(`${scroller}.scrollTop = (${scroller}.scrollHeight - ${scroller}.clientHeight) / 2`);
        const half = await waitFor(
          () =>
            session.evaluate(`(() => {
              const p = ${preview}; const f = p.scrollTop / (p.scrollHeight - p.clientHeight);
              return f > 0.3 && f < 0.7 && f;
            })()`),
          { message: 'the preview to follow to the middle' }
        );
        assert.ok(half > 0.3);
        await session.evaluate(`${scroller}.scrollTop = ${scroller}.scrollHeight`);
        await waitFor(() => session.evaluate(`${preview}.scrollHeight - ${preview}.clientHeight - ${preview}.scrollTop < 5`), {
          message: `the preview at its end with the editor (${await session.evaluate(`[${scroller}.scrollTop, ${scroller}.scrollHeight - ${scroller}.clientHeight, ${preview}.scrollTop, ${preview}.scrollHeight - ${preview}.clientHeight].join(' ')`)})`
        });

        await moveTo(session, '[data-testid="markdown-preview"]');
        await session.evaluate(`${preview}.scrollTop = 0`);
        await waitFor(() => session.evaluate(`${scroller}.scrollTop < 2`), { message: 'the editor to follow the preview to the top' });
        await session.evaluate(`${preview}.querySelector('#part-20').scrollIntoView({ block: 'start' })`);
        await waitFor(
          () =>
            session.evaluate(`(() => {
              const top = ${scroller}.getBoundingClientRect().top;
              // The first line with text at the top: the blank line above the heading may sit there too.
              const line = [...document.querySelectorAll('[data-testid="editor"] .cm-line')].find((l) => l.getBoundingClientRect().bottom > top + 2 && l.textContent.trim());
              return line?.textContent.startsWith('## Part 2') || line?.textContent.startsWith('Paragraph 19');
            })()`),
          { message: 'the editor to show Part 20 at its top' }
        );
      }],

      ['an anchor link scrolls the preview to its heading', async () => {
        await session.evaluate(`(() => { const a = document.createElement('a'); a.href = '#part-25'; a.textContent = 'jump'; a.id = 'test-jump'; ${preview}.querySelector('p').append(a); return true; })()`);
        await moveTo(session, '[data-testid="markdown-preview"]');
        await session.evaluate(`${preview}.scrollTop = 0`);
        await click(session, '#test-jump');
        await waitFor(
          () => session.evaluate(`Math.abs(document.getElementById('part-25').getBoundingClientRect().top - ${preview}.getBoundingClientRect().top) < 30`),
          { message: 'Part 25 at the top of the preview' }
        );
      }],

      ['the saved note renders beside the editor with its relative image from a blob URL', async () => {
        assert.equal(await launchAgain(process.env.VORNALITH_BIN, home, path), 0);
        await waitForOpenedDocument(session, realpathSync(path));
        const shown = await waitFor(
          () =>
            session.evaluate(`(() => {
              const img = ${preview}.querySelector('img');
              return img && img.complete && img.naturalWidth > 0 && { src: img.src, width: img.naturalWidth, h1: ${preview}.querySelector('h1')?.id,
                table: !!${preview}.querySelector('.markdown-table-scroll > table'), tasks: ${preview}.querySelectorAll('input[type=checkbox]').length };
            })()`),
          { message: 'the image to load' }
        );
        assert.match(shown.src, /^blob:/);
        assert.deepEqual({ width: shown.width, h1: shown.h1, table: shown.table, tasks: shown.tasks }, { width: 240, h1: 'release-notes', table: true, tasks: 3 });
      }],

      ['in the dark theme an unchecked task box is drawn empty, as in the light theme', async () => {
        const isDark = () => session.evaluate(`document.documentElement.classList.contains('dark')`);
        const wasDark = await isDark();
        if (!wasDark) await click(session, '[data-testid="theme-toggle"]');
        await waitFor(isDark, { message: 'the dark theme' });
        try {
          // The pointer over the preview makes it lead the scroll sync, so the editor's place no longer
          // steers it back; the box is read once it rests.
          await moveTo(session, '[data-testid="markdown-preview"]');
          await session.evaluate(`${preview}.querySelector('input[type=checkbox]:not(:checked)').scrollIntoView({ block: 'center' }), true`);
          const box = await session.steady(
            `(() => {
              const r = ${preview}.querySelector('input[type=checkbox]:not(:checked)').getBoundingClientRect();
              return { left: r.left, top: r.top, width: r.width, height: r.height };
            })()`,
            { message: 'the task box to stop moving' }
          );
          const win = await session.getWindowRect();
          // From the display: WebDriver's snapshot leaves the preview's scrolling layer out. A frame
          // still on its way from the theme change can show for a moment, so the display is read
          // again a few times before the box counts as filled.
          let background, centre, edge;
          for (let attempt = 0; attempt < 8; attempt += 1) {
            if (attempt > 0) await sleep(250);
            const png = decodePng(execFileSync('import', ['-window', 'root', 'png:-'], { maxBuffer: 64 << 20 }));
            const at = (dx, dy) => png.colour(Math.round(win.x + box.left + dx), Math.round(win.y + box.top + dy));
            background = at(-6, box.height / 2);
            centre = at(box.width / 2, box.height / 2);
            edge = [0, 1, 2].map((dx) => distance(at(dx, box.height / 2), background));
            if (distance(centre, background) < 24) break;
          }
          assert.ok(distance(centre, background) < 24, `the box's inside ${centre} is the background ${background}`);
          assert.ok(Math.max(...edge) > 40, `the box has a visible edge (${edge}) on ${background}`);
        } finally {
          if (!wasDark) await click(session, '[data-testid="theme-toggle"]');
        }
      }],

      ['typing Markdown updates the preview', async () => {
        const content = await findElement(session, '[data-testid="editor"] .cm-content');
        await session.click(content);
        await pressKeys(session, [CONTROL, '\uE010']); // Ctrl+End
        await session.sendKeys(content, '\uE007## Typed *live*');
        await waitFor(() => session.evaluate(`${preview}.querySelector('h2#typed-live em')?.textContent === 'live'`), {
          message: `the typed heading in the preview (editor ends ${JSON.stringify(await session.evaluate(`document.querySelector('[data-testid="editor"] .cm-content').textContent.slice(-80)`))})`
        });
      }],

      ['clicking a web link asks first; Cancel opens nothing and the page stays', async () => {
        const url = await session.getUrl();
        const before = visibleWindows();
        await click(session, '[data-testid="markdown-preview"] a[href="https://example.org/docs"]');
        const dialog = await waitFor(() => visibleWindows().find((id) => !before.includes(id)), { message: 'the confirmation dialog' });
        assert.match(execFileSync('xprop', ['-id', String(dialog), 'WM_NAME']).toString(), /"Open Markdown link"/);
        xdotool('windowactivate', '--sync', String(dialog));
        xdotool('key', 'Escape');
        await waitFor(() => !visibleWindows().includes(dialog), { message: 'the dialog to close' });
        await sleep(1000);
        assert.equal(existsSync(opened), false, 'the link opened although Cancel was chosen');
        assert.equal(await session.getUrl(), url);
      }],

      ['text selected in the preview is copied to the system clipboard with Ctrl+C and the context menu', async () => {
        if (!hasXclip) throw new Error('xclip is missing (scripts/setup installs it)');
        const word = await session.evaluate(`(() => {
          const cell = [...${preview}.querySelectorAll('td')].find((td) => td.textContent === 'release');
          const r = cell.getBoundingClientRect();
          return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
        })()`);
        await doubleClickAt(session, word.x, word.y);
        await waitFor(() => session.evaluate(`getSelection().toString().trim() === 'release'`), { message: 'the word to be selected' });
        await pressKeys(session, [CONTROL, 'c']);
        await waitFor(() => clipboard().trim() === 'release', { message: 'the clipboard to hold the word' });

        await session.evaluate(`(() => {
          const range = document.createRange();
          range.selectNodeContents(${preview}.querySelector('blockquote p'));
          getSelection().removeAllRanges();
          getSelection().addRange(range);
          return true;
        })()`);
        const quote = await session.evaluate(`(() => { const r = ${preview}.querySelector('blockquote').getBoundingClientRect(); return { x: Math.round(r.left + 20), y: Math.round(r.top + r.height / 2) }; })()`);
        await rightClickAt(session, quote.x, quote.y);
        await click(session, '[data-testid="markdown-context-copy"]');
        await waitFor(() => clipboard() === 'Block quotes keep the muted colour of the theme.', { message: 'the clipboard to hold the quote' });
        // The menu closes once the page hears the copy succeeded, which may be after the clipboard holds it.
        await waitFor(() => session.evaluate(`document.querySelector('[data-testid="markdown-context-menu"]') === null`), { message: 'the menu to close after Copy' });
      }]
    ]);
  });
} finally {
  stopWindowManager();
}
home.remove();
process.exit(failed === 0 ? 0 : 1);
