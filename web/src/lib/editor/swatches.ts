import { RangeSetBuilder } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, WidgetType, type DecorationSet, type ViewUpdate } from '@codemirror/view';

const COLOR_LITERAL =
  /#(?:[0-9a-fA-F]{8}|[0-9a-fA-F]{6}|[0-9a-fA-F]{4}|[0-9a-fA-F]{3})\b|rgba?\s*\(\s*[\d.%]+\s*[,\s]\s*[\d.%]+\s*[,\s]\s*[\d.%]+(?:\s*[,/]\s*[\d.%]+)?\s*\)|hsla?\s*\(\s*[\d.]+(?:deg|rad|grad|turn)?\s*[,\s]\s*[\d.%]+%?\s*[,\s]\s*[\d.%]+%?(?:\s*[,/]\s*[\d.%]+)?\s*\)/gi;

const CACHE_LIMIT = 2000;
const validated = new Map<string, string | null>();
let measuringContext: CanvasRenderingContext2D | null | undefined;

function context(): CanvasRenderingContext2D | null {
  if (measuringContext !== undefined) return measuringContext;
  if (typeof document === 'undefined') return null;
  measuringContext = document.createElement('canvas').getContext('2d', { willReadFrequently: true }) ?? null;
  return measuringContext;
}

/** The literal when the canvas accepts it as a colour, else null; results are cached by literal. */
export function validateColorLiteral(literal: string): string | null {
  if (validated.has(literal)) return validated.get(literal)!;
  const ctx = context();
  if (!ctx) return literal;
  ctx.fillStyle = '#000';
  ctx.fillStyle = literal;
  const readBack = String(ctx.fillStyle);
  const black = literal.trim().toLowerCase();
  const valid = !(readBack === '#000000' && black !== '#000' && black !== '#000000');
  const result = valid ? literal : null;
  validated.set(literal, result);
  if (validated.size > CACHE_LIMIT) validated.clear();
  return result;
}

/** Forgets validated literals and the measuring canvas (another document was loaded). */
export function resetColorSwatchCache(): void {
  validated.clear();
  measuringContext = undefined;
}

class ColorSwatchWidget extends WidgetType {
  constructor(readonly literal: string) {
    super();
  }
  eq(other: ColorSwatchWidget) {
    return other.literal === this.literal;
  }
  toDOM() {
    const swatch = document.createElement('span');
    swatch.className = 'cm-color-swatch';
    swatch.setAttribute('aria-label', `Color: ${this.literal}`);
    const fill = document.createElement('span');
    fill.style.cssText = 'position:absolute;inset:0';
    fill.style.backgroundColor = this.literal;
    swatch.appendChild(fill);
    return swatch;
  }
  ignoreEvent() {
    return true;
  }
}

function buildSwatches(view: EditorView): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  for (const { from, to } of view.visibleRanges) {
    const text = view.state.sliceDoc(from, to);
    COLOR_LITERAL.lastIndex = 0;
    for (const match of text.matchAll(COLOR_LITERAL)) {
      const literal = validateColorLiteral(match[0]);
      if (!literal) continue;
      const at = from + match.index!;
      builder.add(at, at, Decoration.widget({ widget: new ColorSwatchWidget(literal), side: -1 }));
    }
  }
  return builder.finish();
}

/** A small swatch before every colour literal on screen. */
export const colorSwatches = [
  ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      constructor(view: EditorView) {
        this.decorations = buildSwatches(view);
      }
      update(update: ViewUpdate) {
        if (update.docChanged || update.viewportChanged) this.decorations = buildSwatches(update.view);
      }
    },
    { decorations: (plugin) => plugin.decorations }
  ),
  EditorView.baseTheme({
    '.cm-color-swatch': {
      position: 'relative',
      display: 'inline-block',
      width: '0.8em',
      height: '0.8em',
      borderRadius: '2px',
      marginRight: '4px',
      verticalAlign: 'middle',
      top: '-0.05em',
      border: '1px solid var(--border)',
      pointerEvents: 'none',
      userSelect: 'none',
      flexShrink: '0',
      overflow: 'hidden',
      backgroundColor: '#e8e8e8',
      backgroundImage:
        'linear-gradient(45deg, #b0b0b0 25%, transparent 25%),linear-gradient(-45deg, #b0b0b0 25%, transparent 25%),linear-gradient(45deg, transparent 75%, #b0b0b0 75%),linear-gradient(-45deg, transparent 75%, #b0b0b0 75%)',
      backgroundSize: '6px 6px',
      backgroundPosition: '0 0, 0 3px, 3px -3px, -3px 0px'
    }
  })
];
