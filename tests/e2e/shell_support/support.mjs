// Helpers shared by the gui tests: keys, pointer gestures, waits on page state, the developer tool
// that reads what the program stored, the program's windows as xdotool sees them, and a fake
// default application.
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { waitFor, sleep } from '../lib/webdriver.mjs';

export const CONTROL = '\uE009';
export const SHIFT = '\uE008';

/** Presses a key combination such as [CONTROL, ','] through the WebDriver actions API. */
export async function pressKeys(session, keys) {
  const actions = [
    ...keys.map((value) => ({ type: 'keyDown', value })),
    ...[...keys].reverse().map((value) => ({ type: 'keyUp', value }))
  ];
  await session.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await session.command('DELETE', '/actions');
}

function pointer(actions) {
  return { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions };
}

/** Drags an element's centre to a point of the viewport. */
export async function dragTo(session, css, x, y) {
  const start = await session.evaluate(
    `(() => { const r = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`
  );
  const steps = [0.25, 0.5, 0.75, 1].map((t) => ({
    type: 'pointerMove',
    origin: 'viewport',
    x: Math.round(start.x + (x - start.x) * t),
    y: Math.round(start.y + (y - start.y) * t),
    duration: 50
  }));
  await session.command('POST', '/actions', {
    actions: [
      pointer([
        { type: 'pointerMove', origin: 'viewport', x: Math.round(start.x), y: Math.round(start.y) },
        { type: 'pointerDown', button: 0 },
        ...steps,
        { type: 'pointerUp', button: 0 }
      ])
    ]
  });
  await session.command('DELETE', '/actions');
}

/** Two quick presses at a point of the viewport. */
export async function doubleClickAt(session, x, y) {
  const press = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
  await session.command('POST', '/actions', {
    actions: [pointer([{ type: 'pointerMove', origin: 'viewport', x, y }, ...press, ...press])]
  });
  await session.command('DELETE', '/actions');
}

/** A right-button press at a point of the viewport (opens a context menu). */
export async function rightClickAt(session, x, y) {
  await session.command('POST', '/actions', {
    actions: [pointer([{ type: 'pointerMove', origin: 'viewport', x, y }, { type: 'pointerDown', button: 2 }, { type: 'pointerUp', button: 2 }])]
  });
  await session.command('DELETE', '/actions');
}

/** The element's reference, whatever key the driver files it under. */
export async function findElement(session, css) {
  const value = await session.command('POST', '/element', { using: 'css selector', value: css });
  return Object.values(value)[0];
}

/** Clicks the element; while a closing list or popover still covers it (slow under load), tries again. */
export async function click(session, css, { timeout = 5000 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      await session.click(await findElement(session, css));
      return;
    } catch (error) {
      if (!/click intercepted/.test(error.message) || Date.now() > deadline) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

export const ARROW_DOWN = '\uE015';
export const ENTER = '\uE007';
export const ESCAPE = '\uE00C';

/** Opens a select list and picks an option with the keyboard (the list's own highlight follows). */
export async function chooseOption(session, triggerCss, optionCss) {
  await click(session, triggerCss);
  await waitForPage(session, `document.querySelector(${JSON.stringify(optionCss)}) !== null`, `option ${optionCss}`);
  for (let step = 0; step < 12; step += 1) {
    if (await session.evaluate(`document.querySelector(${JSON.stringify(optionCss)}).hasAttribute('data-highlighted')`)) {
      await pressKeys(session, [ENTER]);
      return;
    }
    await pressKeys(session, [ARROW_DOWN]);
  }
  throw new Error(`could not highlight ${optionCss}`);
}

export async function typeInto(session, css, text) {
  await session.sendKeys(await findElement(session, css), text);
}

/** Waits until the page has booted: platform known, settings and application information loaded. */
export async function waitForShell(session) {
  await waitFor(
    () => session.evaluate(`document.querySelector('[data-testid="app-shell"]')?.dataset.ready === 'true'`),
    { timeout: 20000, message: 'the shell to boot' }
  );
}

export function waitForPage(session, expression, message, timeout = 10000) {
  return waitFor(() => session.evaluate(expression), { timeout, message });
}

/** The developer tool beside the program, run under the test's home. */
export function invokeTool(home, command, args = {}) {
  const tool = join(dirname(process.env.VORNALITH_BIN), '..', 'vornalith-invoke');
  if (!existsSync(tool)) throw new Error(`missing ${tool}`);
  const output = execFileSync(tool, [command, JSON.stringify(args)], { env: { ...process.env, ...home.env } });
  return JSON.parse(output.toString('utf8'));
}

export function storedSetting(home, key) {
  return invokeTool(home, 'get_app_setting', { key });
}

/** Waits until the database holds `expected` under `key` (saves are not awaited by the page). */
export function waitForSetting(home, key, expected, timeout = 5000) {
  return waitFor(() => storedSetting(home, key) === expected, {
    timeout,
    message: `setting ${key} = ${JSON.stringify(expected)} (have ${JSON.stringify(storedSetting(home, key))})`
  });
}

/** A small window manager on the test's display, so minimize and maximize mean something. */
export async function startWindowManager() {
  // openbox has been seen to end at once on a loaded machine; a second start takes over the screen.
  for (let attempt = 1; ; attempt++) {
    const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore', env: process.env });
    let ended = false;
    wm.on('exit', () => (ended = true));
    // A window manager names its check window on the root once it manages the screen.
    const managed = await waitFor(() => {
      if (ended) return 'ended';
      return execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']).toString().includes('window id');
    }, { message: 'openbox to manage the screen' });
    if (managed !== 'ended') return () => wm.kill('SIGTERM');
    if (attempt === 3) throw new Error('openbox ended three times before it managed the screen');
  }
}

/** Runs xdotool and answers what it printed. */
export const xdotool = (...args) => execFileSync('xdotool', args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();

/** The program's visible windows (its native dialogs too) by X window id. */
export function visibleWindows() {
  try {
    return xdotool('search', '--onlyvisible', '--class', '^vornalith$').split('\n').map(Number);
  } catch {
    return []; // xdotool answers 1 when nothing matches
  }
}

/**
 * Makes a fake program the desktop's default for `mimeTypes` (MIME types or x-scheme-handler/…):
 * it only appends what it was asked to open to a file in the home, whose path this answers.
 */
export function fakeDefaultApplication(home, name, mimeTypes) {
  const marks = join(home.home, `${name}.txt`);
  const program = join(home.home, name);
  writeFileSync(program, `#!/bin/sh\necho "$1" >> '${marks}'\n`);
  chmodSync(program, 0o755);
  mkdirSync(join(home.env.XDG_DATA_HOME, 'applications'), { recursive: true });
  writeFileSync(
    join(home.env.XDG_DATA_HOME, 'applications', `${name}.desktop`),
    `[Desktop Entry]\nType=Application\nName=${name}\nExec=${program} %u\nMimeType=${mimeTypes.map((type) => `${type};`).join('')}\n`
  );
  writeFileSync(
    join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    `[Default Applications]\n${mimeTypes.map((type) => `${type}=${name}.desktop\n`).join('')}`
  );
  return marks;
}

export { sleep, waitFor };
