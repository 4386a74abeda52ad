import { computeCommandScore } from 'bits-ui';
import { transformationCatalog, type TransformationEntry } from './catalog';

export interface PaletteSections {
  suggested: TransformationEntry[];
  others: TransformationEntry[];
}

const words = (text: string) => text.toLowerCase().split(/[^\p{L}\p{N}]+/u).filter(Boolean);

/** Whether every word of the query starts a word of the entry's title, identifier or keywords. */
function namedBy(item: TransformationEntry, queryWords: string[]): boolean {
  const own = [item.title, item.id, ...item.keywords].flatMap(words);
  return queryWords.length > 0 && queryWords.every((word) => own.some((candidate) => candidate.startsWith(word)));
}

/** 0 for an entry of the suggestion type, 1 for one that takes any text, 2 for another file type's. */
function fit(item: TransformationEntry, suggestionType: string): number {
  if (item.fileTypes.includes(suggestionType)) return 0;
  return item.fileTypes.includes('text') ? 1 : 2;
}

/**
 * The palette's two groups: the entries for the suggestion type, then all others, each in catalogue
 * order. A query keeps the entries that the list's fuzzy match scores above zero against the title
 * and keywords, best first. Entries that the query names by whole words or word prefixes of their
 * title, identifier or keywords come before every looser match: "sql" in a JSON document must put
 * "Format SQL" first, not a JSON action whose letters happen to spell it. When some entry is named
 * so, the loose matches of the suggested type move down to the other group. Equal scores go to the
 * entry that fits the document best ("sort" in a Markdown note means Sort Lines, not Sort JSON Keys),
 * then to catalogue order.
 */
export function paletteSections(
  query: string,
  suggestionType: string,
  catalog: readonly TransformationEntry[] = transformationCatalog
): PaletteSections {
  const search = query.trim();
  const sections: PaletteSections = { suggested: [], others: [] };
  if (!search) {
    for (const item of catalog) (item.fileTypes.includes(suggestionType) ? sections.suggested : sections.others).push(item);
    return sections;
  }
  const queryWords = words(search);
  const ranked = catalog
    .map((item, index) => ({
      item,
      index,
      named: namedBy(item, queryWords),
      score: computeCommandScore(item.title, search, item.keywords),
      fit: fit(item, suggestionType)
    }))
    .filter((candidate) => candidate.named || candidate.score > 0)
    .sort((a, b) => Number(b.named) - Number(a.named) || b.score - a.score || a.fit - b.fit || a.index - b.index);
  const anyNamed = ranked.some((candidate) => candidate.named);
  for (const { item, named } of ranked) {
    const suggested = item.fileTypes.includes(suggestionType) && (named || !anyNamed);
    (suggested ? sections.suggested : sections.others).push(item);
  }
  return sections;
}
