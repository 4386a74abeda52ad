// A page that no longer runs its scripts cannot keep the window open: the desktop's close still
// ends the program once the close flush's time is up. A live page keeps the window while it asks.
import { runChecks, sleep, withProgram, waitFor } from './lib/webdriver.mjs';
import { startWindowManager, visibleWindows, waitForShell, xdotool } from './shell_support/support.mjs';

// Alt+F4 through the window manager: the same close request as the title bar's close of a desktop.
function closeFromDesktop() {
  const [window] = visibleWindows();
  xdotool('windowactivate', '--sync', String(window));
  xdotool('key', 'alt+F4');
}

const stopWindowManager = await startWindowManager();
let failed;
try {
  failed = await withProgram({}, async (session) => {
    await waitForShell(session);
    return runChecks([
      ['a hung page does not keep the window open', async () => {
        // The page stops answering: its next task loops forever. It has hung once a script gets no answer
        // within a second (that script's request stays open until the program has ended).
        await session.executeScript('setTimeout(() => { for (;;) {} }, 0); return 1;');
        await waitFor(() => Promise.race([session.executeScript('return 1;').then(() => false, () => false),
                                          sleep(1000).then(() => true)]),
                      { message: 'the page to stop answering' });
        const started = Date.now();
        closeFromDesktop();
        await waitFor(() => Promise.resolve(visibleWindows().length === 0), {
          timeout: 15000,
          message: 'the window of the hung page to close'
        });
        const waited = Date.now() - started;
        if (waited < 2500) throw new Error(`the window closed after ${waited} ms, before the page had its time`);
      }]
    ]);
  });
} finally {
  stopWindowManager();
}
process.exit(failed ? 1 : 0);
