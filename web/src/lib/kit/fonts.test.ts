import commitMono from '@fontsource/commit-mono/package.json';
import sourceSans from '@fontsource-variable/source-sans-3/package.json';
import { describe, expect, it } from 'vitest';
import readme from '../../../static/fonts/README.md?raw';
import css from './fonts.css?raw';

// Every woff2 file the font packages hold, as data URLs keyed by their path under node_modules.
const packaged = import.meta.glob<string>('/node_modules/@fontsource*/*/files/*.woff2', { query: '?inline', import: 'default', eager: true });
const bytesOf = (file: string) => {
  const url = packaged[`/node_modules/${file}`];
  return Uint8Array.from(atob(url.slice(url.indexOf(',') + 1)), (char) => char.charCodeAt(0));
};
const hex = (digest: ArrayBuffer) => [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
const baseName = (file: string) => file.slice(file.lastIndexOf('/') + 1);

const declared = [...css.matchAll(/url\('(@fontsource[^']+)'\)/g)].map((match) => match[1]);
const listed = new Map([...readme.matchAll(/^\| (\S+\.woff2) \| ([\d,]+) \| ([0-9a-f]{64}) \|$/gm)].map((row) => [row[1], row]));

describe('carried fonts', () => {
  it('lists every declared woff2 file in the README with its size and digest', async () => {
    expect(declared.length).toBeGreaterThan(0);
    expect(new Set(declared.map(baseName))).toEqual(new Set(listed.keys()));
    for (const file of declared) {
      expect(file.endsWith('.woff2'), file).toBe(true);
      const bytes = bytesOf(file);
      const [, , size, digest] = listed.get(baseName(file))!;
      expect(Number(size.replaceAll(',', '')), file).toBe(bytes.length);
      expect(digest, file).toBe(hex(await crypto.subtle.digest('SHA-256', bytes)));
    }
  });

  it('names the installed package versions in the README', () => {
    expect(readme).toContain(`\`@fontsource-variable/source-sans-3\` ${sourceSans.version}`);
    expect(readme).toContain(`\`@fontsource/commit-mono\` ${commitMono.version}`);
  });

  it('declares Commit Mono at every weight from 200 to 700 in both styles, so none is synthesised', () => {
    const faces = [...css.matchAll(/font-family: 'Commit Mono';\s*font-style: (\w+);\s*font-display: swap;\s*font-weight: (\d+);/g)];
    const got = faces.map(([, style, weight]) => `${weight} ${style}`).sort();
    const want = [200, 300, 400, 500, 600, 700].flatMap((weight) => [`${weight} italic`, `${weight} normal`]).sort();
    expect(got).toEqual(want);
  });
});
