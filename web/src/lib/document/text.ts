/** The last component of a path, split on "/" and "\". */
export function fileNameOf(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? path;
}

/** The notice of a file that could not be opened: it names the file, then gives the reason if known. */
export function openFailureNotice(path: string, reason: string): string {
  const opening = `Could not open ${fileNameOf(path)}.`;
  return reason ? `${opening} ${reason}` : opening;
}

/** Every CR LF and every lone CR becomes LF; the editor separates lines with LF alone. */
export function normaliseLineBreaks(text: string): string {
  return text.indexOf('\r') === -1 ? text : text.replace(/\r\n?/g, '\n');
}

/** At most `limit` UTF-16 units of a text, never ending between the halves of a surrogate pair. */
export function cutAtCodePoint(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const last = text.charCodeAt(limit - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? limit - 1 : limit);
}
