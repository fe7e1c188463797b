// SPDX-License-Identifier: GPL-3.0-or-later
// Serves a folder as any static web server would, on this machine only:
//   node tools/serve-web.mjs FOLDER [PORT] [--until-stdin-closes]
// PORT 0: any free port. Prints "serving http://127.0.0.1:PORT/" once it
// listens. The browser test starts it with --until-stdin-closes, so that the
// server ends with the test however the test ends.
//
// A file with a FILE.br or FILE.gz beside it (tools/build-web writes them)
// goes out as that, to a browser that takes the encoding; every answer
// carries an ETag, and one the browser already has is answered 304.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const root = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] ?? 8080);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8', '.svg': 'image/svg+xml', '.png': 'image/png', '.ogg': 'audio/ogg',
  '.ttf': 'font/ttf', '.woff2': 'font/woff2', '.pack': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
};

async function fileAt(path) {
  try {
    return (await stat(path)).isFile() ? path : null;
  } catch {
    return null;
  }
}

const server = createServer(async (req, res) => {
  try {
    let path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) throw new Error('outside');
    if (!(await fileAt(file))) throw new Error('not a file');
    const accepts = String(req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
    let sent = file, encoding = null;
    for (const [name, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepts.includes(name) && await fileAt(file + suffix)) { sent = file + suffix; encoding = name; break; }
    }
    const info = await stat(sent);
    const tag = `"${info.size.toString(36)}-${Math.floor(info.mtimeMs).toString(36)}${encoding ? '-' + encoding : ''}"`;
    const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache',
                      'ETag': tag, 'Vary': 'Accept-Encoding' };
    if (encoding) headers['Content-Encoding'] = encoding;
    if (req.headers['if-none-match'] === tag) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    const body = await readFile(sent);
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  } catch {
    if (process.env.SERVE_WEB_LOG) console.error(`not found: ${req.url}`);
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found\n');
  }
});
if (process.argv.includes('--until-stdin-closes')) {
  process.stdin.on('end', () => process.exit(0));
  process.stdin.resume();
}
server.listen(port, '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
});
