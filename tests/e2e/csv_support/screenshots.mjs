// Takes the CSV screenshots for docs/screenshots: the table view and the column colouring of the
// text, each in the dark and the light theme, and a table with cells of several lines at 800x600 and
// 1280x800. Run by hand under a display, with VORNALITH_BIN set; name sets (columns-and-table,
// multiline) to take only those:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node tests/e2e/csv_support/screenshots.mjs [set...]
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { sleep, waitFor } from '../lib/webdriver.mjs';
import { pressKeys } from '../shell_support/support.mjs';
import { setTheme, withOpenFile } from '../editor_support/editor.mjs';
import { openTable } from './table.mjs';

const out = resolve(new URL('../../../docs/screenshots', import.meta.url).pathname);

const cities = [
  ['Reykjavik', 'Iceland', '64.1466', '-21.9426', '131136', 'Capital'],
  ['Tromsø', 'Norway', '69.6492', '18.9553', '77544', 'Arctic'],
  ['Valparaíso', 'Chile', '-33.0472', '-71.6127', '296655', 'Port, "Jewel of the Pacific"'],
  ['Hobart', 'Australia', '-42.8821', '147.3272', '247068', 'Capital'],
  ['Ushuaia', 'Argentina', '-54.8019', '-68.303', '82615', 'Southernmost'],
  ['Nuuk', 'Greenland', '64.1814', '-51.6941', '19872', 'Capital'],
  ['Longyearbyen', 'Svalbard', '78.2232', '15.6267', '2417', 'Arctic'],
  ['Punta Arenas', 'Chile', '-53.1638', '-70.9171', '141984', 'Port'],
  ['Yellowknife', 'Canada', '62.454', '-114.3718', '20340', 'Capital'],
  ['Invercargill', 'New Zealand', '-46.4132', '168.3538', '57100', 'Southernmost']
];
const sets = process.argv.slice(2);
const wanted = (set) => sets.length === 0 || sets.includes(set);

const field = (value) => (/[",\n]/.test(value) ? `"${value.replaceAll('"', '""')}"` : value);
const text = [
  'id,city,country,latitude,longitude,population,note,visited,score',
  ...Array.from({ length: 400 }, (_, i) => {
    const [city, country, lat, lon, people, note] = cities[i % cities.length];
    return [i + 1, city, country, lat, lon, people, note, `2026-0${(i % 9) + 1}-1${i % 10}`, (i * 37) % 1000].map(String).map(field).join(',');
  })
].join('\n');
// The notes next to the city, so that they show in a narrow window too.
const longNotes = {
  Tromsø: 'Arctic\nmidnight sun from May to July\npolar night from November',
  Valparaíso: 'Port\n"Jewel of the Pacific"',
  Nuuk: 'Capital\nGreenland',
  'Punta Arenas': 'Port\nStrait of Magellan'
};
const multilineText = [
  'id,city,note,country,population',
  ...Array.from({ length: 400 }, (_, i) => {
    const [city, country, , , people, note] = cities[i % cities.length];
    return [i + 1, city, longNotes[city] ?? note, country, people].map(String).map(field).join(',');
  })
].join('\n');

if (wanted('columns-and-table')) {
  await withOpenFile('cities.csv', text, async (session) => {
    await waitFor(() => session.evaluate(`document.querySelector('.csv-col-3') !== null`), { message: 'the column colours' });
    for (const dark of [true, false]) {
      await setTheme(session, dark);
      await session.evaluate(`document.activeElement?.blur(), true`);
      await sleep(300);
      writeFileSync(join(out, `csv-columns-${dark ? 'dark' : 'light'}.png`), await session.screenshot());
    }
    await openTable(session, 400);
    // A selected block and a focused cell, as a user would leave them.
    await session.evaluate(`document.querySelector('[role="gridcell"][data-row-index="2"][data-col-index="1"]').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 })), true`);
    await pressKeys(session, ['\uE008', '\uE015']);
    await pressKeys(session, ['\uE008', '\uE015']);
    await pressKeys(session, ['\uE008', '\uE014']);
    for (const dark of [true, false]) {
      await setTheme(session, dark);
      await sleep(300);
      writeFileSync(join(out, `csv-table-${dark ? 'dark' : 'light'}.png`), await session.screenshot());
    }
  });
}

if (wanted('multiline')) {
  await withOpenFile('cities-notes.csv', multilineText, async (session) => {
    await openTable(session, 400);
    // The note of Tromsø (row 1) focused: its first line, the mark, and the whole text on hover.
    await session.evaluate(`document.querySelector('[role="gridcell"][data-row-index="1"][data-col-index="2"]').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 })), true`);
    for (const [width, height] of [[800, 600], [1280, 800]]) {
      await session.setWindowRect({ width, height });
      for (const dark of [true, false]) {
        await setTheme(session, dark);
        await sleep(300);
        writeFileSync(join(out, `csv-multiline-${dark ? 'dark' : 'light'}-${width}.png`), await session.screenshot());
      }
    }
  });
}
console.log(`screenshots written to ${out}`);
