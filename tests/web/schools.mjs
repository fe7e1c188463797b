// SPDX-License-Identifier: GPL-3.0-or-later
// The browser version as a school would use it, in Debian's Chromium, headless:
// - a copy of the folder opened from the disk (file://) plays from the title
//   into a won quiz, sounds and all, and the quiz's stars are there after a reload;
// - the voices of another language come only once it is chosen, from the
//   disk and served (and offline, kept by the service worker): its narration
//   plays its recording, a text read aloud plays the language's recording
//   where the folder has one and the Indonesian one where not;
// - served once, then with the server stopped, a reload plays again (the
//   service worker's store), and the manifest passes Chromium's installability check;
// - a new version on the server takes over at the next start, whole; one
//   caught halfway through an update (a file that is not of its version) is
//   not taken at all;
// - no page breaks its Content-Security-Policy, the policy refuses an
//   inline script, and every file the page asks for is on its own origin;
// - a missing or broken dapur.wasm, served or on the disk, shows plain
//   Indonesian words and none of the engine's;
// - the title drawn from title.svg and the fonts of its own characters
//   looks as the title drawn from each picture's own file and the whole
//   fonts, at the stage's own size and at another, and its first frame
//   needs no other picture or font file;
// - at most 400 KB come down before the first frame; the first frame's time
//   is reported side by side with a trivial wasm page's, on localhost and on an
//   emulated 10 Mbit/s line with 40 ms latency.
//
//   node tests/web/schools.mjs SITE
// Ends with "N passed, N failed". CHROMIUM overrides /usr/bin/chromium.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

// The game's first start follows the browser's language: these tests play
// it in its own, Indonesian, as a browser set to Indonesian does.
const INDONESIAN = 'id-ID';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.argv[2] ? resolve(process.argv[2]) : null;
if (!site) {
  console.error('usage: node tests/web/schools.mjs SITE');
  process.exit(2);
}
const scratch = mkdtempSync(join(tmpdir(), 'dapur-schools-'));
const BYTES_BEFORE_TITLE = 400 * 1024;
const SLOWER_AT_MOST = 2;      // first frame, against the trivial page
const RUNS = 5;                // timings: the median of this many loads each

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) ++passed;
  else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  return ok;
}
const servers = new Set();
process.on('exit', () => { for (const s of servers) s.kill(); rmSync(scratch, { recursive: true, force: true }); });
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));
process.on('unhandledRejection', (e) => {
  console.log(`FAIL ${e && e.stack ? e.stack : e}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});

// A copy of the folder in the scratch place, changed by `edit` (given its path).
let copies = 0;
function copyOf(edit = () => {}) {
  const dir = join(scratch, `site-${++copies}`);
  cpSync(site, dir, { recursive: true });
  edit(dir);
  return dir;
}
function serve(dir) {
  const server = spawn(process.execPath, [join(here, '../../tools/serve-web.mjs'), dir, '0', '--until-stdin-closes'],
                       { stdio: ['pipe', 'pipe', 'inherit'] });
  servers.add(server);
  return new Promise((ok, no) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/serving (http:\S+)/);
      if (m) ok({ origin: m[1], stop: () => new Promise((done) => { server.on('exit', done); server.kill(); servers.delete(server); }) });
    });
    server.on('exit', (code) => no(new Error('the server stopped: ' + code)));
  });
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'],
});
// Every page of the test: what it breaks of its policy, its errors, and the files it asks for.
async function newPage(context) {
  const page = await context.newPage();
  page.seen = { violations: [], errors: [], requests: [] };
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation',
                              (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  page.on('pageerror', (e) => page.seen.errors.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') page.seen.errors.push(m.text());
    if (/Content.Security.Policy/i.test(m.text())) page.seen.violations.push(m.text());
  });
  page.on('request', (r) => page.seen.requests.push(r.url()));
  return page;
}
const violations = async (page) => [...page.seen.violations, ...(await page.evaluate(() => window.__violations || []))];

async function started(page) {
  await page.waitForFunction(() => window.dapur && (dapur.settled() || dapur.failure), null, { timeout: 20000 });
}
async function tap(page, name) {
  await page.waitForFunction((n) => { const b = dapur.box(n); return b && b.visible; }, name, { timeout: 10000 });
  const at = await page.evaluate((n) => { const b = dapur.box(n); return dapur.toPage((b.l + b.r) / 2, (b.t + b.b) / 2); }, name);
  await page.mouse.click(at[0], at[1]);
}
async function onScreen(page, screen) {
  await page.waitForFunction((s) => dapur.screen() === s, screen, { timeout: 10000 }).catch(() => {});
  return page.evaluate(() => dapur.screen());
}
const QUIZ = ['terigu', 'airr', 'telur', 'garam', 'minyak', 'ayam', 'udan', 'rebung', 'wortel', 'daunbawang',
              'gulamerah', 'bawangmerah', 'bawangputih', 'kecap', 'lada', 'saustomat', 'kanji', 'sledri'];
// From the title into lumpia's quiz (the first tap only opens the sound).
async function intoQuiz(page) {
  await tap(page, 'pilihgame');
  await page.waitForFunction(() => dapur.soundOpen(), null, { timeout: 5000 }).catch(() => {});
  for (const [button, screen] of [['pilihgame', 'menu/3'], ['tepung2', 'game/1'], ['lumpia2', 'lumpia/1'], ['mainkan', 'lumpia/3']]) {
    await tap(page, button);
    if (await onScreen(page, screen) !== screen) return false;
  }
  return true;
}
// English voices: chosen on the title once the sound is open, then the
// quiz's narration and its first speaker. `asked` says whether the page has
// asked for any English recording so far. Returns what went wrong, or ''.
const VOICES = readFileSync(join(site, 'sounds/en/voices.txt'), 'utf8').split('\n').filter((l) => l);
async function englishVoices(page, asked) {
  if (asked()) return 'English recordings asked for before English was chosen';
  await tap(page, 'pilihgame');
  await page.waitForFunction(() => dapur.soundOpen(), null, { timeout: 5000 }).catch(() => {});
  if (asked()) return 'English recordings asked for before English was chosen';
  await page.evaluate(() => dapur.voiceLanguage('en'));
  for (const [button, screen] of [['pilihgame', 'menu/3'], ['tepung2', 'game/1'], ['lumpia2', 'lumpia/1'], ['mainkan', 'lumpia/3']]) {
    await tap(page, button);
    if (await onScreen(page, screen) !== screen) return 'not on ' + screen;
  }
  const played = (sound, recording) => page.waitForFunction(([s, r]) => dapur.playbacks().some(
    (p) => p.sound === s && p.recording === r && p.started !== null && p.how !== 'failed'), [sound, recording],
  { timeout: 10000 }).then(() => true, () => false);
  const narration = VOICES.includes('audiobahan') ? 'en/audiobahan' : 'audiobahan';
  if (!await played('audiobahan', narration)) return 'the narration did not play ' + narration;
  if (!asked()) return 'no English recording was asked for';
  await tap(page, 'dengar');
  const read = VOICES.includes('baca_lumpia_3') ? 'en/baca_lumpia_3' : 'baca_lumpia_3';
  if (!await played('baca_lumpia_3', read)) {
    return 'the speaker did not play ' + read + ': ' + JSON.stringify(await page.evaluate(() => dapur.playbacks()));
  }
  return '';
}
async function starsAfterReload(page) {
  await page.reload();
  await started(page);
  await tap(page, 'pilihgame');
  await page.waitForFunction(() => dapur.soundOpen(), null, { timeout: 5000 }).catch(() => {});
  await tap(page, 'pilihgame');
  await tap(page, 'tepung2');
  await onScreen(page, 'game/1');
  return (await page.evaluate(() => dapur.box('bintangkuis_lumpia')))?.frame;
}

// ---- from the disk: a copy of the folder, double-clicked -----------------------------------
{
  const dir = copyOf();
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, locale: INDONESIAN });
  const page = await newPage(context);
  const url = pathToFileURL(join(dir, 'index.html')).href;
  await page.goto(url);
  await started(page);
  check(await page.evaluate(() => dapur.screen()) === 'menu/1', 'from the disk: the title shows',
        String(await page.evaluate(() => dapur.failure)));
  check(await intoQuiz(page), 'from the disk: from the title into the quiz', await page.evaluate(() => dapur.screen()));
  for (const item of QUIZ) await tap(page, item);
  check(await onScreen(page, 'lumpia/4') === 'lumpia/4', 'from the disk: the quiz is won');
  await page.waitForFunction(() => dapur.playbacks().some((p) => p.sound === 'benar' && p.started !== null), null,
                             { timeout: 5000 }).catch(() => {});
  check(await page.evaluate(() => dapur.playbacks().some((p) => p.sound === 'benar' && p.started !== null)),
        'from the disk: the sounds play');
  check(await starsAfterReload(page) === 4, 'from the disk: after a reload the won quiz\'s stars are kept');
  await page.reload();
  await started(page);
  const english = () => page.seen.requests.some((r) => r.includes('/disk/sounds-en.js'));
  page.seen.requests.length = 0;
  const why = await englishVoices(page, english);
  check(why === '', 'from the disk: English voices once English is chosen', why);
  check(page.seen.requests.every((r) => r.startsWith(pathToFileURL(dir).href)), 'from the disk: every file from the folder',
        page.seen.requests.filter((r) => !r.startsWith(pathToFileURL(dir).href)).join(' '));
  check(page.seen.errors.length === 0, 'from the disk: no errors', page.seen.errors.join(' | '));
  const v = await violations(page);
  check(v.length === 0, 'from the disk: nothing breaks the Content-Security-Policy', v.join(' | '));
  await context.close();
}

// ---- served once, then offline; installable -----------------------------------------------------
{
  const dir = copyOf();
  const server = await serve(dir);
  // A profile of its own, as a teacher's browser has (Chromium installs nothing from a private window).
  const context = await chromium.launchPersistentContext(join(scratch, 'profile'), {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args: ['--no-sandbox'],
    viewport: { width: 1280, height: 720 }, locale: INDONESIAN,
  });
  const page = await newPage(context);
  await page.goto(server.origin);
  await started(page);
  await page.waitForFunction(() => dapur.offlineReady !== null, null, { timeout: 30000 }).catch(() => {});
  check(await page.evaluate(() => dapur.offlineReady) === true, 'served: the service worker keeps the game');
  {
    const english = () => page.seen.requests.some((r) => r.includes('/sounds/en/'));
    const why = await englishVoices(page, english);
    check(why === '', 'served: English voices once English is chosen', why);
    check(!page.seen.requests.some((r) => r.includes('/disk/')), 'served: nothing from disk/');
    await page.reload();
    await started(page);
  }
  const cdp = await context.newCDPSession(page);
  const installErrors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
  check(installErrors.length === 0, 'served: Chromium finds it installable', JSON.stringify(installErrors));
  const manifest = await cdp.send('Page.getAppManifest');
  check(manifest.errors.length === 0 && JSON.parse(manifest.data).display === 'standalone',
        'served: the manifest reads without errors, standalone', JSON.stringify(manifest.errors));
  const origin = new URL(server.origin).origin;
  check(page.seen.requests.every((r) => r.startsWith(origin + '/')), 'served: every file from its own origin',
        page.seen.requests.filter((r) => !r.startsWith(origin + '/')).join(' '));
  // The policy is strict: an inline script is refused, and reported.
  const ran = await page.evaluate(() => {
    window.__inline = false;
    const s = document.createElement('script');
    s.textContent = 'window.__inline = true;';
    document.head.appendChild(s);
    return window.__inline;
  });
  await page.waitForFunction(() => window.__violations.length > 0, null, { timeout: 2000 }).catch(() => {});
  check(!ran && (await page.evaluate(() => window.__violations)).some((v) => v.startsWith('script-src')),
        'served: the Content-Security-Policy refuses an inline script');
  page.seen.violations.length = 0;
  await page.evaluate(() => { window.__violations.length = 0; });
  page.seen.errors.length = 0;

  await server.stop();
  await page.reload();
  await started(page);
  check(await page.evaluate(() => dapur.screen()) === 'menu/1', 'offline: after a reload the title shows',
        String(await page.evaluate(() => dapur.failure)));
  check(await intoQuiz(page), 'offline: from the title into the quiz', await page.evaluate(() => dapur.screen()));

  await page.waitForFunction(() => dapur.playbacks().some((p) => p.sound === 'audiobahan' && p.started !== null), null,
                             { timeout: 5000 }).catch(() => {});
  check(await page.evaluate(() => dapur.playbacks().some((p) => p.started !== null)), 'offline: the sounds play');
  {
    await page.reload();
    await started(page);
    page.seen.requests.length = 0;
    const english = () => page.seen.requests.some((r) => r.includes('/sounds/en/'));
    const why = await englishVoices(page, english);
    check(why === '', 'offline: English voices from the kept files', why);
  }
  check(page.seen.errors.length === 0, 'offline: no errors', page.seen.errors.join(' | '));
  const v = await violations(page);
  check(v.length === 0, 'served and offline: nothing breaks the Content-Security-Policy', v.join(' | '));
  await context.close();
}

// ---- a new version takes over at the next start, whole --------------------------------------
// The folder on the server is changed as a new build would change it:
// page.css and its hash in sw.js, and sw.js's version.
function newVersion(dir, mark, hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex')) {
  for (const f of ['page.css', 'sw.js']) for (const z of ['.gz', '.br']) rmSync(join(dir, f + z), { force: true });
  const css = readFileSync(join(dir, 'page.css'), 'utf8') + `/* ${mark} */\n`;
  writeFileSync(join(dir, 'page.css'), css);
  let sw = readFileSync(join(dir, 'sw.js'), 'utf8');
  sw = sw.replace(/const DAPUR_VERSION = '[^']*'/, `const DAPUR_VERSION = '${mark}'`)
    .replace(/"page\.css": "[0-9a-f]+"/, `"page.css": "${hashOf(css)}"`);
  writeFileSync(join(dir, 'sw.js'), sw);
}
{
  const dir = copyOf();
  const server = await serve(dir);
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, locale: INDONESIAN });
  const page = await newPage(context);
  const visit = async () => {
    await page.goto(server.origin);
    await started(page);
    await page.waitForFunction(() => dapur.offlineReady !== null, null, { timeout: 30000 }).catch(() => {});
    return page.evaluate(async () => ({
      css: await (await fetch('page.css')).text(),
      stores: await caches.keys(),
      sheet: [...document.styleSheets].map((s) => [...s.cssRules].length).join(','),
    }));
  };
  await visit();
  // Halfway through an update: sw.js is new, page.css not yet (its hash does not match).
  newVersion(dir, 'halfway', () => '0'.repeat(64));
  await visit();
  const halfway = await visit();
  check(!halfway.css.includes('halfway') && halfway.stores.length === 1 && !halfway.stores[0].includes('halfway'),
        'an update caught halfway is not taken: the old version plays on, whole', JSON.stringify(halfway.stores));
  newVersion(dir, 'second');
  // The visit that finds it keeps it whole; the next start is the new version.
  await visit();
  for (let tries = 0; tries < 100; ++tries) {
    if (await page.evaluate(async () => (await caches.keys()).join() === 'dapur-nusantara-second')) break;
    await page.waitForTimeout(200);
  }
  const next = await visit();
  check(next.css.includes('second') && next.stores.length === 1 && next.stores[0].endsWith('second'),
        'a new version takes over at the next start, and the old one\'s store is gone', JSON.stringify(next.stores));
  check(await page.evaluate(() => dapur.screen()) === 'menu/1', 'and the new version plays');
  await context.close();
  await server.stop();
}

// ---- when it cannot load: plain words --------------------------------------------------------------
const ENGINE_WORDS = /Aborted|CompileError|ASSERTIONS|wasm|fetch|undefined|Error/i;
const cases = [
  ['served, dapur.wasm missing', 'served', (d) => ['', '.gz', '.br'].forEach((z) => rmSync(join(d, 'dapur.wasm' + z))), 'missing'],
  ['served, dapur.wasm broken', 'served', (d) => {
    ['.gz', '.br'].forEach((z) => rmSync(join(d, 'dapur.wasm' + z)));
    const bytes = readFileSync(join(d, 'dapur.wasm'));
    bytes.fill(0x5a, 64, 4096);
    writeFileSync(join(d, 'dapur.wasm'), bytes);
  }, 'broken'],
  ['served, library.pack cut short', 'served', (d) => {
    ['.gz', '.br'].forEach((z) => rmSync(join(d, 'library.pack' + z)));
    writeFileSync(join(d, 'library.pack'), readFileSync(join(d, 'library.pack')).subarray(0, 1000));
  }, 'broken'],
  ['from the disk, dapur.wasm missing', 'disk', (d) => rmSync(join(d, 'disk/dapur.wasm.js')), 'missing'],
  ['from the disk, dapur.wasm broken', 'disk', (d) => {
    const text = readFileSync(join(d, 'disk/dapur.wasm.js'), 'utf8');
    writeFileSync(join(d, 'disk/dapur.wasm.js'), text.replace(/"([A-Za-z0-9+/]{200})/, '"' + 'A'.repeat(200)));
  }, 'broken'],
];
for (const [label, how, edit, why] of cases) {
  const dir = copyOf(edit);
  const server = how === 'served' ? await serve(dir) : null;
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, locale: INDONESIAN });
  const page = await newPage(context);
  await page.goto(server ? server.origin : pathToFileURL(join(dir, 'index.html')).href);
  await started(page);
  const seen = await page.evaluate(() => ({
    failure: dapur.failure,
    shown: getComputedStyle(document.getElementById('pesan')).display !== 'none',
    text: document.getElementById('pesan').innerText,
  }));
  check(seen.failure === why && seen.shown, `${label}: the page says it cannot load (${why})`, JSON.stringify(seen));
  check(/tidak bisa dimuat/.test(seen.text) && /(Unduh|salin) lagi/i.test(seen.text) && !ENGINE_WORDS.test(seen.text),
        `${label}: in plain Indonesian, saying what to do, none of the engine's words`, seen.text.replace(/\n/g, ' / '));
  check(page.seen.errors.some((e) => /Dapur Nusantara could not start/.test(e)), `${label}: what went wrong is in the console`);
  await context.close();
  if (server) await server.stop();
}

// ---- the title's first frame: title.svg and the title's fonts ------------------------------------------
// The same title from a copy whose index.html names neither (each picture
// from its own file, the whole fonts): the canvases' pixels side by side,
// the first frame's (the whole fonts, which come once the title shows and
// draw it again, are held back until then).
// Drawn from one file the pictures may differ by a level or two where a
// gradient is dithered, or an edge is smoothed a little otherwise (a pixel
// or two by more than 16 levels); a picture one pixel out of place differs
// on some 6000 pixels, names inside the pictures left without their prefix
// on 60000, the title's texts hinted otherwise (a title font without the
// letters the hinter measures by) on 340.
{
  const alone = copyOf((d) => {
    for (const z of ['.gz', '.br']) rmSync(join(d, 'index.html' + z), { force: true });
    const html = readFileSync(join(d, 'index.html'), 'utf8');
    writeFileSync(join(d, 'index.html'), html.replace(/<link rel="preload" href="title\.svg"[^>]*>\n?/, '')
      .replace(/<meta name="dapur-title-font"[^>]*>\n?/g, ''));
  });
  const [one, each] = [await serve(copyOf()), await serve(alone)];
  const canvasAt = async (server, width, height, first) => {
    const context = await browser.newContext({ viewport: { width, height }, locale: INDONESIAN });
    const page = await context.newPage();
    const held = [];
    if (first) await page.route(/\/fonts\/Andika-(Bold|Regular)\.(woff2|ttf)$/, (route) => held.push(route));
    await page.goto(server.origin);
    if (first) await page.waitForFunction(() => window.dapur && (dapur.framesDrawn() > 0 || dapur.failure), null, { timeout: 20000 });
    else await started(page);
    const seen = await page.evaluate(() => {
      const c = document.getElementById('stage');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let text = '';
      for (let i = 0; i < d.length; i += 0x8000) text += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
      // The page's own icon (the small one first, then the whole) is the
      // browser's to fetch, not the title's.
      const link = document.querySelector('link[rel="icon"]');
      const icons = [link.href, new URL(link.dataset.whole || link.href, location.href).href, new URL('icons/dapur-16.png', location.href).href];
      const before = performance.getEntriesByType('resource').filter((r) => r.responseEnd <= dapur.firstFrameMs && !icons.includes(r.name));
      return { pixels: btoa(text), files: before.map((r) => new URL(r.name).pathname.slice(1)) };
    });
    for (const route of held) await route.continue();
    await context.close();
    return { ...seen, pixels: Buffer.from(seen.pixels, 'base64') };
  };
  for (const [width, height] of [[1280, 720], [1000, 640]]) {
    const a = await canvasAt(one, width, height, true), b = await canvasAt(each, width, height, false);
    let far = 0, most = 0;
    for (let i = 0; i < a.pixels.length; i += 4) {
      const d = Math.max(...[0, 1, 2].map((k) => Math.abs(a.pixels[i + k] - b.pixels[i + k])));
      if (d > 16) ++far;
      most = Math.max(most, d);
    }
    const n = a.pixels.length / 4;
    check(a.pixels.length === b.pixels.length && far <= n / 20000,
          `the title at ${width}x${height} from title.svg and the title's fonts looks as from each file and the whole fonts`,
          `${far} of ${n} pixels differ by more than 16 levels (at most ${most})`);
    const pictures = a.files.filter((f) => /\.(svg|png)$/.test(f)), fonts = a.files.filter((f) => f.startsWith('fonts/'));
    check(pictures.join() === 'title.svg' && fonts.length > 0 && fonts.every((f) => /-title\./.test(f)),
          `the title at ${width}x${height}: its first frame needs title.svg and the title's fonts alone`,
          a.files.join(' '));
  }
  await one.stop();
  await each.stop();
}

// ---- figures: first frame and bytes before it, beside a trivial wasm page -----------------------------
// The trivial page: one script, one tiny wasm module called once, one frame drawn.
const trivial = join(scratch, 'trivial');
{
  mkdirSync(trivial);
  writeFileSync(join(trivial, 'index.html'),
    '<!doctype html><html><head><meta charset="utf-8"><title>trivial</title></head>' +
    '<body><canvas id="c" width="1280" height="720"></canvas><script src="t.js"></script></body></html>');
  // (module (func (export "f") (result i32) i32.const 42))
  writeFileSync(join(trivial, 't.wasm'), Buffer.from('0061736d01000000' + '0105016000017f' + '03020100' + '07050101660000' + '0a060104004' + '12a0b', 'hex'));
  writeFileSync(join(trivial, 't.js'),
    "WebAssembly.instantiateStreaming(fetch('t.wasm')).then(({ instance }) => requestAnimationFrame(() => {\n" +
    "  const g = document.getElementById('c').getContext('2d');\n" +
    "  g.fillStyle = '#C8553D'; g.fillRect(0, 0, instance.exports.f(), 42);\n" +
    '  window.dapur = { firstFrameMs: performance.now() };\n}));\n');
}
async function firstFrame(origin, line) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, locale: INDONESIAN });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (line) await cdp.send('Network.emulateNetworkConditions', { offline: false, ...line });
  await page.goto(origin);
  await page.waitForFunction(() => window.dapur && dapur.firstFrameMs, null, { timeout: 30000 });
  const figures = await page.evaluate(() => {
    const first = dapur.firstFrameMs;
    const nav = performance.getEntriesByType('navigation')[0];
    const before = performance.getEntriesByType('resource').filter((r) => r.responseEnd <= first);
    return { ms: first, bytes: nav.transferSize + before.reduce((s, r) => s + r.transferSize, 0), files: before.length + 1 };
  });
  await context.close();
  return figures;
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
{
  const game = await serve(copyOf());
  const plain = await serve(trivial);
  const lines = [['localhost', null],
                 ['10 Mbit/s, 40 ms', { latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 }]];
  for (const [label, line] of lines) {
    const g = [], t = [];
    for (let i = 0; i < RUNS; ++i) {  // alternating, so that both see the machine alike
      t.push(await firstFrame(plain.origin, line));
      g.push(await firstFrame(game.origin, line));
    }
    const gm = median(g.map((f) => f.ms)), tm = median(t.map((f) => f.ms));
    const bytes = median(g.map((f) => f.bytes));
    console.log(`figures, ${label}: first frame ${gm.toFixed(0)} ms (trivial page ${tm.toFixed(0)} ms, ` +
                `${(gm / tm).toFixed(2)}x); before it ${(bytes / 1024).toFixed(0)} KB in ${median(g.map((f) => f.files))} files ` +
                `(trivial page ${(median(t.map((f) => f.bytes)) / 1024).toFixed(1)} KB)`);
    // Reported, not asserted: on a machine shared with other builds the
    // ratio moves too much to fail a test on.
    console.log(`figures, ${label}: ${gm <= SLOWER_AT_MOST * tm ? 'within' : 'NOT within'} ${SLOWER_AT_MOST}x the trivial page's first frame`);
    check(bytes <= BYTES_BEFORE_TITLE, `${label}: at most ${BYTES_BEFORE_TITLE / 1024} KB before the first frame`,
          `${(bytes / 1024).toFixed(0)} KB`);
  }
  await game.stop();
  await plain.stop();
}

await browser.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
