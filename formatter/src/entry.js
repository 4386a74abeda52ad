// The formatters the core runs in its own JavaScript context. The core calls
// `vornalithFormat(kind, text, optionsJson)` and reads the settled answer from
// `vornalithAnswer` ({text} or {error}) once the call has returned: prettier answers through a
// promise, whose jobs the engine runs before the call gives control back.
import './environment.js';
import * as prettier from 'prettier/standalone';
import * as babel from 'prettier/plugins/babel';
import * as estree from 'prettier/plugins/estree';
import * as typescript from 'prettier/plugins/typescript';
import * as postcss from 'prettier/plugins/postcss';
import * as html from 'prettier/plugins/html';
import * as yaml from 'prettier/plugins/yaml';
import * as markdown from 'prettier/plugins/markdown';
import * as svelte from 'prettier-plugin-svelte/browser';
import { format as formatSql } from 'sql-formatter';
import { checkSvelteBlocks } from './svelte-blocks.js';

const plugins = [babel, estree, typescript, postcss, html, yaml, markdown, svelte];

// One line for the user: the first line of the formatter's message (prettier appends a code frame).
function describe(error) {
  if (/Maximum call stack size exceeded/.test(error && error.message)) return 'The text is nested too deeply to format.';
  const message = String(error && error.message !== undefined ? error.message : error);
  return message.split('\n')[0].trim() || 'The formatter failed.';
}

async function run(kind, text, options) {
  if (kind === 'sql') {
    const formatted = formatSql(text, options);
    return formatted;
  }
  if (kind === 'svelte') {
    // prettier keeps a block whose embedded formatter fails as written and says nothing; the user
    // is told instead, with lines counted from the component's first line.
    const failures = await checkSvelteBlocks(prettier, plugins, text, options);
    if (failures.length > 0) {
      throw new Error('failed to format code with external formatter:\n' + failures.map((f) => f + '\n').join(''));
    }
  }
  return prettier.format(text, { ...options, plugins });
}

globalThis.vornalithFormat = function (kind, text, optionsJson) {
  globalThis.vornalithAnswer = undefined;
  let options;
  try {
    options = JSON.parse(optionsJson);
  } catch (error) {
    globalThis.vornalithAnswer = { error: describe(error) };
    return;
  }
  Promise.resolve()
    .then(() => run(kind, text, options))
    .then(
      (formatted) => {
        globalThis.vornalithAnswer = { text: formatted };
      },
      (error) => {
        globalThis.vornalithAnswer = {
          error: kind === 'svelte' && /^failed to format code/.test(error && error.message) ? error.message : describe(error)
        };
      }
    );
};
