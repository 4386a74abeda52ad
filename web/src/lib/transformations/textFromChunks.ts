/**
 * Joins streamed chunks into editor text: every line break (CR LF, lone CR, LF) becomes LF, also a
 * CR LF pair split between two chunks. Chunks are released from the array as they are taken.
 */
export function textFromChunks(chunks: string[]): string {
  const parts: string[] = [];
  let previousEndedWithCr = false;
  for (let index = 0; index < chunks.length; index += 1) {
    let chunk = chunks[index];
    chunks[index] = '';
    if (previousEndedWithCr && chunk.startsWith('\n')) chunk = chunk.slice(1);
    previousEndedWithCr = chunk.endsWith('\r');
    parts.push(chunk.includes('\r') ? chunk.replace(/\r\n?/g, '\n') : chunk);
  }
  return parts.join('');
}
