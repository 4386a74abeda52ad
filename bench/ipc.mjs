#!/usr/bin/env node
// IPC benchmark through the real window: round-trip time of a JSON command and the throughput of a
// 100 MB raw result, measured inside the page. Uses the test build of the program (its test page and
// the `test_bytes` command). Run as
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/ipc.mjs [build-dir]
import { join, resolve } from 'node:path';
import { withProgram } from '../tests/e2e/lib/webdriver.mjs';

const build = resolve(process.argv[2] ?? 'build');
const binary = join(build, 'tests/e2e/vornalith-test-app');

await withProgram({ binary }, async (page) => {
  // The page's clock is coarse, so each sample times a batch of 100 sequential round trips.
  const roundTrips = await page.evaluate(`(async () => {
    const post = (m) => window.webkit.messageHandlers.vornalith.postMessage(m);
    for (let i = 0; i < 200; i++) await post({ cmd: 'get_app_info', args: '{}' });
    const samples = [];
    for (let s = 0; s < 30; s++) {
      const start = performance.now();
      for (let i = 0; i < 100; i++) await post({ cmd: 'get_app_info', args: '{}' });
      samples.push((performance.now() - start) / 100);
    }
    return samples.sort((a, b) => a - b);
  })()`);
  const size = 100 * 1024 * 1024;
  const raw = await page.evaluate(`(async () => {
    await window.testBridge.invoke('test_bytes', { size: ${size} });
    const samples = [];
    for (let s = 0; s < 5; s++) {
      const start = performance.now();
      const bytes = await window.testBridge.invoke('test_bytes', { size: ${size} });
      if (bytes.byteLength !== ${size}) throw new Error('short result');
      samples.push(performance.now() - start);
    }
    return samples.sort((a, b) => a - b);
  })()`);
  const median = (values) => values[Math.floor(values.length / 2)];
  console.log('| measure | median | samples |');
  console.log('|---|---|---|');
  console.log(`| JSON command round trip (get_app_info) | ${median(roundTrips).toFixed(3)} ms | 30 batches of 100 |`);
  console.log(`| 100 MB raw result | ${median(raw).toFixed(0)} ms = ${(size / 1048576 / (median(raw) / 1000)).toFixed(0)} MiB/s | 5 |`);
});
