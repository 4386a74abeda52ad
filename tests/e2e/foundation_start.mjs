// Start-up failures end the program with one message, before any window opens.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks } from './lib/webdriver.mjs';

const home = makeHome();
const failed = await runChecks([
  ['a data folder that cannot be created ends start-up with the storage message', async () => {
    // The data home is a plain file, so the application data directory cannot be made inside it.
    const blocker = join(home.home, 'not-a-folder');
    writeFileSync(blocker, '');
    const run = spawnSync(process.env.VORNALITH_BIN, [], {
      env: { ...process.env, ...home.env, XDG_DATA_HOME: blocker },
      encoding: 'utf8',
      timeout: 30000
    });
    assert.notEqual(run.status, 0);
    assert.match(run.stderr, /^Failed to setup app: error encountered during setup hook: Failed to initialize app storage: .+$/m);
  }]
]);
home.remove();
process.exit(failed ? 1 : 0);
