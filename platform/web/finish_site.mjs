// SPDX-License-Identifier: GPL-3.0-or-later
// The last step of tools/build-web, in the folder it is writing:
//   node platform/web/finish_site.mjs FOLDER TITLE_PICTURES_FILE
// - index.html names the title's pictures, so that the browser asks for
//   them alongside the wasm;
// - disk/: the wasm, the pack and the sounds as scripts, for a page opened
//   from a folder (file://), where browsers refuse fetch() (each other
//   language's voices in a script of their own, disk/sounds-CODE.js);
// - sw.js: the service worker, after its version and every file it keeps;
// - FILE.gz and FILE.br beside each file that compresses, for a server
//   that sends them as they are (tools/serve-web.mjs does).
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, mkdirSync, readdirSync, statSync } from 'node:fs';
import { join, relative, extname } from 'node:path';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';

const [site, titleList] = process.argv.slice(2);
const at = (p) => join(site, p);
const title = readFileSync(titleList, 'utf8').split('\n').filter((l) => l);

// index.html
const html = readFileSync(at('index.html'), 'utf8');
const marker = '<!-- title pictures -->';
if (!html.includes(marker)) throw new Error('index.html has no ' + marker);
for (const p of title) statSync(at(p));  // each one is there
writeFileSync(at('index.html'), html.replace(marker,
  title.map((p) => `<link rel="preload" href="${p}" as="image">`).join('\n')));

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
