import { ipcHost } from './host';

export type OsType = 'linux' | 'windows' | 'macos' | (string & {});

export const platformInfo = $state<{ ready: boolean; osType: OsType | undefined }>({
  ready: false,
  osType: undefined
});

let detection: Promise<OsType> | undefined;

function readOsType(): OsType {
  const osType = ipcHost().osType;
  if (typeof osType !== 'string' || osType === '') throw new Error('The operating-system type is missing.');
  return osType;
}

/** Reads once per page load the operating-system type the core placed in the page before it started. */
export function detectPlatform(): Promise<OsType> {
  if (detection) return detection;
  let osType: OsType;
  try {
    osType = readOsType();
  } catch (error) {
    console.warn('[Platform] Failed to detect OS type', error);
    osType = 'windows';
  }
  detection = Promise.resolve(osType).then((detected) => {
    platformInfo.osType = detected;
    platformInfo.ready = true;
    return detected;
  });
  return detection;
}

export function currentOsType(): OsType {
  return platformInfo.osType ?? 'windows';
}
