// The title bar's window buttons and drag region on the real program, under a window manager.
import { execFileSync } from 'node:child_process';
import { runChecks, withProgram } from './lib/webdriver.mjs';
import { click, doubleClickAt, sleep, startWindowManager, waitFor, waitForShell } from './shell_support/support.mjs';

const stopWindowManager = await startWindowManager();

// The ICCCM states the window manager gave the program's windows: "Normal" or "Iconic".
function windowStates() {
  const tree = execFileSync('xwininfo', ['-root', '-tree']).toString();
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+) "Vornalith"/gm)].map((match) => match[1]);
  return ids
    .map((id) => execFileSync('xprop', ['-id', id, 'WM_STATE']).toString().match(/window state: (\w+)/)?.[1])
    .filter(Boolean);
}

const maximized = (session) =>
  session.evaluate(`document.querySelector('[data-testid="window-maximize"]').dataset.maximized`);

let failed = 1;
try {
  failed = await withProgram({}, async (session) => {
    await waitForShell(session);
    const screen = await session.evaluate(`({ width: screen.width, height: screen.height })`);

    return runChecks([
      ['the maximize button maximizes and restores', async () => {
        const before = await session.getWindowRect();
        await click(session, '[data-testid="window-maximize"]');
        await waitFor(async () => (await maximized(session)) === 'true', { message: 'the maximized state' });
        const rect = await waitFor(async () => {
          const now = await session.getWindowRect();
          return now.width >= screen.width - 20 && now;
        }, { message: 'the window to fill the screen' });
        if (rect.height < screen.height - 80) throw new Error(`maximized height ${rect.height} of ${screen.height}`);
        const label = await session.evaluate(`document.querySelector('[data-testid="window-maximize"]').getAttribute('aria-label')`);
        if (label !== 'Restore') throw new Error(`the button reads ${label}`);
        await click(session, '[data-testid="window-maximize"]');
        await waitFor(async () => (await maximized(session)) === 'false', { message: 'the restored state' });
        await waitFor(async () => (await session.getWindowRect()).width === before.width, { message: 'the old width' });
      }],

      ['a double press on the empty title bar maximizes, and again restores', async () => {
        const { x, y } = await session.evaluate(`(() => {
          const bar = document.querySelector('[data-testid="title-bar"]').getBoundingClientRect();
          return { x: Math.round(bar.left + bar.width * 0.3), y: Math.round(bar.top + bar.height / 2) };
        })()`);
        await doubleClickAt(session, x, y);
        await waitFor(async () => (await maximized(session)) === 'true', { message: 'maximize by double press' });
        // Past the double-click time, so the next two presses count as a new double press.
        await sleep(800);
        await doubleClickAt(session, x, y);
        await waitFor(async () => (await maximized(session)) === 'false', { message: 'restore by double press' });
      }],

      ['the minimize button iconifies the window', async () => {
        if (!windowStates().includes('Normal')) throw new Error(`window states before: ${windowStates()}`);
        // Clicked from the page: a WebDriver click waits for a rendering update that an iconified
        // window never makes.
        await session.evaluate(`document.querySelector('[data-testid="window-minimize"]').click()`);
        await waitFor(() => windowStates().includes('Iconic'), { message: `an iconic window (have ${windowStates()})` });
      }]
    ]);
  });
} finally {
  stopWindowManager();
}
process.exit(failed ? 1 : 0);
