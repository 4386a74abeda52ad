import { RangeSetBuilder, StateField, type EditorState, type Extension } from '@codemirror/state';
import { Decoration, EditorView, hoverTooltip, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view';
import { writeTextToClipboard } from '$lib/clipboard/clipboardClient';
import { appToast } from '$lib/notices/appToast';

export const CSV_COLOUR_COUNT = 10;
export const DELIMITER_CANDIDATES = [',', '\t', ';', '|'] as const;
export const SAMPLE_LENGTH = 5_000;
/** One very long line could otherwise need millions of marks on every keystroke. */
export const MAX_COLOURED_FIELDS = 500;

/** Text colours per column class, each at least 4.5:1 against the editor's background and current line. */
export const columnColours = {
  light: ['#7a5200', '#0b6b7a', '#1e6b40', '#1a4080', '#9b2400', '#6a2e8c', '#7a4c00', '#9e2070', '#106655', '#8a1f48'],
  dark: ['#e6b840', '#3ecece', '#80d860', '#7ca8e8', '#f08060', '#c48ae8', '#f0a840', '#e070c0', '#48daa0', '#f07898']
} as const;

export const columnClass = (field: number) => `csv-col-${field % CSV_COLOUR_COUNT}`;

/** The candidate found most often in the sample; the earlier one on equal counts, "," when none. */
export function chooseDelimiter(sample: string): string {
  let best: string = ',';
  let bestCount = 0;
  for (const candidate of DELIMITER_CANDIDATES) {
    const count = sample.split(candidate).length - 1;
    if (count > bestCount) {
      best = candidate;
      bestCount = count;
    }
  }
  return best;
}

/**
 * The [from, to) offsets of a line's fields; a quoted field keeps its quotes. Stops after `limit`
 * fields or once a field starts at or past `stopAt`.
 */
export function splitFields(line: string, delimiter: string, limit = Infinity, stopAt = Infinity): [number, number][] {
  const fields: [number, number][] = [];
  let at = 0;
  while (at <= line.length && fields.length < limit && at < stopAt) {
    if (line.charCodeAt(at) === 34) {
      let end = at + 1;
      for (;;) {
        const quote = line.indexOf('"', end);
        if (quote === -1) {
          end = line.length;
          break;
        }
        if (line.charCodeAt(quote + 1) === 34) end = quote + 2;
        else {
          end = quote + 1;
          break;
        }
      }
      fields.push([at, end]);
      if (line.startsWith(delimiter, end)) at = end + delimiter.length;
      else break;
    } else {
      const next = line.indexOf(delimiter, at);
      if (next === -1) {
        fields.push([at, line.length]);
        break;
      }
      fields.push([at, next]);
      at = next + delimiter.length;
    }
  }
  return fields;
}

const sampleOf = (state: EditorState) => state.doc.sliceString(0, SAMPLE_LENGTH);

const marks = Array.from({ length: CSV_COLOUR_COUNT }, (_, i) => Decoration.mark({ class: columnClass(i) }));

function buildDecorations(view: EditorView, delimiter: string): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  const doc = view.state.doc;
  let lastLine = 0;
  for (const { from, to } of view.visibleRanges) {
    for (let pos = from; pos <= to; ) {
      const line = doc.lineAt(pos);
      pos = line.to + 1;
      if (line.number <= lastLine || line.length === 0) continue;
      lastLine = line.number;
      const fields = splitFields(line.text, delimiter, MAX_COLOURED_FIELDS, to - line.from);
      fields.forEach(([start, end], index) => {
        if (end > start) builder.add(line.from + start, line.from + end, marks[index % CSV_COLOUR_COUNT]);
      });
    }
  }
  return builder.finish();
}

const rangesKey = (view: EditorView) => view.visibleRanges.map((range) => `${range.from}-${range.to}`).join(',');

/** Colours the fields of the visible lines by column. */
export const csvColumnColouring = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    private sample: string;
    private delimiter: string;
    private key: string;

    constructor(view: EditorView) {
      this.sample = sampleOf(view.state);
      this.delimiter = chooseDelimiter(this.sample);
      this.key = rangesKey(view);
      this.decorations = buildDecorations(view, this.delimiter);
    }

    update(update: ViewUpdate) {
      if (update.docChanged) {
        const sample = sampleOf(update.state);
        if (sample !== this.sample) {
          this.sample = sample;
          this.delimiter = chooseDelimiter(sample);
        }
      } else if (!update.viewportChanged || rangesKey(update.view) === this.key) return;
      this.key = rangesKey(update.view);
      this.decorations = buildDecorations(update.view, this.delimiter);
    }
  },
  { decorations: (plugin) => plugin.decorations }
);

export interface CsvHeader {
  delimiter: string;
  names: string[];
  lineNumber: number;
}

function unquote(name: string): string {
  if (name.length >= 2 && name.startsWith('"') && name.endsWith('"')) return name.slice(1, -1).replaceAll('""', '"');
  return name;
}

/** The header line's names, from the first non-blank line of the sample. */
export function headerOf(state: EditorState): CsvHeader | undefined {
  const sample = sampleOf(state);
  if (sample.trim() === '') return undefined;
  const delimiter = chooseDelimiter(sample);
  for (let number = 1; number <= state.doc.lines; number += 1) {
    const line = state.doc.line(number);
    if (line.from >= SAMPLE_LENGTH) return undefined;
    if (line.text.trim() === '') continue;
    const names = splitFields(line.text, delimiter, MAX_COLOURED_FIELDS).map(([from, to], index) => {
      const name = unquote(line.text.slice(from, to));
      return index === 0 ? name.replace(/^\uFEFF/, '') : name;
    });
    return { delimiter, names, lineNumber: number };
  }
  return undefined;
}

export const csvHeaderField = StateField.define<CsvHeader | undefined>({
  create: headerOf,
  update: (value, transaction) => (transaction.docChanged ? headerOf(transaction.state) : value)
});

/** The tooltip's text parts for a column number (1-based) and header name. */
export const columnLabel = (column: number, name: string) => ({ prefix: `Col ${column}`, name: name.trim() });

async function copyColumnName(text: string): Promise<void> {
  try {
    await writeTextToClipboard(text);
    appToast.success('Copied column name to clipboard');
  } catch {
    appToast.error('Failed to copy column name');
  }
}

/** Resting on a field below the header names its column; a click copies the name. */
export const csvHeaderTooltip: Extension = [
  csvHeaderField,
  hoverTooltip((view, pos) => {
    const header = view.state.field(csvHeaderField, false);
    if (!header) return null;
    const line = view.state.doc.lineAt(pos);
    if (line.number === header.lineNumber) return null;
    const offset = pos - line.from;
    const fields = splitFields(line.text, header.delimiter, MAX_COLOURED_FIELDS, offset + 1);
    const index = fields.findIndex(([from, to]) => offset >= from && offset < to);
    if (index === -1) return null;
    const { prefix, name } = columnLabel(index + 1, header.names[index] ?? '');
    const [from, to] = fields[index];
    return {
      pos: line.from + from,
      end: line.from + to,
      above: true,
      create: () => {
        const dom = document.createElement('div');
        dom.className = 'cm-csv-header-tooltip';
        const prefixNode = dom.appendChild(document.createElement('span'));
        prefixNode.className = 'cm-csv-col-prefix';
        prefixNode.textContent = name ? `${prefix}: ` : prefix;
        if (name) {
          const nameNode = dom.appendChild(document.createElement('span'));
          nameNode.className = 'cm-csv-col-name';
          nameNode.textContent = name;
        }
        dom.onclick = () => void copyColumnName(name || prefix);
        return { dom };
      }
    };
  })
];

const themeRules: Record<string, Record<string, string>> = {
  '.cm-csv-header-tooltip': { padding: '2px 6px', cursor: 'pointer', fontSize: '12px' },
  '.cm-csv-col-prefix': { opacity: '0.75' },
  '.cm-csv-col-name': { fontWeight: '600' }
};
columnColours.light.forEach((colour, i) => (themeRules[`&light .csv-col-${i}`] = { color: colour }));
columnColours.dark.forEach((colour, i) => (themeRules[`&dark .csv-col-${i}`] = { color: colour }));

/** The column colours override the editor's own text colour in both themes. */
export const csvColumnTheme = EditorView.baseTheme(themeRules);

/** The editor's mode of the language "csv". */
export const csvLanguageMode = (): Extension => [csvColumnColouring, csvHeaderTooltip, csvColumnTheme];
