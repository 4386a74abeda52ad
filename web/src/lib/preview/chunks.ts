// Long blocks of the preview, cut into chunks that the web view lays out only when they come into
// view (`content-visibility`, preview.css). Laying out one paragraph of half a megabyte (a table too
// costly to read as one shows as its text) stopped the page for seconds; a chunk out of view costs
// next to nothing until it is scrolled to. Blocks of ordinary length are left as they are.

/** Text a block holds before it is cut. */
export const LONG_BLOCK_CHARS = 20_000;
/** Text of one chunk, at most (a child element longer than that stays whole). */
export const CHUNK_CHARS = 8_000;
/** How far back from a chunk's end a cut looks for a space, so that a line breaks where it could anyway. */
const SPACE_LOOKBACK = 400;

const CUT_BLOCKS = 'p, h1, h2, h3, h4, h5, h6, li, pre > code';

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;

/**
 * Where to cut `text` so that at most `room` characters come first: after the last line break
 * (code keeps its lines whole where it can), else after a space near the end, else at `room`.
 */
function cutPoint(text: string, room: number, code: boolean): number {
  const newline = text.lastIndexOf('\n', room - 1);
  if (newline >= 0 && (code || newline >= room - SPACE_LOOKBACK)) return newline + 1;
  const space = text.lastIndexOf(' ', room - 1);
  if (space >= room - SPACE_LOOKBACK && space >= 0) return space + 1;
  return isHighSurrogate(text.charCodeAt(room - 1)) ? room - 1 : room;
}

/** Moves the children of `block` into chunks of at most CHUNK_CHARS characters of text each. */
function cutIntoChunks(block: Element): void {
  const owner = block.ownerDocument;
  const code = block.localName === 'code';
  const chunks: Element[] = [];
  let chunk: Element | undefined;
  let size = 0;
  const startChunk = () => {
    chunk = owner.createElement('span');
    chunk.className = 'markdown-preview-chunk';
    chunks.push(chunk);
    size = 0;
  };
  for (let node = block.firstChild; node; node = block.firstChild) {
    const length = node.textContent?.length ?? 0;
    const room = CHUNK_CHARS - size;
    if (!chunk || (size > 0 && length > room && (node.nodeType !== Node.TEXT_NODE || room < SPACE_LOOKBACK))) {
      startChunk();
      continue;
    }
    if (node.nodeType === Node.TEXT_NODE && length > room) (node as Text).splitText(cutPoint((node as Text).data, room, code));
    chunk.append(node);
    size += node.textContent?.length ?? 0;
  }
  block.append(...chunks);
}

/** Cuts every block of `root` whose text is longer than LONG_BLOCK_CHARS (the innermost such blocks). */
export function chunkLongBlocks(root: ParentNode): void {
  const long = [...root.querySelectorAll(CUT_BLOCKS)].filter((block) => (block.textContent?.length ?? 0) > LONG_BLOCK_CHARS);
  for (const block of long) {
    if (!long.some((other) => other !== block && block.contains(other))) cutIntoChunks(block);
  }
}
