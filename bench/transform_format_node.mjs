#!/usr/bin/env node
// prettier under node, warm: formats one file `rounds` times in one process with prettier's own
// module and prints the median milliseconds (the first run, which loads the parser, not counted).
// Usage: transform_format_node.mjs <prettier package dir> <file> <rounds>
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [dir, file, rounds = '5'] = process.argv.slice(2);
const prettier = await import(pathToFileURL(join(dir, 'index.mjs')).href);
const text = readFileSync(file, 'utf8');
const options = { filepath: file, printWidth: 120 };
await prettier.format(text, options);
const times = [];
for (let i = 0; i < Number(rounds); i++) {
  const start = performance.now();
  await prettier.format(text, options);
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
console.log(times[Math.floor(times.length / 2)].toFixed(1));
