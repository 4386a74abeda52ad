import { invokeCommand } from './invoke';

/** The language a file name implies, or null when it implies none. */
export function detectByFilename(filename: string): Promise<string | null> {
  return invokeCommand<string | null>('detect_by_filename', { filename });
}
