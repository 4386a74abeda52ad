// vornalith-invoke as a program reads it: in line mode every line of standard output is one JSON
// value (one answer per request, events and channel messages as they happen); the one-shot mode
// prints the bare answer and sends events and channel messages to standard error.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const tool = process.env.VORNALITH_INVOKE;
const home = mkdtempSync(join(tmpdir(), 'vornalith-invoke-'));
mkdirSync(join(home, 'Documents'));
const env = {
  ...process.env,
  HOME: home,
  XDG_DATA_HOME: join(home, '.local/share'),
  XDG_CONFIG_HOME: join(home, '.config'),
  XDG_CACHE_HOME: join(home, '.cache'),
  XDG_DOCUMENTS_DIR: join(home, 'Documents')
};
const run = (args, input) => spawnSync(tool, args, { env, input, encoding: 'utf8', timeout: 30000 });

const markdown = '# Title\n\nline one\nline two';
const html = '<h1 data-line="1">Title</h1>\n<p data-line="3">line one\nline two</p>\n';
const sha256 = (requestId, channel) =>
  `execute_transformation {"request":{"actionId":"hash.sha-256","text":"abc","requestId":${requestId}},"onEvent":"__CHANNEL__:${channel}"}`;

let failures = 0;
async function check(name, fn) {
  try {
    await fn();
    console.log(`ok - ${name}`);
  } catch (error) {
    failures += 1;
    console.log(`not ok - ${name}\n${error.stack}`);
  }
}

try {
  await check('line mode: one JSON line per answer, event and channel message', () => {
    const requests = [
      'get_app_info',
      `render_markdown_preview ${JSON.stringify({ content: markdown })}`,
      'no_such_command {}',
      'get_app_setting {"key":',
      '',
      sha256(1, 7),
      'save_untitled_jotta {"content":"hello world\\n","languageHint":"auto","eol":"lf","encoding":"utf-8"}'
    ];
    const result = run([], requests.join('\n') + '\n');
    assert.equal(result.stderr, '');
    assert.equal(result.status, 1, 'a failed request makes the exit status 1');
    const lines = result.stdout.split('\n');
    assert.equal(lines.pop(), '', 'the output ends with a line break');
    const values = lines.map((line) => JSON.parse(line));
    const isMessage = (value) => value && typeof value === 'object' && ('event' in value || 'channel' in value);
    const answers = values.filter((value) => !isMessage(value));
    assert.equal(answers.length, 6, 'one answer per request; the empty line is none');
    assert.equal(answers[0].appName, 'Vornalith');
    assert.equal(Buffer.from(answers[1].bytes, 'base64').toString('utf8'), html);
    assert.deepEqual(answers[2], { error: 'Command no_such_command not found' });
    assert.deepEqual(answers[3], { error: 'The arguments are not valid JSON.' });
    assert.equal(answers[4].kind, 'replace-text');
    assert.equal(answers[5].source, 'jottas');

    // A request's messages come before its answer.
    const digest = values.findIndex((value) => value.kind === 'replace-text');
    const channel = values.slice(0, digest).filter((value) => value.channel !== undefined);
    assert.deepEqual(channel.map((value) => [value.channel, value.message.type]), [[7, 'progress'], [7, 'chunk']]);
    assert.equal(channel[1].message.text, 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
    const saved = values.findIndex((value) => value.source === 'jottas');
    assert.deepEqual(values[saved - 1], { event: 'files://recent-updated', payload: null });
  });

  await check('line mode answers each request while the input stays open', async () => {
    // As a program drives it: one request, then wait for its answer before writing the next.
    const child = spawn(tool, [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
    const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    const nextAnswer = async (request) => {
      child.stdin.write(request + '\n');
      const timeout = new Promise((_, reject) => {
        const timer = setTimeout(() => reject(new Error(`no answer to ${request.split(' ')[0]} within 15 s`)), 15000);
        timer.unref();
      });
      for (;;) {
        const line = await Promise.race([lines.next(), timeout]);
        assert.ok(!line.done, 'the output ended before the answer');
        const value = JSON.parse(line.value);
        if (!('event' in value) && !('channel' in value)) return value;
      }
    };
    try {
      assert.equal((await nextAnswer('get_app_info')).appName, 'Vornalith');
      const preview = await nextAnswer(`render_markdown_preview ${JSON.stringify({ content: markdown })}`);
      assert.equal(Buffer.from(preview.bytes, 'base64').toString('utf8'), html);
      assert.equal((await nextAnswer(sha256(2, 3))).kind, 'replace-text');
      child.stdin.end();
      assert.equal(await exited, 0);
    } finally {
      child.kill();
    }
  });

  await check('one-shot: the bare answer on standard output, raw bytes unframed', () => {
    const json = run(['get_app_info']);
    assert.equal(json.status, 0);
    assert.equal(JSON.parse(json.stdout).appName, 'Vornalith');
    const bytes = run(['render_markdown_preview', JSON.stringify({ content: markdown })]);
    assert.equal(bytes.status, 0);
    assert.equal(bytes.stdout, html);
  });

  await check('one-shot: failures, events and channel messages on standard error', () => {
    const failed = run(['no_such_command', '{}']);
    assert.equal(failed.status, 1);
    assert.equal(failed.stdout, '');
    assert.equal(failed.stderr, '"Command no_such_command not found"\n');
    const streamed = run(sha256(1, 1).split(' '));
    assert.equal(streamed.status, 0);
    assert.equal(JSON.parse(streamed.stdout).kind, 'replace-text');
    const channel = streamed.stderr.split('\n').filter((line) => line.startsWith('channel '));
    assert.deepEqual(channel.map((line) => JSON.parse(line.slice('channel '.length)).type), ['progress', 'chunk']);
    const saved = run(['save_untitled_jotta', '{"content":"second note\\n","languageHint":"auto","eol":"lf","encoding":"utf-8"}']);
    assert.equal(saved.status, 0);
    assert.match(saved.stderr, /^event files:\/\/recent-updated null$/m);
  });

  await check('one-shot: a lone surrogate or a key given twice refuses the request', () => {
    const transform = (request) =>
      run(['execute_transformation', `{"request":${request},"onEvent":"__CHANNEL__:1"}`]);
    for (const text of ['\\udc00', '\\ud800', '\\udc00x', 'a\\udfff']) {
      const refused = transform(`{"actionId":"stats.count-characters","text":"${text}","requestId":1}`);
      assert.equal(refused.status, 1, text);
      assert.equal(refused.stderr, '"The arguments are not valid JSON."\n', text);
    }
    const twice = transform('{"actionId":"convert.ascii-to-hex","text":"a","requestId":1,"actionId":"hash.sha-256"}');
    assert.equal(twice.status, 1);
    assert.equal(twice.stderr, '"invalid args `request` for command `execute_transformation`: duplicate field `actionId`"\n');
  });
} finally {
  rmSync(home, { recursive: true, force: true });
}
process.exit(failures ? 1 : 0);
