// A note made of every XSS vector of tests/data/markdown/xss_vectors.json opens with the preview
// showing, and nothing in it runs: the page's dialog functions are replaced by hooks that would set a
// flag, and the flag stays unset.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeHome, runChecks, sleep, waitFor, withProgram } from './lib/webdriver.mjs';
import { waitForEditor } from './editor_support/editor.mjs';
import { waitForOpenedDocument } from './external_open_support/intake.mjs';
import { launchAgain, waitForPreview } from './preview_support/preview.mjs';

const vectors = JSON.parse(readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../data/markdown/xss_vectors.json'), 'utf8'));
const home = makeHome();
const folder = join(home.home, 'notes');
mkdirSync(folder);
const note = join(folder, 'vectors.md');
writeFileSync(note, ['# Vectors', ...vectors.map((vector) => `<!-- ${vector.id} -->\n\n${vector.markdown}`)].join('\n\n') + '\n');

const preview = `document.querySelector('[data-testid="markdown-preview"]')`;

const failed = await withProgram({ home }, async (session) => {
  await waitForEditor(session);
  const url = await session.getUrl();
  // Installed before the note opens, so anything that runs from it calls a hook.
  await session.evaluate(`(() => {
    window.__xssCalls = [];
    for (const name of ['alert', 'confirm', 'prompt', 'print', 'open']) {
      window[name] = (...args) => { window.__xssCalls.push(name + ':' + String(args[0])); };
    }
    return true;
  })()`);
  assert.equal(await launchAgain(process.env.VORNALITH_BIN, home, note), 0);
  await waitForOpenedDocument(session, realpathSync(note));
  await waitForPreview(session);
  await waitFor(() => session.evaluate(`${preview}.querySelector('h1#vectors') !== null`), { message: 'the vectors to render' });
  // Time for image errors, timers and refreshes that a surviving vector would start.
  await sleep(2000);
  return runChecks([
    ['no vector ran: the hooks were never called and the page did not navigate', async () => {
      assert.deepEqual(await session.evaluate('window.__xssCalls'), []);
      assert.equal(await session.getUrl(), url);
    }],
    ['the shown preview holds no script, handler, frame or script URL', async () => {
      const found = await session.evaluate(`(() => {
        const root = ${preview};
        const bad = [];
        for (const element of root.querySelectorAll('*')) {
          const tag = element.localName;
          if (['script', 'iframe', 'frame', 'object', 'embed', 'meta', 'base', 'form', 'style', 'link'].includes(tag)) bad.push(tag);
          for (const attribute of element.attributes) {
            if (/^on/i.test(attribute.name) || /^\\s*(javascript|vbscript|data:text)/i.test(attribute.value)) bad.push(tag + '@' + attribute.name + '=' + attribute.value);
          }
        }
        return bad;
      })()`);
      assert.deepEqual(found, []);
    }],
    ['the preview shows the rendered note, not a message', async () => {
      const blocks = await session.evaluate(`${preview}.querySelectorAll('[data-line]').length`);
      assert.ok(blocks > 50, `only ${blocks} blocks rendered`);
      assert.equal(await session.evaluate(`document.querySelector('[data-testid="markdown-preview-message"]') === null`), true);
    }],
    ['the hooks would have noticed a call', async () => {
      assert.deepEqual(await session.evaluate(`(() => { window.alert('probe'); return window.__xssCalls.splice(0); })()`), ['alert:probe']);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
