// Takes the editor's screenshots for docs/screenshots: Python, JSON (index badges and fold
// summaries) and Markdown, each in the dark and the light theme. Run by hand under a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node tests/e2e/editor_support/screenshots.mjs
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { sleep } from '../lib/webdriver.mjs';
import { CONTROL, SHIFT, click, findElement, pressKeys } from '../shell_support/support.mjs';
import { setTheme, withOpenFile } from './editor.mjs';

const out = resolve(new URL('../../../docs/screenshots', import.meta.url).pathname);

const samples = {
  python: [
    'notes_report.py',
    `"""Summarise the words of the notes in a folder."""
from collections import Counter
from pathlib import Path


def count_words(folder: Path, pattern: str = "*.txt") -> Counter:
    counts: Counter = Counter()
    for note in sorted(folder.glob(pattern)):
        counts.update(note.read_text(encoding="utf-8").lower().split())
    return counts


if __name__ == "__main__":
    for word, total in count_words(Path.home() / "notes").most_common(10):
        print(f"{word:>12} {total}")
`
  ],
  json: [
    'release.json',
    JSON.stringify(
      {
        name: 'vornalith',
        version: '0.4.0',
        channels: ['stable', 'beta', 'nightly'],
        maintainers: [
          { name: 'Ann', role: 'editor', since: 2021 },
          { name: 'Bo', role: 'core', since: 2023 }
        ],
        theme: { dark: '#1b1e26', light: '#ffffff', accent: 'rgb(60, 148, 255)' },
        build: { targets: ['linux-x64', 'linux-arm64'], checks: { unit: true, gui: true, fuzz: false } },
        downloads: [1520, 2048, 4096, 8192, 16384]
      },
      null,
      2
    ) + '\n'
  ],
  markdown: [
    'meeting-notes.md',
    `# Release meeting

## Decisions

- Ship **0.4.0** on Friday
- Keep the *dark* theme as the default
- [x] Editor surface
- [ ] Table view polish

## Snippet

\`\`\`sh
make test && make run
\`\`\`

> Notes are saved as you type; nothing to remember.

See [the changelog](https://example.org/changelog) for details.
`
  ]
};

/** Folds the lines that open the given keys (last first, so earlier lines keep their places). */
async function foldJson(session, text, keys) {
  const lines = text.split('\n');
  for (const key of keys) {
    const index = lines.findIndex((line) => line.trimStart().startsWith(`"${key}"`));
    const element = await findElement(session, `[data-testid="editor"] .cm-line:nth-child(${index + 1})`);
    await session.click(element);
    await pressKeys(session, [CONTROL, SHIFT, '[']);
    await sleep(200);
  }
}

for (const [language, [name, text]] of Object.entries(samples)) {
  await withOpenFile(name, text, async (session) => {
    if (language === 'json') await foldJson(session, text, ['checks', 'theme', 'maintainers']);
    for (const dark of [true, false]) {
      await setTheme(session, dark);
      await session.evaluate(`document.activeElement?.blur(), true`);
      await sleep(300);
      writeFileSync(join(out, `editor-${language}-${dark ? 'dark' : 'light'}.png`), await session.screenshot());
    }
  });
}
console.log(`screenshots written to ${out}`);
