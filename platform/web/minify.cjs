// SPDX-License-Identifier: GPL-3.0-or-later
// A step of tools/build-web: node platform/web/minify.cjs FILE writes the
// script FILE smaller, in place, with terser (Debian's node-terser, found
// through NODE_PATH): the page's script and the engine's, some 40% fewer
// bytes as brotli, every one of which comes down before the title shows.
// Names seen from outside the file stay (createDapur, dapurDisk and the
// engine's exports are globals or properties, which terser leaves alone).
// Without terser the file stays as it is, and this says so.
'use strict';
const { readFileSync, writeFileSync } = require('node:fs');

const file = process.argv[2];
let terser;
try {
  terser = require('terser');
} catch (e) {
  console.log('minify: no terser (tools/install-deps web installs node-terser): ' + file + ' is not made smaller');
  process.exit(0);
}
const source = readFileSync(file, 'utf8');
terser.minify(source, { ecma: 2020, compress: { passes: 2 }, mangle: true, format: { comments: false } }).then((r) => {
  writeFileSync(file, r.code + '\n');
  console.log(`minify: ${file}: ${source.length} bytes to ${r.code.length + 1}`);
}, (e) => {
  console.error('minify: ' + file + ': ' + (e && e.message ? e.message : e));
  process.exit(1);
});
