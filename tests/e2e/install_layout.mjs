// The installed program: `cmake --install` into a temporary prefix lays out the program, its web
// extension, the formatter helper, the desktop entry, metainfo, icons and licence; the desktop's
// validators accept the entry and the metainfo; the installed program opens its window with the
// extension loaded and formats code through the installed helper; and a copy moved away from its
// extension refuses to start.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runChecks, withProgram } from './lib/webdriver.mjs';
import { invoke } from './external_open_support/intake.mjs';

const APP_ID = 'app.vornalith.Vornalith';
const EXTENSION = 'lib/vornalith/web-extensions/vornalith-web-extension.so';
const work = mkdtempSync(join(tmpdir(), 'vornalith-install-'));
const prefix = join(work, 'prefix');
const program = join(prefix, 'bin/vornalith');
execFileSync('cmake', ['--install', process.env.VORNALITH_BUILD_DIR, '--prefix', prefix], { stdio: 'pipe' });

const pngSize = (file) => {
  const bytes = readFileSync(file);
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG', file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
};

const failed = await runChecks([
  ['the prefix holds the program, its extension, formatter helper, entry, metainfo, icons and licence', async () => {
    const expected = ['bin/vornalith', EXTENSION, 'libexec/vornalith/vornalith-formatter',
      `share/applications/${APP_ID}.desktop`, `share/metainfo/${APP_ID}.metainfo.xml`, 'share/doc/vornalith/LICENSE'];
    assert.deepEqual(expected.filter((file) => !existsSync(join(prefix, file))), []);
    for (const size of [32, 128, 256]) {
      assert.deepEqual(pngSize(join(prefix, `share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`)), [size, size]);
    }
    assert.match(readFileSync(join(prefix, 'share/doc/vornalith/LICENSE'), 'utf8'), /^MIT License\n/);
  }],

  ['desktop-file-validate and appstreamcli accept the entry and the metainfo', async () => {
    execFileSync('desktop-file-validate', [join(prefix, `share/applications/${APP_ID}.desktop`)], { stdio: 'pipe' });
    execFileSync('appstreamcli', ['validate', '--no-net', join(prefix, `share/metainfo/${APP_ID}.metainfo.xml`)],
                 { stdio: 'pipe' });
  }],

  ['the installed program opens its window with the web extension, answers get_app_info and formats through its helper', async () => {
    await withProgram({ binary: program }, async (session) => {
      const info = await invoke(session, 'get_app_info');
      assert.equal(info.appName, 'Vornalith');
      // The metainfo's newest release is the version the program reports.
      const metainfo = readFileSync(join(prefix, `share/metainfo/${APP_ID}.metainfo.xml`), 'utf8');
      assert.equal(metainfo.match(/<release version="([^"]+)"/)?.[1], info.appVersion);
      assert.equal(await session.evaluate('typeof window.__VORNALITH_IPC_RAW__'), 'function');
      // Without the helper below its prefix the action answers that the formatters are missing.
      const formatted = await invoke(session, 'execute_transformation', {
        request: { actionId: 'css.format', text: 'a{color:red}', requestId: 1 },
        onEvent: '__CHANNEL__:1'
      });
      assert.equal(formatted.message, 'Formatted CSS.');
    });
  }],

  ['a copy moved away from its web extension refuses to start with one sentence', async () => {
    const moved = join(work, 'moved');
    mkdirSync(moved);
    copyFileSync(program, join(moved, 'vornalith'));
    chmodSync(join(moved, 'vornalith'), 0o755);
    const run = spawnSync(join(moved, 'vornalith'), [], { encoding: 'utf8', timeout: 30000 });
    assert.equal(run.status, 1, run.stderr);
    assert.equal(run.stderr,
      `Vornalith cannot start: its web extension ${EXTENSION} is in no folder above ${moved}.\n`);
  }]
]);
rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
