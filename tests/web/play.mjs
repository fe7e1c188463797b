// SPDX-License-Identifier: GPL-3.0-or-later
// The browser version played in Debian's Chromium, headless, by real pointer
// input: title -> games -> lumpia's lesson -> a won quiz -> the first cooking
// steps with a stirring drag -> back to the title -> the exit dialog's no.
// The same inputs, at the same moments of the game's clock, are played by
// the desktop driver; the screens and the sounds must agree:
// - a few screens, canvas against the driver's `shot`, within a small pixel
//   difference (the browser and SDL rasterise SVG and text a little apart);
// - at every checkpoint the screen and the sounds playing (loops exactly,
//   one-shots up to the ones just ending);
// - every playback the page heard: started only after the first tap, the
//   finished ones lasting their sound's length, the stopped ones never
//   reported (a stopped loop would start again and the sounds would differ).
//
//   node tests/web/play.mjs SITE DRIVE [OUT]
// SITE: the folder `make web` wrote; DRIVE: build/dapur-drive; OUT: where the
// screenshots go (default: a fresh temporary folder). CHROMIUM overrides
// /usr/bin/chromium. Ends with "N passed, N failed".
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

// The game's first start follows the browser's language: these tests play
// it in its own, Indonesian, as a browser set to Indonesian does.
const INDONESIAN = 'id-ID';

const here = dirname(fileURLToPath(import.meta.url));
const [site, drive, outArg] = process.argv.slice(2);
if (!site || !drive) {
  console.error('usage: node tests/web/play.mjs SITE DRIVE [OUT]');
  process.exit(2);
}
const out = outArg ? resolve(outArg) : mkdtempSync(join(tmpdir(), 'dapur-web-'));
mkdirSync(out, { recursive: true });
const SHOT_LIMIT = 0.03;   // at most this share of pixels may differ ...
const PIXEL_LIMIT = 64;    // ... by more than this in some channel (of 255)
const SOUND_SLACK = 400;   // ms: a one-shot this close to its end may have ended on one side only

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) ++passed;
  else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  return ok;
}

// ---- the server and the browser ------------------------------------------------------
const server = spawn(process.execPath, [join(here, '../../tools/serve-web.mjs'), site, '0', '--until-stdin-closes'],
                     { stdio: ['pipe', 'pipe', 'inherit'] });
// Whatever happens, the server goes with the test.
process.on('exit', () => server.kill());
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));
process.on('unhandledRejection', (e) => { console.log(`FAIL ${e && e.message ? e.message : e}`); console.log(`${passed} passed, ${failed + 1} failed`); process.exit(1); });
const origin = await new Promise((ok, no) => {
  let text = '';
  server.stdout.on('data', (d) => {
    text += d;
    const m = text.match(/serving (http:\S+)/);
    if (m) ok(m[1]);
  });
  server.on('exit', (code) => no(new Error('the server stopped: ' + code)));
});

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--autoplay-policy=user-gesture-required', '--use-fake-device-for-media-stream'],
});
const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, locale: INDONESIAN });
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(e.message));
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });

// ---- the steps, in the browser and written down for the driver ---------------------------
const script = [];        // the driver's lines
const checkpoints = [];   // what the page showed at each `sounds`/`screen` pair
const shots = [];         // [name, web file, desktop file]
let lastGameMs = 0;

const gameNow = () => page.evaluate(() => dapur.gameNow());
async function keepTime() {
  const now = await gameNow();
  if (now > lastGameMs) script.push(`wait ${Math.round(now - lastGameMs)}`);
  lastGameMs = Math.max(lastGameMs, now);
}
async function settled() {
  await page.waitForFunction(() => dapur.settled(), null, { timeout: 20000 });
}
async function centre(name) {
  await page.waitForFunction((n) => { const b = dapur.box(n); return b && b.visible; }, name, { timeout: 10000 })
    .catch((e) => { throw new Error(`${name} never shows: ${e.message}`); });
  const b = await page.evaluate((n) => dapur.box(n), name);
  const x = (b.l + b.r) / 2, y = (b.t + b.b) / 2;
  return { x, y, page: await page.evaluate(([x, y]) => dapur.toPage(x, y), [x, y]) };
}
async function tap(name) {
  const c = await centre(name);
  await keepTime();
  script.push(`click ${name}`);
  await page.mouse.move(c.page[0], c.page[1]);
  await page.mouse.down();
  await page.mouse.up();
}
async function stir(tool, points) {
  const c = await centre(tool);
  await keepTime();
  script.push(`press ${tool}`);
  await page.mouse.move(c.page[0], c.page[1]);
  await page.mouse.down();
  for (const [x, y] of points) {
    script.push(`move ${x} ${y}`);
    const p = await page.evaluate(([x, y]) => dapur.toPage(x, y), [x, y]);
    await page.mouse.move(p[0], p[1]);
  }
  script.push('release');
  await page.mouse.up();
}
async function screenIs(screen) {
  await page.waitForFunction((s) => dapur.screen() === s, screen, { timeout: 10000 })
    .catch(() => {});
  return check(await page.evaluate(() => dapur.screen()) === screen, `on ${screen}`,
               await page.evaluate(() => dapur.screen()));
}
async function checkpoint(label, shot = false, silent = false) {
  if (shot) await settled();
  await keepTime();
  const seen = await page.evaluate(() => ({ screen: dapur.screen(), sounds: dapur.sounds() }));
  checkpoints.push({ label, silent, ...seen });
  script.push('screen', 'sounds');
  if (shot) {
    const png = await page.evaluate(() => document.getElementById('stage').toDataURL('image/png'));
    const web = join(out, `${label}.web.png`), desktop = join(out, `${label}.desktop.png`);
    writeFileSync(web, Buffer.from(png.split(',')[1], 'base64'));
    script.push(`shot ${desktop}`);
    shots.push([label, web, desktop]);
  }
}

const loadStart = Date.now();
await page.goto(origin);
await settled();
const firstFrameMs = await page.evaluate(() => dapur.firstFrameMs);
check(await page.evaluate(() => dapur.screen()) === 'menu/1', 'the title shows at once');
check(await page.evaluate(() => dapur.sounds()) === 'sounds' && !(await page.evaluate(() => dapur.soundOpen())),
      'no sound before the first tap');
// Silent on the page until the first tap; the driver's title music plays.
await checkpoint('title', true, true);

// The first tap, on the games button, opens the sound and does nothing else.
const beforeTap = await gameNow();
await tap('pilihgame');
await page.waitForFunction(() => dapur.soundOpen());
check(await page.evaluate(() => dapur.screen()) === 'menu/1', 'the first tap does nothing else');
// The driver's game has no first tap: it starts with the title music, so its
// tap is left out and its music, already playing, is compared by name only.
script.pop();
await page.waitForFunction(() => dapur.playbacks().some((p) => p.sound === 'opening' && p.started !== null));
check(await page.evaluate(() => dapur.audioState()) === 'running', 'Web Audio runs after the tap');
await checkpoint('title-music');

await tap('pilihgame');
await screenIs('menu/3');
await checkpoint('categories', true);
await tap('tepung2');
await screenIs('game/1');
await tap('lumpia2');
await screenIs('lumpia/1');
await checkpoint('lesson', true);
await tap('inslum');
await screenIs('lumpia/2');
await checkpoint('instructions', true);
await tap('backl2');
await tap('mainkan');
await screenIs('lumpia/3');
await checkpoint('quiz', true);
const quizFrom = (await page.evaluate(() => dapur.playbacks())).length;
for (const item of ['terigu', 'airr', 'telur', 'garam', 'minyak', 'ayam', 'udan', 'rebung', 'wortel', 'daunbawang',
                    'gulamerah', 'bawangmerah', 'bawangputih', 'kecap', 'lada', 'saustomat', 'kanji', 'sledri'])
  await tap(item);
await screenIs('lumpia/4');
const quizChimes = (await page.evaluate(() => dapur.playbacks())).slice(quizFrom).filter((p) => p.sound === 'benar').length;
check((await page.evaluate(() => dapur.box('scorebox1')))?.text === '180', 'the quiz won with 180 points');
await checkpoint('quiz-won', true);
// The won quiz's tune plays to its end, and the page reports that end.
await page.waitForFunction(() => dapur.playbacks().some((p) => p.sound === 'winning' && p.how === 'completed'),
                           null, { timeout: 15000 }).catch(() => {});
await checkpoint('tune-done');

await tap('masak');
await screenIs('masak lumpia/1');
await checkpoint('kitchen');
for (const item of ['baskom', 'p1', 'kuningtelur', 'garam', 'terigu', 'minyak', 'airr']) await tap(item);
await screenIs('masak lumpia/2');
await tap('p2');
await screenIs('masak lumpia/3');
for (let stroke = 0; stroke < 5; ++stroke) await stir('b1', [[640, 380], [700, 420]]);
await page.waitForFunction(() => { const b = dapur.box('adonan1'); return b && b.frame === 6; }, null, { timeout: 10000 })
  .catch(() => {});
check((await page.evaluate(() => dapur.box('adonan1')))?.frame === 6, 'five strokes stir the batter smooth');
await checkpoint('stirred', true);

await tap('backgb');
await screenIs('game/1');
await tap('backs');
await screenIs('menu/3');
await tap('backk');
await screenIs('menu/1');
await tap('btn_keluar');
await page.waitForFunction(() => dapur.box('tidak')?.visible);
await checkpoint('dialog', true);
await tap('tidak');
await page.waitForFunction(() => !dapur.box('tidak')?.visible);
await checkpoint('dialog-closed');
check(await page.evaluate(() => dapur.exitCode) === null, 'the exit dialog\'s no leaves the game running');

// ---- the keyboard: Tab moves the focus ring, Return presses ---------------------------------
async function key(name, pageKey) {
  await keepTime();
  script.push(`key ${name}`);
  await page.keyboard.press(pageKey);
}
for (let i = 0; i < 3; ++i) await key('Tab', 'Tab');
await checkpoint('focus-ring', true);
await key('Return', 'Enter');
await screenIs('menu/3');
await tap('backk');
await screenIs('menu/1');

// ---- figures: at rest on the title -------------------------------------------------------------
const rest = await measureRest();
const playbacks = await page.evaluate(() => dapur.playbacks());

// ---- full screen, on the button and on F11; neither reaches the game ---------------------------------
{
  const full = () => page.evaluate(() => document.fullscreenElement !== null);
  const frames = await page.evaluate(() => dapur.framesDrawn());
  await page.click('#layar');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 }).catch(() => {});
  check(await full(), 'the button switches full screen on');
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 }).catch(() => {});
  check(!(await full()), 'F11 switches it off');
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 }).catch(() => {});
  check(await full(), 'F11 switches it on');
  await page.click('#layar');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 }).catch(() => {});
  check(!(await full()), 'the button switches it off');
  await settled();
  check(await page.evaluate(() => dapur.screen()) === 'menu/1' && !(await page.evaluate(() => dapur.box('kotak').visible)),
        'the full-screen button is no tap on the game');
  void frames;
}
check(errors.length === 0, 'no errors in the page', errors.join(' | '));

// ---- a finger on a tall high-density screen -----------------------------------------------------
// The canvas has the device's pixels, the stage sits letterboxed in it, and
// taps land through the letterbox: the first opens the sound, the next one
// presses the games button; afterwards no control stays lit.
{
  const phone = await browser.newContext({ viewport: { width: 600, height: 800 }, deviceScaleFactor: 2, hasTouch: true, locale: INDONESIAN,
                                           isMobile: true });
  const p = await phone.newPage();
  p.on('pageerror', (e) => errors.push(e.message));
  await p.goto(origin);
  await p.waitForFunction(() => window.dapur && dapur.settled(), null, { timeout: 20000 });
  const size = await p.evaluate(() => [document.getElementById('stage').width, document.getElementById('stage').height]);
  check(size[0] === 1200 && size[1] === 1600, 'the canvas has the device\'s pixels', size.join('x'));
  const centreY = await p.evaluate(() => { const b = dapur.box('pilihgame'); return (b.t + b.b) / 2; });
  const button = await p.evaluate(() => { const b = dapur.box('pilihgame'); return dapur.toPage((b.l + b.r) / 2, (b.t + b.b) / 2); });
  const expected = (800 - 720 * 600 / 1280) / 2 + centreY * 600 / 1280;
  check(Math.abs(button[1] - expected) < 1.5, 'the stage sits letterboxed in the middle of a tall page',
        `the games button at y=${button[1].toFixed(1)}, expected ${expected.toFixed(1)}`);
  await p.touchscreen.tap(button[0], button[1]);
  await p.waitForFunction(() => dapur.soundOpen());
  check(await p.evaluate(() => dapur.screen()) === 'menu/1', 'a finger\'s first tap only opens the sound');
  await p.waitForFunction(() => dapur.audioState() === 'running', null, { timeout: 5000 }).catch(() => {});
  check(await p.evaluate(() => dapur.audioState()) === 'running', 'and the sound runs after the finger\'s tap',
        await p.evaluate(() => dapur.audioState()));
  await p.touchscreen.tap(button[0], button[1]);
  await p.waitForFunction(() => dapur.screen() === 'menu/3', null, { timeout: 10000 }).catch(() => {});
  check(await p.evaluate(() => dapur.screen()) === 'menu/3', 'a finger\'s tap presses the games button');
  check(await p.evaluate(() => document.getElementById('stage').style.cursor) !== 'pointer',
        'nothing stays lit under a lifted finger');
  await phone.close();
}
check(errors.length === 0, 'no errors on the phone either', errors.join(' | '));

// ---- a browser set to English starts the game in English ----------------------------------------
// The title's pill names the language a tap switches to: on an English
// title that is Indonesian, and a tap brings the Indonesian title back.
{
  const english = await browser.newContext({ viewport: { width: 1280, height: 720 }, locale: 'en-US' });
  const p = await english.newPage();
  p.on('pageerror', (e) => errors.push(e.message));
  await p.goto(origin);
  await p.waitForFunction(() => window.dapur && dapur.settled(), null, { timeout: 20000 });
  const pill = () => p.evaluate(() => dapur.box('namabahasa')?.text);
  check(await pill() === 'Bahasa Indonesia', 'an English browser starts in English', await pill());
  const [x, y] = await p.evaluate(() => { const b = dapur.box('bahasajudul'); return dapur.toPage((b.l + b.r) / 2, (b.t + b.b) / 2); });
  await p.mouse.click(x, y);  // the first tap only opens the sound
  await p.waitForFunction(() => dapur.soundOpen(), null, { timeout: 10000 }).catch(() => {});
  await p.mouse.click(x, y);
  await p.waitForFunction(() => dapur.box('namabahasa')?.text === 'English', null, { timeout: 10000 }).catch(() => {});
  check(await pill() === 'English', 'its pill switches it to Indonesian', await pill());
  await english.close();
}

// ---- progress that lasts: the quiz won above shows its stars after a reload -----------------------
// A second visit in the same browser: the page's storage gives back what
// the first one kept, and the game list shows the lumpia quiz's three stars.
{
  const again = await context.newPage();
  again.on('pageerror', (e) => errors.push(e.message));
  await again.goto(origin);
  await again.waitForFunction(() => window.dapur && dapur.settled(), null, { timeout: 20000 });
  const tapOn = async (name) => {
    await again.waitForFunction((n) => { const b = dapur.box(n); return b && b.visible; }, name, { timeout: 10000 });
    const at = await again.evaluate((n) => { const b = dapur.box(n); return dapur.toPage((b.l + b.r) / 2, (b.t + b.b) / 2); }, name);
    await again.mouse.click(at[0], at[1]);
  };
  await tapOn('pilihgame');  // the first tap opens the sound
  await again.waitForFunction(() => dapur.soundOpen(), null, { timeout: 5000 }).catch(() => {});
  await tapOn('pilihgame');
  await tapOn('tepung2');
  await again.waitForFunction(() => dapur.screen() === 'game/1', null, { timeout: 10000 }).catch(() => {});
  const stars = await again.evaluate(() => dapur.box('bintangkuis_lumpia'));
  check(stars?.frame === 4, 'after a reload the game list shows the won quiz\'s three stars', JSON.stringify(stars));
  check((await again.evaluate(() => dapur.box('pesan')))?.visible !== true, 'and no message about storage');
  await again.close();
}

// ---- the grown-ups' results come down as a CSV file -------------------------------------------------
// Through the gate (a product in words, answered on the number pad) to the
// results, whose Simpan Hasil button downloads every finished game.
{
  const grown = await context.newPage();
  grown.on('pageerror', (e) => errors.push(e.message));
  await grown.goto(origin);
  await grown.waitForFunction(() => window.dapur && dapur.settled(), null, { timeout: 20000 });
  const tapOn = async (name) => {
    await grown.waitForFunction((n) => { const b = dapur.box(n); return b && b.visible; }, name, { timeout: 10000 });
    const at = await grown.evaluate((n) => { const b = dapur.box(n); return dapur.toPage((b.l + b.r) / 2, (b.t + b.b) / 2); }, name);
    await grown.mouse.click(at[0], at[1]);
  };
  await tapOn('dewasajudul');  // the first tap opens the sound
  await grown.waitForFunction(() => dapur.soundOpen(), null, { timeout: 5000 }).catch(() => {});
  await tapOn('dewasajudul');
  await grown.waitForFunction(() => dapur.screen() === 'dewasa/1', null, { timeout: 10000 }).catch(() => {});
  const digits = ['nol', 'satu', 'dua', 'tiga', 'empat', 'lima', 'enam', 'tujuh', 'delapan', 'sembilan'];
  const [a, , b] = (await grown.evaluate(() => dapur.box('soal')?.text || '')).split(' ');
  const answer = String(digits.indexOf(a) * digits.indexOf(b));
  for (const d of answer) await tapOn('angka_' + d);
  await grown.waitForFunction(() => dapur.screen() === 'dewasa/2', null, { timeout: 10000 }).catch(() => {});
  check(await grown.evaluate(() => dapur.screen()) === 'dewasa/2', 'the gate lets the right answer in', `${a} kali ${b}`);
  const coming = grown.waitForEvent('download', { timeout: 10000 }).catch(() => null);
  await tapOn('ekspor');
  const download = await coming;
  check(download?.suggestedFilename() === 'dapur-nusantara-hasil.csv', 'Simpan Hasil downloads the results',
        download?.suggestedFilename() || 'no download');
  if (download) {
    const csv = readFileSync(await download.path(), "utf8");
    check(csv.startsWith('player,snack,game,score,stars,result,started,ended,seconds\r\n') &&
          /,lumpia,quiz,180,3,won,/.test(csv), 'and the file holds the quiz won above', csv.slice(0, 300));
  }
  // Cetak Resep: a snack's card goes to the browser's print, as text.
  await grown.evaluate(() => { window.printed = 0; window.print = () => { window.printed += 1; }; });
  await tapOn('cetakresep');
  await tapOn('cetak_1');
  await grown.waitForFunction(() => window.printed > 0, null, { timeout: 5000 }).catch(() => {});
  const sheet = await grown.evaluate(() => ({ printed: window.printed, text: document.getElementById('cetak').innerText,
                                              shown: getComputedStyle(document.getElementById('cetak')).display }));
  check(sheet.printed === 1 && /Lumpia/.test(sheet.text) && /rebung/i.test(sheet.text) && /Cara membuat/.test(sheet.text),
        'Cetak Resep sends lumpia\'s card, ingredients and steps, to the print', sheet.text.slice(0, 200));
  check(sheet.shown === 'none', 'and the card stays off the screen');
  await grown.close();
}

// ---- the exit dialog's yes: the page says goodbye and falls silent ---------------------------------
const scriptSoFar = script.length;
await tap('btn_keluar');
await tap('ya');
script.length = scriptSoFar;  // the driver's game would end with them
await page.waitForFunction(() => dapur.exitCode !== null, null, { timeout: 5000 }).catch(() => {});
check(await page.evaluate(() => dapur.exitCode) === 0, 'the exit dialog\'s yes ends the game');
check(await page.evaluate(() => getComputedStyle(document.getElementById('pesan')).display) !== 'none',
      'a goodbye in place of the game');
check(await page.evaluate(() => dapur.audioState()) !== 'running', 'and the sound stops');
await browser.close();
server.kill();

// ---- the driver, the same inputs at the same moments -----------------------------------------
writeFileSync(join(out, 'same.drive'), script.join('\n') + '\n');
const ran = spawnSync(drive, [], { input: script.join('\n') + '\nquit\n', encoding: 'utf8' });
check(ran.status === 0, 'the driver played the same inputs', ran.stderr);
const lines = ran.stdout.split('\n').filter((l) => l);
const answers = [];
for (let i = 0; i < lines.length; ++i) {
  if (lines[i].startsWith('error')) check(false, 'driver', lines[i]);
  else if (/^\S.*\/\d+ \d+$/.test(lines[i]) && lines[i + 1]?.startsWith('sounds'))
    answers.push({ screen: lines[i].replace(/ \d+$/, ''), sounds: lines[++i] });
}
check(answers.length === checkpoints.length, 'the driver answered every checkpoint',
      `${answers.length} of ${checkpoints.length}`);

const lengths = {};
for (const p of playbacks) if (p.length) lengths[p.sound] = p.length;
function soundsOf(text) {
  return text.split(' ').slice(1).map((s) => {
    const [name, ms] = s.split(':');
    return { name: name.replace('~', ''), loop: name.endsWith('~'), ms: +ms };
  });
}
function sameSounds(web, desktop, label) {
  const a = soundsOf(web), b = soundsOf(desktop);
  const loops = (l) => l.filter((s) => s.loop).map((s) => s.name).sort().join(',');
  // The first tap started the title music on the page; the driver's started at 0.
  const ends = (s) => lengths[s.name] !== undefined && s.ms >= lengths[s.name] - SOUND_SLACK;
  const unmatched = (x, y) => {
    const rest = [...y];
    return x.filter((s) => {
      const i = rest.findIndex((r) => r.name === s.name && r.loop === s.loop);
      if (i >= 0) { rest.splice(i, 1); return false; }
      return !ends(s);
    });
  };
  const odd = [...unmatched(a, b), ...unmatched(b, a)].filter((s) => !s.loop);
  return check(loops(a) === loops(b) && odd.length === 0, `${label}: the sounds as on the desktop`,
               `page "${web}", desktop "${desktop}"`);
}
checkpoints.forEach((c, i) => {
  const d = answers[i];
  if (!d) return;
  check(c.screen === d.screen, `${c.label}: the screen as on the desktop`, `${c.screen} / ${d.screen}`);
  if (c.silent) check(c.sounds === 'sounds' && /^sounds opening~:\d+$/.test(d.sounds),
                      `${c.label}: silent until the first tap, where the desktop plays the title music`,
                      `page "${c.sounds}", desktop "${d.sounds}"`);
  else sameSounds(c.sounds, d.sounds, c.label);
});

// ---- the playbacks the page heard --------------------------------------------------------------
check(playbacks.length > 0 && playbacks.every((p) => p.asked !== null), 'the page heard playbacks');
const tapAt = playbacks.length ? Math.min(...playbacks.map((p) => p.asked)) : 0;
check(playbacks[0]?.sound === 'opening', 'the title music is the first sound', playbacks[0]?.sound);
void beforeTap;
const done = playbacks.filter((p) => p.how === 'completed');
const stopped = playbacks.filter((p) => p.how === 'stopped');
check(quizChimes === 18, 'each right ingredient chimed', `${quizChimes}`);
check(playbacks.some((p) => p.sound === 'winning'), 'the won quiz\'s tune played');
check(stopped.some((p) => p.sound === 'opening') && stopped.some((p) => p.sound === 'audiobahan'),
      'moving on stopped the title music and the lesson\'s narration');
const late = done.filter((p) => !(p.ended - p.started >= p.length - 50 && p.ended - p.started <= p.length + SOUND_SLACK));
check(done.length > 0 && late.length === 0, `the ${done.length} playbacks that finished lasted their sound's length`,
      late.map((p) => `${p.sound} #${p.id}: ${Math.round(p.ended - p.started)} ms of ${Math.round(p.length)}`).join(', '));
const long = stopped.filter((p) => p.started !== null && p.ended - p.started >= p.length + 50);
check(stopped.length > 0 && long.length === 0, `the ${stopped.length} stopped playbacks were cut short`,
      long.map((p) => `${p.sound} #${p.id}`).join(', '));
check(playbacks.every((p) => p.started === null || p.started >= tapAt), 'nothing sounded before the first tap');

// ---- the screens ---------------------------------------------------------------------------------
const differ = await comparer();
for (const [label, web, desktop] of shots) {
  const share = await differ(web, desktop);
  check(share <= SHOT_LIMIT, `${label}: the page draws what the desktop draws`,
        `${(share * 100).toFixed(2)}% of pixels differ`);
}
// The comparison itself tells screens apart.
if (shots.length >= 2) {
  const share = await differ(shots[0][1], shots[1][2]);
  check(share > 4 * SHOT_LIMIT, 'two different screens differ',
        `${shots[0][0]} against ${shots[1][0]}: ${(share * 100).toFixed(2)}%`);
}
await differ.close();

console.log(`figures: first frame ${Math.round(firstFrameMs)} ms after the page was opened` +
            ` (${Date.now() - loadStart} ms for the whole test's page); at rest on the title: ` +
            `${rest.cpu.toFixed(1)}% of one core over ${rest.seconds} s, tab memory ${rest.memory}`);
console.log(`screenshots in ${out}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

// ---- helpers ---------------------------------------------------------------------------------------

// The share of pixels that differ by more than PIXEL_LIMIT in some channel,
// compared in a browser page of its own.
async function comparer() {
  const b = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                    args: ['--no-sandbox'] });
  const p = await b.newPage();
  const fn = async (a, c) => {
    const url = (f) => 'data:image/png;base64,' + readFileSync(f).toString('base64');
    return p.evaluate(async ([a, c, limit]) => {
      const load = async (u) => { const i = new Image(); i.src = u; await i.decode(); return i; };
      const [ia, ic] = await Promise.all([load(a), load(c)]);
      if (ia.width !== ic.width || ia.height !== ic.height) return 1;
      const pixels = (img) => {
        const cv = document.createElement('canvas');
        cv.width = img.width; cv.height = img.height;
        const g = cv.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, img.width, img.height).data;
      };
      const da = pixels(ia), dc = pixels(ic);
      let off = 0;
      for (let i = 0; i < da.length; i += 4)
        if (Math.abs(da[i] - dc[i]) > limit || Math.abs(da[i + 1] - dc[i + 1]) > limit ||
            Math.abs(da[i + 2] - dc[i + 2]) > limit) ++off;
      return off / (da.length / 4);
    }, [url(a), url(c), PIXEL_LIMIT]);
  };
  fn.close = () => b.close();
  return fn;
}

// CPU and memory of the tab's own renderer while the title rests: its
// process id from the browser's trace of the page (the frame's processId),
// its CPU time from the browser's own SystemInfo, its memory from /proc.
// No timing is asserted, the figures are only reported.
async function measureRest() {
  await settled();
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
  await page.evaluate(() => 0);
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const started = trace.traceEvents.find((e) => e.name === 'TracingStartedInBrowser');
  const frames = started?.args?.data?.frames || [];
  const pid = (frames.find((f) => f.isOutermostMainFrame) || frames[0])?.processId;
  const cdp = await browser.newBrowserCDPSession();
  const cpu = async () => {
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    return processInfo.find((p) => p.id === pid)?.cpuTime ?? NaN;
  };
  const pss = () => {
    try { return +readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m)[1]; } catch { return 0; }
  };
  const before = await cpu();
  const seconds = 5;
  const from = Date.now();
  await page.waitForFunction((ms) => performance.now() > ms, (await page.evaluate(() => performance.now())) + seconds * 1000,
                             { timeout: 30000, polling: 1000 });
  const spent = (await cpu()) - before;
  const heap = await page.evaluate(() => performance.memory ? performance.memory.usedJSHeapSize : 0);
  const wasm = await page.evaluate(() => dapur.wasmBytes());
  await cdp.detach();
  return { cpu: 100 * spent / ((Date.now() - from) / 1000), seconds,
           memory: `${(pss() / 1024).toFixed(0)} MB (PSS of the tab's renderer, process ${pid}), of which JS heap ` +
                   `${(heap / 1048576).toFixed(1)} MB and wasm memory ${(wasm / 1048576).toFixed(0)} MB` };
}
