import { describe, expect, it } from 'vitest';
import { pressureSize, shrankEnough } from './memoryPressure';

describe('memory pressure after a shrink', () => {
  it.each([
    [8 * 1024 * 1024, 0, true],
    [8 * 1024 * 1024 - 1, 0, false],
    [8 * 1024 * 1024, 6 * 1024 * 1024, false],
    [16 * 1024 * 1024, 10 * 1024 * 1024, true],
    [16 * 1024 * 1024, 11 * 1024 * 1024, false]
  ])('%i units to %i units: %s', (before, after, expected) => {
    expect(shrankEnough(before, after)).toBe(expected);
  });

  it('sizes the buffer from used memory within its bounds', () => {
    const MiB = 1024 * 1024;
    expect(pressureSize(8000 * MiB, 1000 * MiB)).toBe(50 * MiB);
    expect(pressureSize(8000 * MiB, 100 * MiB)).toBe(20 * MiB);
    expect(pressureSize(8000 * MiB, 8000 * MiB)).toBe(150 * MiB);
    expect(pressureSize(600 * MiB, 8000 * MiB)).toBe(150 * MiB);
    expect(pressureSize(520 * MiB, 8000 * MiB)).toBe(130 * MiB);
  });
});
