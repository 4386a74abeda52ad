// Images of the preview: references beside the document become blob URLs of the bytes the core reads.

export const MARKDOWN_ASSET_MIME_TYPES: Readonly<Record<string, string>> = {
  avif: 'image/avif',
  bmp: 'image/bmp',
  gif: 'image/gif',
  ico: 'image/x-icon',
  jpeg: 'image/jpeg',
  jpg: 'image/jpeg',
  png: 'image/png',
  svg: 'image/svg+xml',
  webp: 'image/webp'
};

/** A reference the core may serve: not empty, no fragment, no absolute path and no scheme. */
export function isRelativeAssetReference(reference: string): boolean {
  const trimmed = reference.trim();
  if (trimmed === '' || trimmed.startsWith('#') || trimmed.startsWith('/')) return false;
  return !/^[a-z][a-z0-9+.-]*:/i.test(trimmed);
}

/** The media type of a reference's extension (query and fragment ignored). */
export function markdownAssetMimeType(reference: string): string {
  const path = reference.split(/[?#]/, 1)[0];
  const dot = path.lastIndexOf('.');
  if (dot < 0) return 'application/octet-stream';
  return MARKDOWN_ASSET_MIME_TYPES[path.slice(dot + 1).toLowerCase()] ?? 'application/octet-stream';
}

/** Gives the object URL of a reference, or nothing when it cannot be shown. */
export type AssetResolver = (reference: string) => Promise<string | undefined>;

/**
 * Rewrites a srcset: relative candidates become their object URL with their descriptors, or leave
 * when unresolved; other candidates stay as written.
 */
export async function rewriteSrcsetCandidates(srcset: string, resolve: AssetResolver): Promise<string> {
  const candidates = srcset
    .split(',')
    .map((candidate) => candidate.trim())
    .filter((candidate) => candidate !== '');
  const rewritten = await Promise.all(
    candidates.map(async (candidate) => {
      const [url, ...descriptors] = candidate.split(/\s+/);
      if (!isRelativeAssetReference(url)) return candidate;
      const resolved = await resolve(url);
      return resolved === undefined ? undefined : [resolved, ...descriptors].join(' ');
    })
  );
  return rewritten.filter((candidate) => candidate !== undefined).join(', ');
}
