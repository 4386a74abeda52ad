#!/usr/bin/env node
// Start-up benchmark: time from launch to the first frame of the window, and the resident memory of
// the process tree (the program and its WebKit processes) two seconds later; beside Debian's
// WebKitGTK MiniBrowser showing a blank page, in the same run. Needs a display: run it as
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/startup.mjs [build-dir] [runs]
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build');
const runs = Number(process.argv[3] ?? 5);
const programs = [
  { name: 'vornalith', command: join(build, 'src/platform/vornalith'), args: [] },
  // The same shell with a one-line test page: the shell's own cost, without the editor page.
  { name: 'vornalith-test-app (small test page)', command: join(build, 'tests/e2e/vornalith-test-app'), args: [] },
  {
    name: 'MiniBrowser (blank page)',
    command: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
    args: ['about:blank']
  }
];

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Top-level windows of a process: X ids of mapped windows whose _NET_WM_PID is `pid`.
function mappedWindows(pid) {
  const tree = execFileSync('xwininfo', ['-root', '-children']).toString();
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+) .* (\d+)x(\d+)\+/gm)]
    .filter((m) => Number(m[2]) > 100 && Number(m[3]) > 100)
    .map((m) => m[1]);
  return ids.filter((id) => {
    try {
      const info = execFileSync('xwininfo', ['-id', id]).toString();
      if (!info.includes('IsViewable')) return false;
      const prop = execFileSync('xprop', ['-id', id, '_NET_WM_PID']).toString();
      return prop.includes(`= ${pid}`);
    } catch {
      return false;
    }
  });
}

// The colour of one pixel of a window, as "#RRGGBB".
function pixel(id, x, y) {
  const text = execFileSync('import', ['-window', id, '-crop', `1x1+${x}+${y}`, 'txt:-']).toString();
  return text.match(/#[0-9A-F]{6}/i)?.[0]?.toUpperCase();
}

function rssKiB(pid) {
  try {
    return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);
  } catch {
    return 0;
  }
}

function children(pid) {
  const found = [];
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      const list = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
      if (list) found.push(...list.split(/\s+/).map(Number));
    }
  } catch {}
  return found;
}

function treeRssKiB(pid) {
  let total = rssKiB(pid);
  for (const child of children(pid)) total += treeRssKiB(child);
  return total;
}

async function measure(program) {
  const home = mkdtempSync(join(tmpdir(), 'vornalith-bench-'));
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_DATA_HOME: join(home, '.local/share'), XDG_CACHE_HOME: join(home, '.cache') };
  const started = performance.now();
  const child = spawn(program.command, program.args, { env, stdio: 'ignore' });
  let firstFrame = null;
  while (performance.now() - started < 20000) {
    const [id] = mappedWindows(child.pid);
    // Painted: the centre of the window shows something other than an unpainted black frame.
    const colour = id && pixel(id, 200, 200);
    if (colour && colour !== '#000000') {
      firstFrame = performance.now() - started;
      break;
    }
    await sleep(10);
  }
  await sleep(2000);
  const rss = treeRssKiB(child.pid);
  child.kill('SIGTERM');
  await new Promise((done) => child.on('exit', done));
  await sleep(300);
  rmSync(home, { recursive: true, force: true });
  return { firstFrame, rss };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const results = {};
for (let run = 0; run < runs; run++) {
  // Alternate the programs so that caches warm both alike.
  for (const program of programs) {
    const { firstFrame, rss } = await measure(program);
    (results[program.name] ??= { frames: [], rss: [] }).frames.push(firstFrame);
    results[program.name].rss.push(rss);
  }
}
console.log(`| program | start to first frame, median of ${runs} (ms) | resident memory of the process tree, median (MiB) |`);
console.log('|---|---|---|');
for (const [name, { frames, rss }] of Object.entries(results)) {
  console.log(`| ${name} | ${median(frames).toFixed(0)} | ${(median(rss) / 1024).toFixed(1)} |`);
}
const reference = results['MiniBrowser (blank page)'];
for (const [name, { frames, rss }] of Object.entries(results)) {
  if (name.startsWith('MiniBrowser')) continue;
  console.log(`${name} vs MiniBrowser: start ${(median(frames) / median(reference.frames)).toFixed(2)}x, memory ${(median(rss) / median(reference.rss)).toFixed(2)}x`);
}
