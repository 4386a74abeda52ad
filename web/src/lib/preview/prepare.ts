// Turns the core's sanitised HTML into what the pane shows. It only adds heading identifiers, table
// wrappers, image URLs, the chunks of very long blocks and the parts of large tables; the markup
// itself is the core's.
import { invokeCommand } from '$lib/bridge';
import { isRelativeAssetReference, markdownAssetMimeType, rewriteSrcsetCandidates } from './assets';
import { chunkLongBlocks } from './chunks';
import { assignHeadingIds } from './headings';
import { cutLargeTables } from './tableParts';

export interface DocumentRef {
  documentId: string;
  documentGeneration: number;
}

export interface PreparedPreview {
  /** The prepared blocks, in a document of their own until they are shown. */
  body: HTMLElement;
  objectUrls: string[];
}

export type AssetReader = (document: DocumentRef, resourcePath: string) => Promise<ArrayBuffer | Uint8Array<ArrayBuffer>>;

const readAssetFromCore: AssetReader = (document, resourcePath) =>
  invokeCommand<ArrayBuffer | Uint8Array<ArrayBuffer>>('read_markdown_preview_asset', { ...document, resourcePath });

/** Puts every table inside a horizontally scrolling wrapper. */
export function wrapMarkdownTables(root: ParentNode & Node): void {
  const owner = root.ownerDocument ?? (root as Document);
  for (const table of root.querySelectorAll('table')) {
    const wrapper = owner.createElement('div');
    wrapper.className = 'markdown-table-scroll';
    table.replaceWith(wrapper);
    wrapper.append(table);
  }
}

export async function prepareMarkdownPreviewHtml(
  html: string,
  document?: DocumentRef,
  readAsset: AssetReader = readAssetFromCore
): Promise<PreparedPreview> {
  // A parsed document of its own neither runs scripts nor loads images.
  const parsed = new DOMParser().parseFromString(html, 'text/html');
  const body = parsed.body;
  assignHeadingIds(body);
  wrapMarkdownTables(body);
  cutLargeTables(body);
  chunkLongBlocks(body);

  const objectUrls: string[] = [];
  const pending = new Map<string, Promise<string | undefined>>();
  const resolve = (reference: string): Promise<string | undefined> => {
    if (!document || !isRelativeAssetReference(reference)) return Promise.resolve(undefined);
    let url = pending.get(reference);
    if (!url) {
      url = readAsset(document, reference).then(
        (bytes) => {
          const made = URL.createObjectURL(new Blob([bytes], { type: markdownAssetMimeType(reference) }));
          objectUrls.push(made);
          return made;
        },
        () => undefined
      );
      pending.set(reference, url);
    }
    return url;
  };

  const work: Promise<void>[] = [];
  for (const element of [...body.querySelectorAll('img'), ...body.querySelectorAll('source')]) {
    const src = element.getAttribute('src');
    if (src !== null && isRelativeAssetReference(src)) {
      work.push(
        resolve(src).then((url) => {
          if (url === undefined) element.removeAttribute('src');
          else element.setAttribute('src', url);
        })
      );
    }
    const srcset = element.getAttribute('srcset');
    if (srcset !== null) {
      work.push(
        rewriteSrcsetCandidates(srcset, resolve).then((rewritten) => {
          if (rewritten === '') element.removeAttribute('srcset');
          else element.setAttribute('srcset', rewritten);
        })
      );
    }
  }
  await Promise.all(work);
  return { body, objectUrls };
}
