// The page's main thread is the user's: this probe finds how long it went without drawing a frame,
// through an animation-frame loop that runs from start until the page goes.

/** Starts recording, in the page, the longest gap between two animation frames. */
export const startFrameGapProbe = (session) =>
  session.evaluate(`(() => {
    const probe = (window.__frameGaps = { longest: 0, last: performance.now() });
    const tick = () => {
      const now = performance.now();
      probe.longest = Math.max(probe.longest, now - probe.last);
      probe.last = now;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    return true;
  })()`);

/** The longest gap in milliseconds since the probe started or was last read; the next read starts over. */
export const takeLongestFrameGap = (session) =>
  session.evaluate(`(() => {
    const gap = window.__frameGaps.longest;
    window.__frameGaps.longest = 0;
    return gap;
  })()`);
