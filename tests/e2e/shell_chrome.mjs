// The window's chrome on the real program: title, About dialog, settings dialog and hotkeys.
import { runChecks, withProgram } from './lib/webdriver.mjs';
import {
  CONTROL,
  ESCAPE,
  chooseOption,
  SHIFT,
  click,
  pressKeys,
  storedSetting,
  typeInto,
  waitForPage,
  waitForSetting,
  waitForShell
} from './shell_support/support.mjs';

const failed = await withProgram({}, async (session, { home }) => {
  await waitForShell(session);
  const text = (css) => session.evaluate(`document.querySelector(${JSON.stringify(css)})?.textContent?.trim() ?? null`);
  const closeDialog = async (testid) => {
    await pressKeys(session, [ESCAPE]);
    await waitForPage(session, `document.querySelector('[data-testid="${testid}"]') === null`, `${testid} to close`);
  };

  return runChecks([
    ['the title bar shows "New Jotta" for an untitled buffer', async () => {
      const title = await text('[data-testid="title-file-name"]');
      if (title !== 'New Jotta') throw new Error(`title is ${JSON.stringify(title)}`);
    }],

    ['Help > About shows the version from the core', async () => {
      await click(session, '[data-testid="app-help-menu"]');
      await waitForPage(session, `document.querySelector('[data-testid="menu-about"]') !== null`, 'the Help menu');
      await click(session, '[data-testid="menu-about"]');
      await waitForPage(session, `document.querySelector('[data-testid="about-dialog"]') !== null`, 'the About dialog');
      const version = await text('[data-testid="about-version"]');
      if (version !== 'v0.4.0') throw new Error(`version badge is ${JSON.stringify(version)}`);
      const policy = await session.evaluate(`document.querySelector('[data-testid="about-update-status"]').dataset.updatePolicy`);
      if (policy !== 'system-managed') throw new Error(`update policy is ${policy}`);
      await closeDialog('about-dialog');
    }],

    ['Mod+, opens the settings and a new default line ending is stored', async () => {
      await pressKeys(session, [CONTROL, ',']);
      await waitForPage(session, `document.querySelector('[data-testid="settings-dialog"]') !== null`, 'the settings dialog');
      await click(session, '[data-testid="settings-pane-editor"]');
      await waitForPage(session, `document.querySelector('[data-testid="settings-line-ending"]') !== null`, 'the Editor pane');
      await chooseOption(session, '[data-testid="settings-line-ending"]', '[data-testid="settings-line-ending-crlf"]');
      await waitForSetting(home, 'default_line_ending', 'crlf');
      const shown = await text('[data-testid="settings-line-ending"]');
      if (!shown.startsWith('CRLF (Windows)')) throw new Error(`the list shows ${JSON.stringify(shown)}`);
      await closeDialog('settings-dialog');
    }],

    ['Mod+= and Mod+Shift+= raise the editor font size and store it', async () => {
      const before = Number(storedSetting(home, 'font_size') ?? 14);
      await pressKeys(session, [CONTROL, '=']);
      await waitForSetting(home, 'font_size', String(before + 1));
      await pressKeys(session, [CONTROL, SHIFT, '=']);
      await waitForSetting(home, 'font_size', String(before + 2));
      await pressKeys(session, [CONTROL, '0']);
      await waitForSetting(home, 'font_size', '14');
    }],

    ['Mod+G in the editor opens go to line, though the web view cancels Ctrl+G before the page sees it', async () => {
      await click(session, '.cm-content');
      await pressKeys(session, [CONTROL, 'g']);
      await waitForPage(session, `document.activeElement?.dataset.testid === 'go-to-line-input'`, 'the go-to-line field to take focus');
      await closeDialog('go-to-line-dialog');
    }],

    ['Edit > Select All leaves the focus in the editor, so typing replaces the text', async () => {
      await click(session, '.cm-content');
      await pressKeys(session, ['a', 'b']);
      await click(session, '[data-testid="menu-edit"]');
      await waitForPage(session, `document.querySelector('[data-testid="menu-select-all"]') !== null`, 'the Edit menu');
      await click(session, '[data-testid="menu-select-all"]');
      await waitForPage(session, `document.querySelector('[data-testid="menu-select-all"]') === null`, 'the Edit menu to close');
      await pressKeys(session, ['z']);
      await waitForPage(session, `document.querySelector('.cm-content').textContent === 'z'`, 'the typed text to replace the selection');
    }],

    ['Help > Keyboard Shortcuts searches the catalog', async () => {
      await click(session, '[data-testid="app-help-menu"]');
      await waitForPage(session, `document.querySelector('[data-testid="help-keyboard-shortcuts"]') !== null`, 'the Help menu');
      await click(session, '[data-testid="help-keyboard-shortcuts"]');
      await waitForPage(session, `document.activeElement?.dataset.testid === 'keyboard-shortcuts-search'`, 'the search field to take focus');
      await typeInto(session, '[data-testid="keyboard-shortcuts-search"]', 'ctrl+y');
      await waitForPage(
        session,
        `[...document.querySelectorAll('[data-testid^="shortcut-row-"]')].map((row) => row.dataset.testid).join() === 'shortcut-row-redo,shortcut-row-csv-redo'`,
        'the rows of ctrl+y'
      );
      await closeDialog('keyboard-shortcuts-dialog');
    }]
  ]);
});

process.exit(failed ? 1 : 0);
