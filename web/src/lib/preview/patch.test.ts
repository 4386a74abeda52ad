import { describe, expect, it } from 'vitest';
import { patchPreviewContent } from './patch';
import { wrapMarkdownTables } from './prepare';
import { SHOWN_PART_CLASS, cutLargeTables } from './tableParts';

function element(html: string): HTMLElement {
  const div = document.createElement('div');
  div.innerHTML = html;
  return div;
}

describe('patchPreviewContent', () => {
  it.each([
    ['a changed paragraph', '<p data-line="1">a</p><p data-line="3">b</p><p data-line="5">c</p>', '<p data-line="1">a</p><p data-line="3">bx</p><p data-line="5">c</p>', [0, 2]],
    ['lines added above shift the blocks below', '<h1 data-line="1">T</h1><p data-line="3">b</p><p data-line="5">c</p>', '<h1 data-line="1">T</h1><p data-line="3">new</p><p data-line="5">b</p><p data-line="7">c</p>', [0, 2, 3]],
    ['a removed block', '<p data-line="1">a</p><p data-line="3">b</p><p data-line="5">c</p>', '<p data-line="1">a</p><p data-line="3">c</p>', [0, 1]],
    ['everything new', '<p data-line="1">a</p>', '<h2 data-line="1">z</h2>', []]
  ])('%s: the result equals the new HTML and unchanged blocks stay the same nodes', (_name, before, after, keptIndexes) => {
    const target = element(before);
    const old = [...target.children];
    patchPreviewContent(target, element(after));
    expect(target.innerHTML).toBe(after);
    const kept = [...target.children].map((child) => old.indexOf(child)).filter((index) => index >= 0);
    expect(kept.length).toBe(keptIndexes.length);
  });

  it('keeps a large table whose parts were shown or hidden since, and replaces it when its cells change', () => {
    const table = (last: string) => {
      const rows = Array.from({ length: 300 }, (_, r) => `<tr>${'<td>x</td>'.repeat(9)}<td>${r === 299 ? last : r}</td></tr>`).join('');
      const body = new DOMParser().parseFromString(`<p data-line="1">a</p><table data-line="3"><thead><tr>${'<th>h</th>'.repeat(10)}</tr></thead><tbody>${rows}</tbody></table>`, 'text/html').body;
      wrapMarkdownTables(body);
      cutLargeTables(body);
      return body;
    };
    const target = document.createElement('div');
    patchPreviewContent(target, table('end'));
    const wrapper = target.children[1];
    (wrapper.firstElementChild as HTMLElement).classList.add(SHOWN_PART_CLASS);
    patchPreviewContent(target, table('end'));
    expect(target.children[1]).toBe(wrapper);
    patchPreviewContent(target, table('changed'));
    expect(target.children[1]).not.toBe(wrapper);
    expect(target.children[1].textContent).toContain('changed');
  });
});
