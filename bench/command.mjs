#!/usr/bin/env node
// The whole command through vornalith-invoke beside the standard tool, round by round in the same
// run: Base64 encoding of 100 MiB against `base64 -w0`, its SHA-256 digest against `sha256sum` (a
// small answer: the request's reading alone), sorting 1,000,000 lines against
// `LC_ALL=C sort`, the Markdown preview of 5 MiB against the `cmark-gfm` command, and the sidebar's
// first search over the 10,000-note library against `rg -i -c`. The inputs are the engine
// benchmarks' own (bench_transform_text's notes-like lines, bench_markdown's document, the library
// of scripts/make-search-fixture), so the engine and command figures can be set side by side. Each
// request is one line of line mode, read from a file in the page cache; the tool's answer lines
// and the standard tool's output go to /dev/null. The tool runs with its own home and data folder.
//   node bench/command.mjs [build folder] [rounds] [library folder]
// (defaults: build, 5, $TMPDIR/vornalith-search-fixture, made when missing); build the target
// vornalith-invoke first. BENCH_ONLY names the cases to run, separated by commas: base64, sha256,
// sort, markdown, markdown-library (5 MiB of the library's notes) and search.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(new URL('..', import.meta.url).pathname);
const build = resolve(process.argv[2] ?? join(root, 'build'));
const rounds = Number(process.argv[3] ?? 5);
const library = resolve(process.argv[4] ?? join(process.env.TMPDIR ?? '/tmp', 'vornalith-search-fixture'));
const only = process.env.BENCH_ONLY;
const invoke = join(build, 'src/vornalith-invoke');
const MiB = 1024 * 1024;

const dir = mkdtempSync(join(process.env.TMPDIR ?? tmpdir(), 'vornalith-command-'));
const home = join(dir, 'home');
mkdirSync(join(home, 'Documents'), { recursive: true });
const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config') };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const load = () => loadavg().map((value) => value.toFixed(1)).join(' ');

// bench_transform_text's make_lines, byte for byte: its xorshift64 on two 32-bit halves.
function makeLines(bytes, maxLines, halfDuplicates) {
  const words = ['the', 'note', 'server', 'config', 'value', 'Build', 'error', 'retry', 'cache', 'page', 'user',
    'id', 'token', 'path', '/usr/local/bin', 'TODO', 'fix', 'http://example.org/a', 'café', '€', 'naïve', 'Σοφία',
    '日本', 'release', '2024-06-01', 'x', 'alpha', 'Beta', 'GAMMA', 'delta', 'parseXMLDocument', 'user_id']
    .map((word) => Buffer.from(word));
  let hi = 0x9e3779b9;
  let lo = 0x7f4a7c15;
  const next = (mod) => {
    let h = ((hi << 13) | (lo >>> 19)) >>> 0;
    let l = (lo << 13) >>> 0;
    hi = (hi ^ h) >>> 0;
    lo = (lo ^ l) >>> 0;
    l = ((lo >>> 7) | (hi << 25)) >>> 0;
    h = hi >>> 7;
    hi = (hi ^ h) >>> 0;
    lo = (lo ^ l) >>> 0;
    h = ((hi << 17) | (lo >>> 15)) >>> 0;
    l = (lo << 17) >>> 0;
    hi = (hi ^ h) >>> 0;
    lo = (lo ^ l) >>> 0;
    return ((hi % mod) * 4294967296 + lo) % mod;
  };
  const text = Buffer.alloc(Math.min(bytes, 256 * MiB) + 4096);
  let size = 0;
  const starts = [];
  const sizes = [];
  const put = (buffer) => {
    buffer.copy(text, size);
    size += buffer.length;
  };
  while (size < bytes && starts.length < maxLines) {
    if (halfDuplicates && starts.length > 0 && next(2) === 0) {
      const line = next(starts.length);
      text.copy(text, size, starts[line], starts[line] + sizes[line]);
      starts.push(size);
      sizes.push(sizes[line]);
      size += sizes[line];
      continue;
    }
    const start = size;
    const count = 2 + next(10);
    for (let w = 0; w < count; w += 1) {
      if (w > 0) put(Buffer.from(next(9) === 0 ? ', ' : ' '));
      put(words[next(words.length)]);
      if (next(4) === 0) put(Buffer.from(String(next(100000))));
    }
    text[size] = 0x0a;
    size += 1;
    starts.push(start);
    sizes.push(size - start);
  }
  return text.subarray(0, Math.min(size, bytes));
}

// bench_markdown's make_document without raw HTML.
function makeDocument(limit) {
  let text = '';
  for (let n = 1; ; n += 1) {
    const section = `## Section ${n}\n\n`
      + `Some paragraph text with **bold**, *emphasis*, \`code ${n}\`, a [link](https://example.com/page/${n}) and ~~struck~~ words.\n`
      + 'A second line of the paragraph with more words, so that it reads like prose & holds a < b > c signs.\n\n'
      + `- item one with \`code\`\n- item two with [a relative link](notes/other-${n}.md)\n  - nested item\n\n`
      + '3. third\n4. fourth\n\n'
      + `- [x] done task ${n}\n- [ ] open task\n\n`
      + '> A quote with *emphasis*\n> over two lines.\n\n'
      + `| Name | Value | Note |\n|:-----|------:|:----:|\n| a${n} | 12 | ok |\n| b | 3.5 | *yes* |\n\n`
      + `\`\`\`js\nfunction f(x) {\n  return x * ${n};\n}\n\`\`\`\n\n`
      + `![diagram ${n}](img/diagram-${n}.png "Diagram")\n\n`
      + `More text ${n} in a paragraph of its own.\n\n`
      + '---\n\n';
    if (Buffer.byteLength(text) + Buffer.byteLength(section) > limit) return text;
    text += section;
  }
}

// The library's Markdown notes joined up to `limit` bytes: prose without Markdown syntax.
function libraryNotes(limit) {
  const parts = [];
  let size = 0;
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
      if (size >= limit) return;
      const path = join(folder, entry.name);
      if (entry.isDirectory() && !entry.name.startsWith('.')) walk(path);
      else if (entry.isFile() && entry.name.endsWith('.md')) {
        const note = readFileSync(path);
        if (size + note.length + 1 > limit) return;
        parts.push(note, Buffer.from('\n'));
        size += note.length + 1;
      }
    }
  };
  walk(library);
  return Buffer.concat(parts).toString();
}

function writeRequests(name, lines) {
  const path = join(dir, name);
  writeFileSync(path, lines.map((line) => `${line}\n`).join(''));
  return path;
}

const request = (command, args) => `${command} ${JSON.stringify(args)}`;
const transformRequest = (actionId, text) =>
  request('execute_transformation', { request: { actionId, text, requestId: 1 }, onEvent: '__CHANNEL__:1' });

function timeMs(command, args, input, runEnv = env) {
  const fd = input ? openSync(input, 'r') : 'ignore';
  const start = process.hrtime.bigint();
  const run = spawnSync(command, args, { stdio: [fd, 'ignore', 'inherit'], env: runEnv });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (input) closeSync(fd);
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')} exited with ${run.status}`);
  return ms;
}

// The answer lines of one run, parsed, for checking what the tool answered.
function answerLines(requests) {
  const out = execFileSync(invoke, [], { input: readFileSync(requests), env, maxBuffer: 2 ** 31 - 1 });
  return out.toString().split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

function transformResult(requests) {
  const lines = answerLines(requests);
  const answer = lines.at(-1);
  if (answer.kind !== 'replace-text') throw new Error(`the transformation answered ${JSON.stringify(answer).slice(0, 200)}`);
  return lines.filter((line) => line.message?.type === 'chunk').map((line) => line.message.text).join('');
}

const wanted = (name) => !only || only.split(',').includes(name);
// One table row, printed as soon as its case is done.
function report({ name, toolName, tool, ours, oursAll, load: loads }) {
  const all = oursAll.map((ms) => ms.toFixed(0)).join(', ');
  console.log(`| ${name} | ${toolName} ${tool.toFixed(1)} ms | ${ours.toFixed(1)} ms | ${(ours / tool).toFixed(2)}x | ${all} | ${loads} |`);
}
function compare(name, toolName, tool, ours, check) {
  check();
  tool();
  ours();  // warm: files in the page cache, the tool's pages mapped
  const toolMs = [];
  const oursMs = [];
  const before = load();
  for (let round = 0; round < rounds; round += 1) {
    toolMs.push(tool());
    oursMs.push(ours());
  }
  report({ name, toolName, tool: median(toolMs), ours: median(oursMs), oursAll: oursMs, load: `${before} / ${load()}` });
}

// bench_transform_text's notes-like text, its first 100 MiB, in a file and as a string.
let notesText;
function notes() {
  if (!notesText) {
    const text = makeLines(100 * MiB, Infinity, false);
    const file = join(dir, 'text.txt');
    writeFileSync(file, text);
    notesText = { file, text: text.toString() };
  }
  return notesText;
}

function base64Case() {
  if (!wanted('base64')) return;
  const { file, text } = notes();
  const requests = writeRequests('base64.jsonl', [transformRequest('encoding.base64-encode', text)]);
  compare('base64', 'base64 -w0', () => timeMs('base64', ['-w0', file]), () => timeMs(invoke, [], requests), () => {
    if (transformResult(requests) !== execFileSync('base64', ['-w0', file], { maxBuffer: 2 ** 31 - 1 }).toString()) {
      throw new Error('the Base64 texts differ');
    }
  });
}

function sha256Case() {
  if (!wanted('sha256')) return;
  const { file, text } = notes();
  const requests = writeRequests('sha256.jsonl', [transformRequest('hash.sha-256', text)]);
  compare('sha256', 'sha256sum', () => timeMs('sha256sum', [file]), () => timeMs(invoke, [], requests), () => {
    if (transformResult(requests) !== execFileSync('sha256sum', [file]).toString().split(' ')[0]) {
      throw new Error('the SHA-256 digests differ');
    }
  });
}

function sortCase() {
  if (!wanted('sort')) return;
  const lines = makeLines(Number.MAX_SAFE_INTEGER, 1_000_000, true);
  const file = join(dir, 'lines.txt');
  writeFileSync(file, lines);
  const requests = writeRequests('sort.jsonl', [transformRequest('text.sort-lines', lines.toString())]);
  const sortEnv = { ...env, LC_ALL: 'C' };
  const tool = () => timeMs('sort', [file], null, sortEnv);
  compare('sort', 'LC_ALL=C sort', tool, () => timeMs(invoke, [], requests), () => {
    const sorted = execFileSync('sort', [file], { env: sortEnv, maxBuffer: 2 ** 31 - 1 }).toString();
    if (transformResult(requests) !== sorted) throw new Error('the sorted texts differ');
  });
}

function markdownCase(name, makeText) {
  if (!wanted(name)) return;
  const text = makeText();
  const file = join(dir, `${name}.md`);
  writeFileSync(file, text);
  const requests = writeRequests(`${name}.jsonl`, [request('render_markdown_preview', { content: text })]);
  const cmark = ['-e', 'table', '-e', 'strikethrough', '-e', 'tasklist', '--sourcepos', file];
  compare(name, 'cmark-gfm', () => timeMs('cmark-gfm', cmark), () => timeMs(invoke, [], requests), () => {
    const [answer] = answerLines(requests);
    if (!answer.bytes) throw new Error(`the preview answered ${JSON.stringify(answer).slice(0, 200)}`);
  });
}

// Line mode answers each request before it runs the next: the time from start to the first answer
// (a cheap command) is the tool's start, the rest the searches alone.
function searchRun(requests) {
  return new Promise((done, failed) => {
    const start = process.hrtime.bigint();
    const times = [];
    const input = openSync(requests, 'r');
    const child = spawn(invoke, [], { stdio: [input, 'pipe', 'inherit'], env });
    closeSync(input);
    child.stdout.setEncoding('utf8');
    let pending = '';
    child.stdout.on('data', (data) => {
      pending += data;
      for (let end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        times.push({ ms: Number(process.hrtime.bigint() - start) / 1e6, answer: JSON.parse(pending.slice(0, end)) });
        pending = pending.slice(end + 1);
      }
    });
    child.on('close', (code) => (code === 0 ? done(times) : failed(new Error(`vornalith-invoke exited with ${code}`))));
  });
}

async function searchCase() {
  if (!wanted('search')) return;
  // The notes folder is the default one in the tool's home (only the folder picker sets another): a
  // copy of the library made of hard links, so the same files in the same page cache.
  execFileSync('cp', ['-al', library, join(home, 'Documents/Vornalith')]);
  const query = { query: 'meeting budget', filterMode: 'jottas', requestId: 1 };
  const requests = writeRequests('search.jsonl', [
    request('resolve_notes_root', {}),
    request('search_sidebar_files', query),
    request('search_sidebar_files', { ...query, requestId: 2 }),
  ]);
  const rg = () => timeMs('rg', ['-i', '-c', '-e', 'meeting', '-e', 'budget', library]);
  const check = (times) => {
    if (times.length !== 3 || times.slice(1).some(({ answer }) => !Array.isArray(answer) || answer.length !== 80)) {
      throw new Error(`the search answered ${JSON.stringify(times).slice(0, 300)}`);
    }
  };
  check(await searchRun(requests));
  rg();
  const rgMs = [];
  const starts = [];
  const firsts = [];
  const seconds = [];
  const wholes = [];
  const before = load();
  for (let round = 0; round < rounds; round += 1) {
    rgMs.push(rg());
    const times = await searchRun(requests);
    check(times);
    starts.push(times[0].ms);
    firsts.push(times[1].ms - times[0].ms);
    seconds.push(times[2].ms - times[1].ms);
    wholes.push(times[1].ms);
  }
  const after = load();
  const rgMedian = median(rgMs);
  const row = (name, values) =>
    report({ name, toolName: 'rg -i -c', tool: rgMedian, ours: median(values), oursAll: values, load: `${before} / ${after}` });
  row('search: from the start of the tool to the first search\'s answer', wholes);
  row('search: start of the tool (to a first, cheap answer)', starts);
  row('search: the first search', firsts);
  row('search: the same search again', seconds);
}

try {
  console.log(`${invoke}: ${rounds} rounds, the standard tool and the command in turn; medians`);
  console.log('| case | standard tool | through vornalith-invoke | ratio | every round (ms) | load average before / after |');
  console.log('|---|---|---|---|---|---|');
  if ((wanted('search') || wanted('markdown-library')) && !existsSync(library)) {
    execFileSync(join(root, 'scripts/make-search-fixture'), [library], { stdio: 'inherit' });
  }
  base64Case();
  sha256Case();
  notesText = undefined;
  sortCase();
  markdownCase('markdown', () => makeDocument(5 * MiB));
  markdownCase('markdown-library', () => libraryNotes(5 * MiB));
  await searchCase();
  const sizes = readdirSync(dir).filter((name) => name.endsWith('.jsonl')).map((name) => `${name} ${(statSync(join(dir, name)).size / MiB).toFixed(1)} MiB`);
  console.log(`request lines: ${sizes.join(', ')}`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
