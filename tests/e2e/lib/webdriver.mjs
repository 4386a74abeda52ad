// A small WebDriver client for driving the real program through WebKitWebDriver. Node 20, no
// dependencies. See tests/e2e/README.md.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const DRIVER = '/usr/bin/WebKitWebDriver';
const ELEMENT = 'element-6066-11e4-a52f-4a52f4a52f4a';

// WebDriver key codes (the Enter key must be sent as a key: "\n" as text is dropped).
export const Keys = { ENTER: '\uE007', TAB: '\uE004', ESCAPE: '\uE00C', BACKSPACE: '\uE003', CONTROL: '\uE009', SHIFT: '\uE008' };

/** Exits with 77 (ctest's skip code) when WebKitWebDriver is not installed. */
export function skipUnlessDriver() {
  if (!existsSync(DRIVER)) {
    console.log(`SKIP: ${DRIVER} is missing`);
    process.exit(77);
  }
}

/** A fresh temporary home with the XDG variables pointing into it. */
export function makeHome(prefix = 'vornalith-e2e-') {
  const home = mkdtempSync(join(tmpdir(), prefix));
  const env = {
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_DOCUMENTS_DIR: join(home, 'Documents')
  };
  for (const dir of Object.values(env)) mkdirSync(dir, { recursive: true });
  return { home, env, remove: () => {
      try {
        rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
      } catch {
        // The program may still be writing while it ends; a leftover temporary folder does no harm.
      }
    } };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls `probe` until it answers a truthy value; rejects with `message` after `timeout` ms. */
export async function waitFor(probe, { timeout = 10000, interval = 100, message = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${message}`);
    await sleep(interval);
  }
}

class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? ''}`);
    this.value = value;
  }
}

/** The driver process; one per test is enough, sessions come and go. */
export class Driver {
  static async start(env) {
    const port = await freePort();
    const child = spawn(DRIVER, [`--port=${port}`], { env: { ...process.env, ...env }, stdio: ['ignore', 'inherit', 'inherit'] });
    const driver = new Driver(child, `http://127.0.0.1:${port}`);
    await waitFor(async () => {
      try {
        return (await fetch(`${driver.url}/status`)).ok;
      } catch {
        return false;
      }
    }, { timeout: 15000, message: 'WebKitWebDriver to listen' });
    return driver;
  }

  constructor(child, url) {
    this.child = child;
    this.url = url;
  }

  async request(method, path, body) {
    const response = await fetch(`${this.url}${path}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body)
    });
    const json = await response.json().catch(() => ({}));
    if (!response.ok) throw new WebDriverError(response.status, json.value);
    return json.value;
  }

  /** Starts the program (`binary`, with --automation and `args`) and opens a session on its window. */
  async newSession({ binary, args = [] }) {
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] } } }
    });
    return new Session(this, value.sessionId);
  }

  stop() {
    this.child.kill('SIGTERM');
  }

  /** Process id of the program the driver started (its only child). */
  programPid() {
    for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
      try {
        // The parent's id is the second field after the command name, which may hold blanks.
        const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
        if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === this.child.pid) return Number(pid);
      } catch {
        // ended meanwhile
      }
    }
    throw new Error('the driver has started no program');
  }
}

/** Targets of the open file descriptors of process `pid` (sockets, memory files, paths). */
export function openFiles(pid) {
  return readdirSync(`/proc/${pid}/fd`).flatMap((fd) => {
    try {
      return [readlinkSync(`/proc/${pid}/fd/${fd}`)];
    } catch {
      return [];  // closed meanwhile
    }
  });
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  command(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  /** Runs `script` (a function body; `arguments` holds `args`) in the page and answers its value. */
  executeScript(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  /** Like executeScript; the script ends by calling `arguments[arguments.length - 1](value)`. */
  executeAsyncScript(script, args = []) {
    return this.command('POST', '/execute/async', { script, args });
  }

  /** Runs `expression` (may await) in the page; answers its value or throws the page's error. */
  async evaluate(expression) {
    const outcome = await this.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       (async () => (${expression}))().then((value) => done({ value }), (error) => done({ error: error instanceof Error ? String(error) : error }));`
    );
    if ('error' in outcome) {
      const error = new Error(typeof outcome.error === 'string' ? outcome.error : JSON.stringify(outcome.error));
      error.value = outcome.error;
      throw error;
    }
    return outcome.value;
  }

  setTimeouts({ script = 60000, pageLoad = 30000, implicit = 0 } = {}) {
    return this.command('POST', '/timeouts', { script, pageLoad, implicit });
  }

  async findElement(css) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: css });
    return value[ELEMENT];
  }

  click(element) {
    return this.command('POST', `/element/${element}/click`, {});
  }

  sendKeys(element, text) {
    return this.command('POST', `/element/${element}/value`, { text });
  }

  getWindowRect() {
    return this.command('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }

  getUrl() {
    return this.command('GET', '/url');
  }

  /** Resolves once the page has painted two more frames (layout and measuring done after a change). */
  nextFrames() {
    return this.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))');
  }

  /**
   * Answers the value of `expression` (JSON-able, read once a frame) once two reads in successive
   * frames agree: what was moving or growing has come to rest. Throws after `timeout` ms.
   */
  async steady(expression, { timeout = 10000, message = 'the page to come to rest' } = {}) {
    const outcome = await this.evaluate(`new Promise((done) => {
      const deadline = performance.now() + ${timeout};
      const read = () => { const value = (${expression}); return { value, key: JSON.stringify(value) }; };
      let last = read();
      const next = () => requestAnimationFrame(() => {
        const now = read();
        if (now.key === last.key) done({ value: now.value });
        else if (performance.now() > deadline) done({ moving: [last.key, now.key] });
        else { last = now; next(); }
      });
      next();
    })`);
    if (outcome.moving) throw new Error(`timed out waiting for ${message}: still changing (${outcome.moving.join(' then ')})`);
    return outcome.value;
  }

  /** A PNG of the page as a Buffer. */
  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  /** Ends the session; this kills the program without its close path. */
  async deleteSession() {
    await this.command('DELETE', '').catch(() => {});
  }
}

/**
 * Runs `body(session, context)` against a fresh program in a fresh home and cleans up. Options:
 * `binary` (default: $VORNALITH_BIN), `args`, `home` (reuse one made by makeHome to keep state
 * across starts). Exits 77 when the driver is missing.
 */
export async function withProgram(options, body) {
  skipUnlessDriver();
  const home = options.home ?? makeHome();
  const driver = await Driver.start(home.env);
  let session;
  try {
    session = await driver.newSession({ binary: options.binary ?? process.env.VORNALITH_BIN, args: options.args ?? [] });
    await session.setTimeouts();
    await waitFor(() => session.executeScript('return document.readyState;').then((state) => state === 'complete'),
                  { message: 'the page to load' });
    return await body(session, { home, driver });
  } finally {
    if (session) await session.deleteSession();
    driver.stop();
    if (!options.home) home.remove();
  }
}

/** Collects named checks and exits non-zero when any failed. */
export async function runChecks(checks) {
  let failed = 0;
  for (const [name, check] of checks) {
    try {
      await check();
      console.log(`ok - ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`not ok - ${name}\n  ${error?.stack ?? error}`);
    }
  }
  return failed;
}
