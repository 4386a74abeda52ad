// Link clicks in the preview never navigate the page: anchors scroll within it, every other target
// goes to the core, which asks the user before anything opens.
import { invokeCommand } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';
import type { DocumentRef } from './prepare';

/** The element whose id equals the decoded anchor, or nothing (also for a malformed encoding). */
export function findAnchorTarget(preview: HTMLElement, fragment: string): HTMLElement | undefined {
  let id: string;
  try {
    id = decodeURIComponent(fragment);
  } catch {
    return undefined;
  }
  for (const element of preview.querySelectorAll<HTMLElement>('[id]')) if (element.id === id) return element;
  return undefined;
}

/** Handles a primary or middle click on a link inside the preview. */
export function handlePreviewLinkClick(event: MouseEvent, preview: HTMLElement, context: DocumentRef | undefined): void {
  if (event.button !== 0 && event.button !== 1) return;
  const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
  if (!link || !preview.contains(link)) return;
  const href = (link.getAttribute('href') ?? '').trim();
  if (href === '') return;
  event.preventDefault();
  if (href.startsWith('#')) {
    const target = findAnchorTarget(preview, href.slice(1));
    if (target) target.scrollIntoView({ block: 'start' });
    else appToast.error('The linked section was not found');
    return;
  }
  invokeCommand('open_markdown_link', { href, ...context }).catch(() => appToast.error('Failed to open the Markdown link'));
}
