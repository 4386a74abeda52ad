// Heading identifiers of the preview, so that in-page anchor links ("#intro") find their section.

/**
 * The identifier a heading's text gives: lower case (Unicode, never the locale's rules), only letters,
 * marks, numbers, white space, "_" and "-" kept, each run of white space one "-"; "section" when
 * nothing is left.
 */
export function markdownHeadingSlug(text: string): string {
  const slug = text
    .trim()
    .toLowerCase()
    .replace(/[^\p{L}\p{M}\p{N}\s_-]/gu, '')
    .replace(/\s+/gu, '-');
  return slug === '' ? 'section' : slug;
}

/** Gives h1 to h6 their identifiers in document order; a repeated slug gets "-1", "-2", ... */
export function assignHeadingIds(root: ParentNode): void {
  const seen = new Map<string, number>();
  for (const heading of root.querySelectorAll('h1, h2, h3, h4, h5, h6')) {
    const slug = markdownHeadingSlug(heading.textContent ?? '');
    const count = seen.get(slug) ?? 0;
    seen.set(slug, count + 1);
    heading.id = count === 0 ? slug : `${slug}-${count}`;
  }
}
