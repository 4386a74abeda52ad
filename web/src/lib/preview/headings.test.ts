import { describe, expect, it } from 'vitest';
import { assignHeadingIds, markdownHeadingSlug } from './headings';

describe('heading identifiers', () => {
  it.each([
    ['Intro', 'intro'],
    ['  Getting   started\twith it ', 'getting-started-with-it'],
    ['Ünïcode Title', 'ünïcode-title'],
    // Upper-case I lowers to i whatever the locale (no dotless ı).
    ['IMPORTANT Items', 'important-items'],
    ['C++ & Rust: 2024!', 'c-rust-2024'],
    ['snake_case and kebab-case', 'snake_case-and-kebab-case'],
    ['Ελληνικά Κεφάλαια', 'ελληνικά-κεφάλαια'],
    ['?!…', 'section']
  ])('%j becomes %j', (text, slug) => {
    expect(markdownHeadingSlug(text)).toBe(slug);
  });

  it('number repeated slugs per slug in document order', () => {
    const root = document.createElement('div');
    root.innerHTML = '<h1>Intro</h1><h2>!!</h2><p>x</p><h3>Intro</h3><h4>??</h4><h2>Other</h2><h6>Intro</h6>';
    assignHeadingIds(root);
    expect([...root.querySelectorAll('h1, h2, h3, h4, h5, h6')].map((h) => h.id)).toEqual([
      'intro',
      'section',
      'intro-1',
      'section-1',
      'other',
      'intro-2'
    ]);
  });
});
