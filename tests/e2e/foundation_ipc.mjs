// The command bridge of the real window: JSON commands, raw results, channels, raw bodies, refusals,
// the security policy and the navigation filter. Runs the test build of the program.
import assert from 'node:assert/strict';
import { openFiles, runChecks, sleep, waitFor, withProgram } from './lib/webdriver.mjs';

const binary = process.env.VORNALITH_TEST_APP;

const failed = await withProgram({ binary }, (page, { driver }) =>
  runChecks([
    ['get_app_info answers the name, version and update policy', async () => {
      const info = await page.evaluate(`window.testBridge.invoke('get_app_info')`);
      assert.deepEqual(info, { appName: 'Vornalith', appVersion: '0.4.0', updatePolicy: 'system-managed' });
    }],

    ['a 50 MB raw result arrives intact as an ArrayBuffer', async () => {
      const [kind, size, wrong] = await page.evaluate(`(async () => {
        const bytes = await window.testBridge.invoke('test_bytes', { size: 50 * 1024 * 1024 });
        const view = new Uint8Array(bytes);
        let wrong = 0;
        for (let i = 0; i < view.length; i++) if (view[i] !== ((i * 31 + 7) & 255)) wrong++;
        return [Object.prototype.toString.call(bytes), bytes.byteLength, wrong];
      })()`);
      assert.deepEqual([kind, size, wrong], ['[object ArrayBuffer]', 50 * 1024 * 1024, 0]);
    }],

    ['the memory file of each raw result is closed once the page has the bytes', async () => {
      const memoryFiles = () => openFiles(driver.programPid()).filter((target) => target.includes('vornalith-raw-result'));
      const before = memoryFiles().length;
      const sizes = await page.evaluate(`Promise.all([1, 2, 3, 4, 5].map((n) =>
        window.testBridge.invoke('test_bytes', { size: n * 1024 * 1024 }).then((bytes) => bytes.byteLength)))`);
      assert.deepEqual(sizes, [1, 2, 3, 4, 5].map((n) => n * 1024 * 1024));
      await waitFor(() => memoryFiles().length === before, { message: 'the memory files to be closed' });
    }],

    ['a raw result is handed out once, to its token only', async () => {
      const outcome = await page.evaluate(`(async () => {
        // The host script's wrapper hides the token; the handler's own postMessage shows it.
        const handler = window.webkit.messageHandlers.vornalith;
        const post = Object.getPrototypeOf(handler).postMessage;
        const reply = await post.call(handler, { cmd: 'test_bytes', args: JSON.stringify({ size: 16 }) });
        const token = reply[3];
        const status = async (path) => (await fetch(path)).status;
        const guessed = await status('/__ipc__/result/' + token.replace(/^./, (c) => (c === '0' ? '1' : '0')));
        const first = await status('/__ipc__/result/' + token);
        const again = await status('/__ipc__/result/' + token);
        const mapped = await new Promise((resolve) => window.__VORNALITH_IPC_RAW__(token, resolve));
        return [typeof token, guessed, first, again, mapped];
      })()`);
      assert.deepEqual(outcome, ['string', 404, 200, 404, null]);
    }],

    ['a channel delivers 1,000 messages in order before its answer resolves', async () => {
      const [answer, seen, inOrder] = await page.evaluate(`(async () => {
        const seen = [];
        const channel = window.testBridge.channel((message) => seen.push(message.index));
        const answer = await window.testBridge.invoke('test_channel', { count: 1000, onEvent: channel });
        return [answer, seen.length, seen.every((value, i) => value === i)];
      })()`);
      assert.deepEqual(answer, { sent: 1000 });
      assert.equal(seen, 1000);
      assert.equal(inOrder, true);
    }],

    ['a raw body reaches the core byte for byte with its headers exactly', async () => {
      const headers = {
        'x-vornalith-copy-id': '  id with blanks  ',
        'x-vornalith-copy-index': '0',
        'x-vornalith-copy-final': 'true',
        'x-unicode': 'ünï\u2028"quoted"'
      };
      const echo = await page.evaluate(`(async () => {
        const body = new Uint8Array(300);
        for (let i = 0; i < body.length; i++) body[i] = i & 255;
        // A view into a larger buffer: only its own bytes are sent.
        const view = new Uint8Array(body.buffer, 10, 256);
        return window.testBridge.invoke('test_raw_echo', view, { headers: ${JSON.stringify(headers)} });
      })()`);
      assert.deepEqual(echo.headers, headers);
      assert.deepEqual(echo.bytes, Array.from({ length: 256 }, (_, i) => (i + 10) & 255));
    }],

    ['an unknown name and a refused framework key are answered, the JSON command with a body is not confused', async () => {
      const answers = await page.evaluate(`Promise.all([
        window.testBridge.invoke('x').catch((e) => e),
        window.testBridge.invoke('Get_app_info').catch((e) => e),
        window.testBridge.invoke('plugin:window|set_title', { title: 't' }).catch((e) => e),
        window.testBridge.invoke('plugin:event|emit_to', { target: 'main', event: 'e' }).catch((e) => e),
        window.testBridge.invoke('open_about_link', new Uint8Array([1])).catch((e) => e),
        window.testBridge.invoke('plugin:os|os_type'),
        window.testBridge.invoke('check_for_updates').catch((e) => e),
      ])`);
      assert.deepEqual(answers, [
        'Command x not found',
        'Command Get_app_info not found',
        'Command plugin:window|set_title not allowed by ACL',
        'Command plugin:event|emit_to not allowed by ACL',
        'invalid args `target` for command `open_about_link`: command open_about_link expected a value for key target but the IPC call used a bytes payload',
        'linux',
        { code: 'updates-managed', message: 'Updates for this build are managed by your package manager.' },
      ]);
    }],

    ['a command from a window other than "main" is refused', async () => {
      const reply = await page.evaluate(`window.testBridge.invoke('test_invoke_from_window', { label: 'second' })`);
      assert.deepEqual(reply, [false, '"Command get_app_info not allowed by ACL"', 0]);
    }],

    ['a frame inside the page cannot reach the bridge', async () => {
      const reach = await page.evaluate(`(async () => {
        // A frame of no address holds an empty document of the page's own origin.
        const frame = document.createElement('iframe');
        document.body.appendChild(frame);
        const inner = frame.contentWindow;
        const reach = [typeof inner.webkit.messageHandlers, typeof inner.__VORNALITH_IPC_RAW__];
        frame.remove();
        return reach;
      })()`);
      assert.deepEqual(reach, ['undefined', 'undefined']);
      assert.equal((await page.evaluate(`window.testBridge.invoke('get_app_info')`)).appName, 'Vornalith');
    }],

    ['an emitted event comes back to the page that sent it', async () => {
      await page.evaluate(`window.testBridge.invoke('plugin:event|emit', { event: 'test://ping', payload: { n: 1 } })`);
      const pings = `window.__VORNALITH_IPC__.queue.filter(([name]) => name === 'test://ping')`;
      await waitFor(async () => (await page.evaluate(pings)).length > 0, { message: 'the event' });
      assert.deepEqual(await page.evaluate(pings), [['test://ping', '{"n":1}']]);
    }],

    ['only hashed inline scripts run', async () => {
      const [hashed, injected, policy] = await page.evaluate(`(async () => {
        const script = document.createElement('script');
        script.textContent = 'window.__injectedInlineScriptRan = true;';
        document.head.appendChild(script);
        await new Promise((resolve) => setTimeout(resolve, 100));
        const response = await fetch('/');
        return [window.__hashedInlineScriptRan === true, window.__injectedInlineScriptRan === true,
                response.headers.get('content-security-policy')];
      })()`);
      assert.equal(hashed, true);
      assert.equal(injected, false);
      assert.match(policy, /script-src 'self'( 'sha256-[A-Za-z0-9+/]+=*'){2,}/);
    }],

    ['every response carries the security headers; unknown paths serve the page', async () => {
      const responses = await page.evaluate(`Promise.all(['/', '/settings', '/bridge.js'].map(async (path) => {
        const response = await fetch(path);
        const text = await response.text();
        return { path, status: response.status, type: response.headers.get('content-type'),
                 nosniff: response.headers.get('x-content-type-options'),
                 origin: response.headers.get('access-control-allow-origin'),
                 permissions: response.headers.get('permissions-policy'),
                 csp: response.headers.has('content-security-policy'), page: text.includes('Vornalith test page') };
      }))`);
      const permissions = 'camera=(), microphone=(), geolocation=(), display-capture=(), usb=(), serial=(), hid=(), payment=()';
      for (const response of responses) {
        assert.equal(response.status, 200, response.path);
        assert.equal(response.nosniff, 'nosniff', response.path);
        assert.equal(response.origin, 'vornalith://localhost', response.path);
        assert.equal(response.permissions, permissions, response.path);
      }
      assert.deepEqual(responses.map((r) => [r.path, r.csp, r.page]), [['/', true, true], ['/settings', true, true], ['/bridge.js', false, false]]);
      assert.match(responses[2].type, /^text\/javascript/);
    }],

    ['the web view\'s own find keys and context menu are cancelled, other keys are not', async () => {
      const cancelled = await page.evaluate(`[
        ['F3', {}], ['f', { ctrlKey: true }], ['G', { ctrlKey: true }], ['g', { ctrlKey: true, shiftKey: true }],
        ['F3', { shiftKey: true }], ['f', { ctrlKey: true, altKey: true }], ['F5', {}], ['r', { ctrlKey: true }], ['a', {}],
      ].map(([key, modifiers]) => {
        const event = new KeyboardEvent('keydown', { key, cancelable: true, bubbles: true, ...modifiers });
        document.body.dispatchEvent(event);
        return event.defaultPrevented;
      }).concat((() => {
        const menu = new MouseEvent('contextmenu', { cancelable: true, bubbles: true });
        document.body.dispatchEvent(menu);
        return menu.defaultPrevented;
      })())`);
      assert.deepEqual(cancelled, [true, true, true, true, false, false, false, false, false, true]);
    }],

    ['the link opener opens only web, mail and telephone addresses', async () => {
      const urls = ['file:///etc/passwd', 'javascript:alert(1)', 'data:text/html,x', 'smb://host/share', 'vornalith://localhost/',
                    '/usr/bin/xterm', ' https://example.org/', 'x-scheme-handler:https://example.org/'];
      const replies = await page.evaluate(`Promise.all(${JSON.stringify(urls)}.map((url) =>
        window.webkit.messageHandlers.vornalith.postMessage({ cmd: '__shell|open_link', args: JSON.stringify({ url }) })))`);
      for (const reply of replies) assert.deepEqual(reply, [false, '"Only web, mail and telephone links open outside."', 0]);
    }],

    ['confirm answers through a promise', async () => {
      assert.equal(await page.executeScript(`return typeof window.confirm('Go on?').then;`), 'function');
    }],

    ['the page keeps the bridge on an address of its own with a stray "%"', async () => {
      const info = await page.evaluate(`(async () => {
        history.replaceState(null, '', '/?q=100%');
        try {
          return await window.testBridge.invoke('get_app_info');
        } finally {
          history.replaceState(null, '', '/');
        }
      })()`);
      assert.equal(info.appName, 'Vornalith');
    }],

    ['navigation to another origin and new windows are refused', async () => {
      await page.executeScript(`document.getElementById('outside').click();`);
      await page.executeScript(`window.location.href = 'https://example.org/';`);
      // Decodes to "localhost", but is another origin to the web view.
      await page.executeScript(`window.location.href = 'vornalith://%6Cocalhost/';`);
      const opened = await page.executeScript(`return window.open('https://example.org/') === null;`);
      await sleep(1000);
      assert.equal(await page.getUrl(), 'vornalith://localhost/');
      assert.equal(opened, true);
      // Within the page's own origin every path is allowed.
      await page.executeScript(`window.location.href = '/elsewhere?x=1#y';`);
      await waitFor(async () => (await page.getUrl()) === 'vornalith://localhost/elsewhere?x=1#y',
                    { message: 'the page at /elsewhere' });
    }],
  ])
);
process.exit(failed ? 1 : 0);
