// Hostile requests through the real window's command bridge: arguments nested far too deep, a NUL
// in a command name or in the argument text, and a wrong value megabytes long. Each is refused with
// one sentence, and the program goes on answering.
import assert from 'node:assert/strict';
import { runChecks, withProgram } from './lib/webdriver.mjs';

// Posts straight to the script-message handler, past the page's own bridge module; answers the
// raw reply `[ok, json-text, count]`.
const post = (cmd, args) => `(async () => {
  const handler = window.webkit.messageHandlers.vornalith;
  const send = Object.getPrototypeOf(handler).postMessage;
  const reply = await send.call(handler, { cmd: ${cmd}, args: ${args} });
  return [reply[0], reply[1]];
})()`;

const stillAnswers = async (page) => {
  const [ok, text] = await page.evaluate(post(`'get_app_info'`, `'{}'`));
  assert.equal(ok, true);
  assert.equal(JSON.parse(text).appName, 'Vornalith');
};

const failed = await withProgram({ binary: process.env.VORNALITH_BIN }, (page) =>
  runChecks([
    ['arguments nested 50,000 levels deep, then another member, are refused and the program lives', async () => {
      const args = `'{"a":' + '['.repeat(50000) + ']'.repeat(50000) + ',"b":1}'`;
      const [ok, text] = await page.evaluate(post(`'get_app_info'`, args));
      assert.equal(ok, false);
      assert.equal(JSON.parse(text), 'invalid args for command `get_app_info`: the arguments are not JSON');
      await stillAnswers(page);
    }],

    ['nesting within the bound is still read', async () => {
      const args = `'{"a":' + '['.repeat(500) + ']'.repeat(500) + '}'`;
      const [ok] = await page.evaluate(post(`'get_app_info'`, args));
      assert.equal(ok, true);
    }],

    ['a command name with a NUL names no command', async () => {
      const [ok, text] = await page.evaluate(post(`'get_app_info\\u0000x'`, `'{}'`));
      assert.equal(ok, false);
      assert.equal(JSON.parse(text), 'Command get_app_info\u0000x not found');
    }],

    ['argument text with a NUL is not JSON', async () => {
      const [ok, text] = await page.evaluate(post(`'get_app_info'`, `'{}\\u0000{"x":1}'`));
      assert.equal(ok, false);
      assert.equal(JSON.parse(text), 'invalid args for command `get_app_info`: the arguments are not JSON');
    }],

    ['an argument error shows at most 100 characters of a 2 MB value', async () => {
      const args = `JSON.stringify({ target: 'x'.repeat(2 * 1024 * 1024) })`;
      const [ok, text] = await page.evaluate(post(`'open_about_link'`, args));
      assert.equal(ok, false);
      const message = JSON.parse(text);
      assert.ok(message.length < 300, `${message.length} characters`);
      assert.ok(message.includes('x'.repeat(100) + '\u2026'), message);
      await stillAnswers(page);
    }],
  ]));
process.exit(failed ? 1 : 0);
