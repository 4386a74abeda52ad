// What the shell keeps across starts: the theme and the sidebar width.
import { makeHome, runChecks, withProgram } from './lib/webdriver.mjs';
import { click, dragTo, storedSetting, waitForPage, waitForSetting, waitForShell } from './shell_support/support.mjs';

const home = makeHome();
const run = (body) => withProgram({ home }, async (session) => {
  await waitForShell(session);
  return body(session);
});

const isDark = (session) => session.evaluate(`document.documentElement.classList.contains('dark')`);
// The sidebar pane's share of the pane group, in percent.
const sidebarShare = (session) =>
  session.evaluate(`(() => {
    const pane = document.querySelector('[data-testid="sidebar-pane"]');
    return pane ? (pane.getBoundingClientRect().width / pane.parentElement.getBoundingClientRect().width) * 100 : -1;
  })()`);

async function dragSidebarTo(session, percent) {
  const width = await session.evaluate(`document.querySelector('[data-testid="sidebar-pane"]').parentElement.getBoundingClientRect().width`);
  const y = await session.evaluate(`(() => { const r = document.querySelector('[data-testid="sidebar-resize-handle"]').getBoundingClientRect(); return r.top + r.height / 2; })()`);
  await dragTo(session, '[data-testid="sidebar-resize-handle"]', (width * percent) / 100, Math.round(y));
}

async function expectShare(session, expected) {
  await waitForPage(
    session,
    `(() => { const pane = document.querySelector('[data-testid="sidebar-pane"]'); const share = pane.getBoundingClientRect().width / pane.parentElement.getBoundingClientRect().width * 100; return Math.abs(share - ${expected}) < 0.6; })()`,
    `the sidebar at ${expected}% (now ${(await sidebarShare(session)).toFixed(1)}%)`
  );
}

let failed = 0;
try {
  failed += await run((session) =>
    runChecks([
      ['the theme toggle switches the theme and stores it', async () => {
        const dark = await isDark(session);
        await click(session, '[data-testid="theme-toggle"]');
        await waitForPage(session, `document.documentElement.classList.contains('dark') === ${!dark}`, 'the theme to switch');
        await waitForSetting(home, 'theme', dark ? 'light' : 'dark');
      }],
      ['the sidebar opens, and a drag to 33.7% stops at 30%', async () => {
        await click(session, '[data-testid="sidebar-toggle"]');
        await expectShare(session, 20);
        await waitForSetting(home, 'sidebar_open', 'true');
        await dragSidebarTo(session, 33.7);
        await expectShare(session, 30);
        await waitForSetting(home, 'sidebar_width', '30');
      }]
    ])
  );

  failed += await run((session) =>
    runChecks([
      ['the theme survives a restart', async () => {
        const stored = storedSetting(home, 'theme');
        await waitForPage(session, `document.documentElement.classList.contains('dark') === ${stored === 'dark'}`, `the ${stored} theme`);
      }],
      ['the sidebar comes back open at 30%; a drag to 14.2% stops at 15%', async () => {
        await expectShare(session, 30);
        await dragSidebarTo(session, 14.2);
        await expectShare(session, 15);
        await waitForSetting(home, 'sidebar_width', '15');
      }]
    ])
  );

  failed += await run((session) =>
    runChecks([
      ['the sidebar comes back at 15%', () => expectShare(session, 15)]
    ])
  );
} finally {
  home.remove();
}
process.exit(failed ? 1 : 0);
