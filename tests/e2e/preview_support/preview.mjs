// Helpers of the Markdown preview's gui tests: a sample note with an image beside it, a small PNG
// writer, waits on what the preview shows, a paste of a large note, and a second launch that hands a
// file to the program.
import { execFileSync, spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { waitFor } from '../lib/webdriver.mjs';
import { takeLongestFrameGap } from '../lib/frames.mjs';
import { CONTROL, findElement, pressKeys } from '../shell_support/support.mjs';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => (bytes.reduce((c, b) => crcTable[(c ^ b) & 0xff] ^ (c >>> 8), 0xffffffff) ^ 0xffffffff) >>> 0;

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** A PNG of one RGB colour per row band, so a picture of it is easy to recognise. */
export function pngImage(width, height, colourAt) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) row.set(colourAt(x, y), 1 + x * 3);
    rows.push(row);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0))
  ]);
}

/** A note with headings, a table, a task list, code, a link and a relative image beside it. */
export function writeSampleNote(folder, name = 'tour.md') {
  writeFileSync(
    join(folder, 'diagram.png'),
    pngImage(240, 120, (x, y) => (y < 40 ? [0x2f, 0x6f, 0xd6] : y < 80 ? [0xf2, 0xb1, 0x34] : [0x3a, 0xa6, 0x5b]))
  );
  const text = `# Release notes

A quick tour of what the preview shows: *emphasis*, **strong text**, \`inline code\` and a [web link](https://example.org/docs).

## Checklist

- [x] Headings and paragraphs
- [x] Tables with alignment
- [ ] Images beside the note

## Numbers

| Build | Time (ms) | Result |
|:------|----------:|:------:|
| debug | 1,240 | pass |
| release | 310 | pass |
| asan | 4,980 | flaky |

## Code

\`\`\`ts
export function greet(name: string): string {
  return \`Hello, \${name}!\`;
}
\`\`\`

> Block quotes keep the muted colour of the theme.

![Build diagram](diagram.png)
`;
  const path = join(folder, name);
  writeFileSync(path, text);
  return { path, text };
}

const previewReady = `(() => {
  const preview = document.querySelector('[data-testid="markdown-preview"]');
  return !!preview && preview.querySelector('[data-line]') !== null;
})()`;

export const waitForPreview = (session, timeout = 20000) =>
  waitFor(() => session.evaluate(previewReady), { timeout, message: 'the preview to show rendered blocks' });

/** Runs the program a second time with a file: it hands the file to the running window and exits. */
export function launchAgain(binary, home, file) {
  const child = spawn(binary, [file], { env: { ...process.env, ...home.env }, stdio: ['ignore', 'ignore', 'inherit'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the second launch did not end'));
    }, 20000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
}

/**
 * Replaces the editor's text with the file at `path` by Ctrl+A and Ctrl+V, as a user pastes a large
 * note; the frame-gap probe (lib/frames.mjs, started before) is read just before the paste, so that
 * its next read covers the paste and what follows.
 */
export async function pasteIntoEditor(session, path) {
  // xclip forks a child that serves the clipboard until the display ends.
  execFileSync('xclip', ['-selection', 'clipboard', '-i', path], { stdio: 'ignore' });
  await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
  await pressKeys(session, [CONTROL, 'a']);
  await takeLongestFrameGap(session);
  await pressKeys(session, [CONTROL, 'v']);
}
