// SPDX-License-Identifier: GPL-3.0-or-later
// The last step of tools/build-web, in the folder it is writing:
//   node platform/web/finish_site.mjs FOLDER TITLE_FILE
// TITLE_FILE is what title-pictures wrote: the title's pictures at the
// sizes of a stage drawn at its own size, and the words of its texts.
// - title.svg: those pictures in one file, each at that size (see
//   titleSheet below), which index.html names with where each one lies,
//   and the fonts of the title's texts (those of just their characters,
//   when build-web made them), so that the page asks for them alongside
//   the wasm;
// - disk/: the wasm, the pack and the sounds as scripts, for a page opened
//   from a folder (file://), where browsers refuse fetch() (each other
//   language's voices in a script of their own, disk/sounds-CODE.js);
// - sw.js: the service worker, after its version and every file it keeps;
// - FILE.gz and FILE.br beside each file that compresses, for a server
//   that sends them as they are (tools/serve-web.mjs does).
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync, mkdirSync, readdirSync } from 'node:fs';
import { join, relative, extname } from 'node:path';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';

const [site, titleList] = process.argv.slice(2);
const at = (p) => join(site, p);
const title = readFileSync(titleList, 'utf8').split('\n').filter((l) => l).map((l) => l.split(' '));
const titlePictures = title.filter(([kind]) => kind === 'picture').map(([, file, w, h]) => ({ file, w: +w, h: +h }));
// The weights of the title's texts, and for each the font build-web made
// of the characters it names ("chars WEIGHT CHARACTERS"), if it did.
const titleFonts = ['bold', 'regular'].filter((weight) => title.some(([kind, w]) => kind === 'text' && w === weight))
  .map((weight) => {
    const line = title.find(([kind, w]) => kind === 'chars' && w === weight);
    const chars = line ? [...new Set(line.slice(2).join(' '))].sort().join('') : '';
    const font = `fonts/Andika-${weight === 'bold' ? 'Bold' : 'Regular'}-title`;
    const file = chars ? ['.woff2', '.ttf'].map((ext) => font + ext).find((f) => existsSync(at(f))) : undefined;
    return { weight, chars, file };
  });
const attribute = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
if (!titlePictures.length) throw new Error(titleList + ' names no picture');

// title.svg: the title's pictures side by side in one SVG, each an <svg> of
// its own at the size the title rasterises it at, so that one drawing of
// the whole file at its own size makes all their rasters at once; each has
// a <view> too (title.svg#pN), for a stage drawn at another size. A picture
// sits at a multiple of 16 pixels, as on a canvas of its own (gradients are
// dithered by where they fall), with room between (no edge bleeds into
// another). Names inside a picture get its prefix. A picture this cannot
// hold as it is (a style sheet, a link to another file, no viewBox) stays
// out of it, and the page loads that one by itself.
function titleSheet(pictures) {
  const GRID = 16, align = (n) => Math.ceil(n / GRID) * GRID;
  const width = align(Math.max(1280, ...pictures.map((p) => p.w)));
  const parts = [], placed = [];
  let x = 0, y = 0, shelf = 0;
  for (const p of [...pictures].sort((a, b) => b.h - a.h || b.w - a.w || (a.file < b.file ? -1 : 1))) {
    const svg = readFileSync(at(p.file), 'utf8');
    const whole = svg.match(/^\s*(?:<\?xml[^>]*>\s*)?<svg\b([^>]*)>([\s\S]*)<\/svg>\s*$/);
    const rootsOwn = (name) => { const m = whole && whole[1].match(new RegExp(`(?:^|\\s)${name}="([^"]+)"`)); return m && m[1]; };
    const box = (rootsOwn('viewBox') || '').trim().split(/[\s,]+/).map(Number);
    // The page draws a picture stretched to its size, as the sheet's <svg>
    // does with preserveAspectRatio="none": the same only when the picture's
    // own size has its viewBox's shape and it asks for nothing else.
    const sameShape = box.length === 4 && box[2] > 0 && box[3] > 0 &&
      Math.abs(parseFloat(rootsOwn('width')) * box[3] - parseFloat(rootsOwn('height')) * box[2]) < 1e-6 * box[2] * box[3];
    if (!whole || !sameShape || rootsOwn('preserveAspectRatio') || /<style|<image|<use|href=|@import/i.test(whole[2])) {
      console.log(`finish_site: ${p.file} is drawn from its own file`);
      continue;
    }
    if (x + p.w > width) x = 0, y += align(shelf + 2), shelf = 0;
    const n = placed.length, prefix = `p${n}-`;
    let inside = whole[2];
    for (const [, id] of inside.matchAll(/\bid="([^"]+)"/g)) {
      inside = inside.replaceAll(`id="${id}"`, `id="${prefix}${id}"`).replaceAll(`url(#${id})`, `url(#${prefix}${id})`);
    }
    // What else the picture's own <svg> says (a fill its shapes inherit)
    // goes on its <svg> in the sheet.
    const own = [...whole[1].matchAll(/([\w:-]+)="([^"]*)"/g)]
      .filter(([, name]) => !['xmlns', 'xmlns:xlink', 'version', 'width', 'height', 'viewBox', 'x', 'y'].includes(name))
      .map(([all]) => ' ' + all).join('');
    parts.push(`<view id="p${n}" viewBox="${x} ${y} ${p.w} ${p.h}" preserveAspectRatio="none"/>` +
               `<svg x="${x}" y="${y}" width="${p.w}" height="${p.h}" viewBox="${box.join(' ')}"` +
               ` preserveAspectRatio="none"${own}>${inside}</svg>`);
    placed.push({ ...p, x, y });
    x = align(x + p.w + 2), shelf = Math.max(shelf, p.h);
  }
  const height = align(y + shelf);
  return { placed, width, height,
           svg: `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">\n` +
                parts.join('\n') + '\n</svg>\n' };
}

// index.html
const html = readFileSync(at('index.html'), 'utf8');
const marker = '<!-- title pictures -->';
if (!html.includes(marker)) throw new Error('index.html has no ' + marker);
const sheet = titleSheet(titlePictures);
writeFileSync(at('title.svg'), sheet.svg);
writeFileSync(at('index.html'), html.replace(marker,
  `<link rel="preload" href="title.svg" as="image" data-size="${sheet.width} ${sheet.height}" data-pictures="` +
  sheet.placed.map((p) => `${p.file} ${p.x} ${p.y} ${p.w} ${p.h}`).join('|') + '">\n' +
  titleFonts.map((f) => `<meta name="dapur-title-font" content="${f.weight}"` +
                        (f.file ? ` data-file="${f.file}" data-text="${attribute(f.chars)}"` : '') + '>').join('\n')));

// disk/
mkdirSync(at('disk'), { recursive: true });
const asScript = (paths) => paths.map((p) =>
  `dapurDisk(${JSON.stringify(p)}, "${readFileSync(at(p)).toString('base64')}");\n`).join('');
const header = '// Written by tools/build-web for a page opened from a folder: see page.js.\n';
for (const p of ['dapur.wasm', 'library.pack']) writeFileSync(at(`disk/${p}.js`), header + asScript([p]));
const sounds = readdirSync(at('sounds')).filter((f) => f.endsWith('.ogg')).sort().map((f) => `sounds/${f}`);
writeFileSync(at('disk/sounds.js'), header + asScript(sounds));
// Each other language's voices, with their list, in a script of their own:
// the page loads it only once that language is chosen.
for (const code of readdirSync(at('sounds'), { withFileTypes: true }).filter((e) => e.isDirectory()).map((e) => e.name).sort()) {
  const voices = readdirSync(at(`sounds/${code}`)).sort().map((f) => `sounds/${code}/${f}`);
  writeFileSync(at(`disk/sounds-${code}.js`), header + asScript(voices));
}

// sw.js
function walk(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(join(dir, e.name)) : [relative(site, join(dir, e.name))]);
}
const kept = walk(site).filter((p) => p !== 'sw.js' && !p.startsWith('disk/') && !p.startsWith('.')).sort();
const hashes = Object.fromEntries(kept.map((p) => [p, createHash('sha256').update(readFileSync(at(p))).digest('hex')]));
const version = createHash('sha256').update(JSON.stringify(hashes)).digest('hex').slice(0, 16);
writeFileSync(at('sw.js'), `const DAPUR_VERSION = '${version}';\nconst DAPUR_FILES = ${JSON.stringify(hashes, null, 1)};\n` +
  readFileSync(at('sw.js'), 'utf8'));

// Precompressed copies.
const COMPRESSED = new Set(['.html', '.js', '.css', '.wasm', '.pack', '.svg', '.ttf', '.webmanifest', '.json']);
let plain = 0, gz = 0, br = 0;
for (const p of walk(site)) {
  if (!COMPRESSED.has(extname(p)) || p.startsWith('disk/')) continue;
  const bytes = readFileSync(at(p));
  const g = gzipSync(bytes, { level: 9 });
  const b = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11,
                                                  [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
  if (g.length >= bytes.length) continue;
  writeFileSync(at(p + '.gz'), g);
  writeFileSync(at(p + '.br'), b);
  plain += bytes.length, gz += g.length, br += b.length;
}
console.log(`finish_site: version ${version}, ${kept.length} files kept offline; ` +
            `${(plain / 1024).toFixed(0)} KB compressed to ${(gz / 1024).toFixed(0)} KB gzip, ${(br / 1024).toFixed(0)} KB brotli`);
