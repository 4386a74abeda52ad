// Reads the table's painting from screenshots: WebKit can hold rows in the DOM, inside the
// viewport, and still draw nothing, so the gui tests look at pixels.
import { decodePng } from '../lib/png.mjs';

const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
const distance = (a, b) => {
  const [x, y] = [rgb(a), rgb(b)];
  return Math.abs(x[0] - y[0]) + Math.abs(x[1] - y[1]) + Math.abs(x[2] - y[2]);
};

/** A screenshot with the page's geometry, in CSS pixels (the tests run at a device pixel ratio of 1). */
export async function shoot(session) {
  await session.evaluate(`new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))))`);
  return decodePng(await session.screenshot());
}

/** The rect of the first element matching `css`, or null. */
export const rectOf = (session, css) =>
  session.evaluate(`(() => {
    const r = document.querySelector(${JSON.stringify(css)})?.getBoundingClientRect();
    return r ? { left: Math.round(r.left), top: Math.round(r.top), right: Math.round(r.right), bottom: Math.round(r.bottom) } : null;
  })()`);

/**
 * The row stripes drawn down the column x between y0 and y1: runs of one colour at least half a row
 * tall. A grid that paints nothing is a single run.
 */
export function stripes(png, x, y0, y1, rowHeight) {
  const runs = [];
  let colour = png.colour(x, y0);
  let start = y0;
  for (let y = y0 + 1; y <= y1; y += 1) {
    const next = y < y1 ? png.colour(x, y) : undefined;
    if (next === colour) continue;
    if (y - start >= rowHeight / 2) runs.push(colour);
    colour = next;
    start = y;
  }
  return runs;
}

/** Pixels of the box that stand out from every colour in `backgrounds`: text and marks drawn there. */
export function inkIn(png, box, backgrounds, threshold = 120) {
  let ink = 0;
  for (let y = box.top; y < box.bottom; y += 1) {
    for (let x = box.left; x < box.right; x += 1) {
      const colour = png.colour(x, y);
      if (backgrounds.every((background) => distance(colour, background) > threshold)) ink += 1;
    }
  }
  return ink;
}

/** Whether some pixel of the box has the colour, give or take antialiasing. */
export function hasColour(png, box, hex, tolerance = 40) {
  for (let y = box.top; y < box.bottom; y += 1) {
    for (let x = box.left; x < box.right; x += 1) if (distance(png.colour(x, y), hex) <= tolerance) return true;
  }
  return false;
}
