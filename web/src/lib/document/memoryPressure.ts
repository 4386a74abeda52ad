import { currentOsType, invokeCommand } from '$lib/bridge';

const MiB = 1024 * 1024;
let running = false;

/** Whether a switch from a text of `oldLength` to one of `newLength` UTF-16 units freed enough to matter. */
export function shrankEnough(oldLength: number, newLength: number): boolean {
  const before = oldLength * 2;
  const after = newLength * 2;
  const freed = before - after;
  return before >= 16 * MiB && freed >= 8 * MiB && freed >= before * 0.35 && after <= before * 0.7;
}

/** The buffer that nudges the web view's collector: 5 % of used memory, 20..150 MiB, at most a quarter of what is free. */
export function pressureSize(available: number, used: number): number {
  return Math.min(Math.max(used * 0.05, 20 * MiB), 150 * MiB, available / 4);
}

/**
 * After a large document was replaced by a much smaller one, briefly allocates and drops a buffer so
 * that the web view collects the old text now rather than whenever it next needs memory.
 */
export async function releaseMemoryAfterShrink(oldLength: number, newLength: number): Promise<void> {
  if (running || currentOsType() === 'macos' || !shrankEnough(oldLength, newLength)) return;
  running = true;
  try {
    const { available, used } = await invokeCommand<{ available: number; used: number }>('get_memory_info');
    if (available < 500 * MiB) return;
    const size = Math.floor(pressureSize(available, used));
    await new Promise((resolve) => setTimeout(resolve, 100));
    const buffer = new Uint8Array(size);
    for (let at = 0; at < size; at += 4096) buffer[at] = 1;
  } catch (error) {
    console.warn('[GC Pressure]', error);
  } finally {
    running = false;
  }
}
