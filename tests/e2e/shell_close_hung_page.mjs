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
        // The loop starts a moment after this script has answered: started at once, it could stall the
        // page before the answer left it, and the test then waited for it for ever.
        await session.executeScript('setTimeout(() => { for (;;) {} }, 200); return 1;');
        await waitFor(() => Promise.race([session.executeScript('return 1;').then(() => false, () => false),
                                          sleep(1000).then(() => true)]),
                      { message: 'the page to stop answering' });
        const started = Date.now();
        closeFromDesktop();
        // A key the window manager missed (seen once in a dozen runs under load) is pressed again once
        // the close flush's 3 s are over, so only a close that never ends the program fails.
        let pressed = started;
        await waitFor(() => {
          if (visibleWindows().length === 0) return true;
          if (Date.now() - pressed > 4000) {
            console.log('# the window is still open 4 s after Alt+F4: pressing it again');
            closeFromDesktop();
            pressed = Date.now();
          }
          return false;
        }, {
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
