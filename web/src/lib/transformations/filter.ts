import { computeCommandScore } from 'bits-ui';
import { transformationCatalog, type TransformationEntry } from './catalog';

export interface PaletteSections {
  suggested: TransformationEntry[];
  others: TransformationEntry[];
}

/**
 * The palette's two groups: the entries for the suggestion type, then all others, each in catalogue
 * order; a query keeps the entries that the list's fuzzy match scores above zero against the title
 * and keywords, best first (ties in catalogue order).
 */
export function paletteSections(
  query: string,
  suggestionType: string,
  catalog: readonly TransformationEntry[] = transformationCatalog
): PaletteSections {
  const search = query.trim();
  const ranked = search
    ? catalog
        .map((item, index) => ({ item, index, score: computeCommandScore(item.title, search, item.keywords) }))
        .filter((candidate) => candidate.score > 0)
        .sort((a, b) => b.score - a.score || a.index - b.index)
        .map((candidate) => candidate.item)
    : [...catalog];
  const sections: PaletteSections = { suggested: [], others: [] };
  for (const item of ranked) (item.fileTypes.includes(suggestionType) ? sections.suggested : sections.others).push(item);
  return sections;
}
