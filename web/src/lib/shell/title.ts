/** The title shown for a display path: its last segment split at "/" and "\", or "New Jotta". */
export function titleForPath(path: string | undefined): string {
  if (!path) return 'New Jotta';
  const last = path.split(/[\\/]/).pop();
  return last ? last : 'New Jotta';
}

/** The file name the unsaved-changes question names: the last segment, or "this file". */
export function fileNameForQuestion(path: string | undefined): string {
  if (!path) return 'this file';
  return path.replaceAll('\\', '/').split('/').pop() || 'this file';
}
