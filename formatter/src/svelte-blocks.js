// The script and style blocks of a Svelte component and which of them are formatted: scripts in
// JavaScript or TypeScript, styles in CSS, SCSS or Less. Everything else ("cjs", "cts", JSON,
// unknown kinds) stays as written.
const SCRIPT_KINDS = {
  '': 'babel-ts',
  js: 'babel-ts',
  javascript: 'babel-ts',
  module: 'babel-ts',
  jsx: 'babel-ts',
  mjs: 'babel-ts',
  ts: 'typescript',
  typescript: 'typescript',
  tsx: 'typescript',
  mts: 'typescript'
};
const STYLE_KINDS = { '': 'css', css: 'css', scss: 'scss', less: 'less' };

function langOf(attributes) {
  const match = /\s(?:lang|type)\s*=\s*["']?([^"'\s>]*)/.exec(attributes);
  return match ? match[1].replace(/^text\//, '') : '';
}

// The parser for a block's tag and attributes, or null when the block is left as written.
export function blockParser(tag, attributes) {
  const kinds = tag === 'script' ? SCRIPT_KINDS : STYLE_KINDS;
  return Object.prototype.hasOwnProperty.call(kinds, langOf(attributes)) ? kinds[langOf(attributes)] : null;
}

// Moves the line numbers of a formatter's message ("(3:5)", "line 3, column 5", ":3:5") by the
// lines before the block, so that they count from the component's first line.
export function shiftLines(message, offset) {
  return message
    .replace(/\((\d+):(\d+)\)/g, (_, line, column) => `(${Number(line) + offset}:${column})`)
    .replace(/\b([Ll]ine)(\s*)(\d+)(\s*,?\s*)([Cc]ol(?:umn)?)(\s*)(\d+)/g,
      (_, word, s1, line, s2, col, s3, column) => `${word}${s1}${Number(line) + offset}${s2}${col}${s3}${column}`);
}

// The messages of the blocks whose formatter fails, in document order.
export async function checkSvelteBlocks(prettier, plugins, text, options) {
  const failures = [];
  const pattern = /<(script|style)(\s[^>]*)?>([\s\S]*?)<\/\1\s*>/g;
  for (const match of text.matchAll(pattern)) {
    const parser = blockParser(match[1], match[2] || '');
    if (!parser) continue;
    const contentStart = match.index + match[0].indexOf('>') + 1;
    const linesBefore = text.slice(0, contentStart).split('\n').length - 1;
    try {
      await prettier.format(match[3], { ...options, parser, plugins });
    } catch (error) {
      const first = String(error && error.message !== undefined ? error.message : error).split('\n')[0];
      failures.push(shiftLines(first, linesBefore));
    }
  }
  return failures;
}
