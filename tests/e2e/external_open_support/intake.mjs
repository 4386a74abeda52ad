// Helpers of the gui tests of files opened from outside: commands through the page's bridge, and
// what the page shows once it has taken the files in.
import { spawn } from 'node:child_process';
import { waitFor } from '../lib/webdriver.mjs';

/** Runs `vornalith ARGS` in `cwd` beside the running program; answers how it exited. */
export function secondLaunch(home, args, cwd) {
  const child = spawn(process.env.VORNALITH_BIN, args, { cwd, env: { ...process.env, ...home.env }, stdio: ['ignore', 'ignore', 'inherit'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the second launch did not exit within 10 s'));
    }, 10000);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal });
    });
  });
}

/** Invokes a command through the window's bridge; answers the parsed result or throws the error. */
export async function invoke(session, cmd, args = {}) {
  const [ok, body] = await session.evaluate(
    `window.webkit.messageHandlers.vornalith.postMessage({ cmd: ${JSON.stringify(cmd)}, args: ${JSON.stringify(JSON.stringify(args))} })`
  );
  const value = JSON.parse(body);
  if (!ok) throw new Error(`${cmd} failed: ${body}`);
  return value;
}

/** The path of the document the title bar names, once it is `path`. */
export const waitForOpenedDocument = (session, path, timeout = 20000) =>
  waitFor(
    () => session.evaluate(`document.querySelector('[data-testid="title-file-name"]')?.dataset.documentPath === ${JSON.stringify(path)}`),
    { timeout, message: `the title bar to name ${path}` }
  );

/** Waits for a toast whose text satisfies `matches`; answers every toast text shown then. */
export const waitForToast = (session, matches, message) =>
  waitFor(
    async () => {
      const texts = await session.evaluate(`[...document.querySelectorAll('[data-testid="toast-message"]')].map((n) => n.textContent)`);
      return texts.some(matches) && texts;
    },
    { timeout: 15000, message }
  );

/** The paths of the recent-files list, most recent first. */
export async function recentPaths(session) {
  const entries = await invoke(session, 'get_recent_files');
  return entries.map((entry) => entry.path);
}
