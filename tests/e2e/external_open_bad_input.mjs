// Bad input on the command line: a directory, a missing file, a 300 MB file and a FIFO are skipped
// and counted; a name that is not valid UTF-8 is still a path (relative, even with a leading "-")
// and its file opens. The program starts normally either way.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, closeSync, ftruncateSync, mkdirSync, openSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, withProgram } from './lib/webdriver.mjs';
import { waitForShell } from './shell_support/support.mjs';
import { invoke, waitForOpenedDocument, waitForToast } from './external_open_support/intake.mjs';

const home = makeHome();
const folder = join(home.home, 'incoming');
mkdirSync(join(folder, 'a-directory'), { recursive: true });
const big = join(folder, 'big.log');
const fd = openSync(big, 'w');
ftruncateSync(fd, 300 * 1024 * 1024); // sparse: no 300 MB written
closeSync(fd);
const fifo = join(folder, 'pipe');
execFileSync('mkfifo', [fifo]);

// "-bad<0xFF>name.txt": WebDriver passes arguments as JSON text, so a wrapper adds the raw bytes and
// starts the program from the folder, making the name relative.
const badName = Buffer.concat([Buffer.from('-bad'), Buffer.from([0xff]), Buffer.from('name.txt')]);
writeFileSync(Buffer.concat([Buffer.from(folder + '/'), badName]), 'kept as a path\n');
const wrapper = join(home.home, 'launch-with-bad-name.sh');
writeFileSync(wrapper, Buffer.concat([
  Buffer.from(`#!/bin/sh\ncd '${folder}' && exec '${process.env.VORNALITH_BIN}' "$@" '`), badName, Buffer.from(`'\n`)
]));
chmodSync(wrapper, 0o755);

const skipped = [join(folder, 'a-directory'), join(folder, 'missing.txt'), big, fifo];

const failed = await withProgram({ home, binary: wrapper, args: skipped }, async (session) => {
  await waitForShell(session);
  return runChecks([
    ['the four bad paths are counted as skipped', async () => {
      const toasts = await waitForToast(session, (text) => text.includes('could not be opened'), 'the skipped-files warning');
      assert.deepEqual(toasts, ['4 files could not be opened because they were invalid, unavailable, or too large.']);
    }],

    ['the file with the invalid UTF-8 name opens, shown with a replacement character', async () => {
      await waitForOpenedDocument(session, `${realpathSync(folder)}/-bad\uFFFDname.txt`);
      const text = await session.evaluate(`document.querySelector('[data-testid="editor"] .cm-content')?.textContent`);
      assert.equal(text, 'kept as a path');
    }],

    ['the program answers commands', async () => {
      assert.equal((await invoke(session, 'get_app_info')).appName, 'Vornalith');
      assert.equal(await invoke(session, 'take_external_open_request'), null);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
