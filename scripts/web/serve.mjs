// Serves a folder (the browser build, build/web) over HTTP on the loopback address only, as a
// real host should serve it:
//
//   - compressed: the brotli (.br) or gzip (.gz) copy the build made beside a file, as the
//     request's Accept-Encoding allows (brotli first), with Vary: Accept-Encoding; a copy older
//     than its file is not sent;
//   - Cache-Control: no-cache with an ETag: the names stay the same from build to build, so a
//     browser may keep a file but asks each time whether it changed (304 when not). The service
//     worker fills its cache from what the page downloaded, so a file must not be "no-store";
//   - each file's own Content-Type (clinic.wasm as application/wasm, which the browser's
//     streaming compile needs).
//
//   node scripts/web/serve.mjs [FOLDER] [PORT]      then open http://127.0.0.1:PORT/clinic.html
//
// The test driver imports Serve; a port of 0 takes any free one.

import { createReadStream, promises as fs } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};
// Content codings by preference, with the suffix of the copy the build makes.
const kEncodings = [['br', '.br'], ['gzip', '.gz']];

// The codings the request accepts (a q of 0 refuses one).
function Accepted(header) {
  const accepted = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) accepted.add(name);
  }
  return accepted;
}

// The file to send for `file` and its coding: a compressed copy that is not older than the file.
async function Choose(file, info, acceptEncoding) {
  const accepted = Accepted(acceptEncoding);
  for (const [coding, suffix] of kEncodings) {
    if (!accepted.has(coding) && !accepted.has('*')) continue;
    try {
      const copy = await fs.stat(file + suffix);
      if (copy.isFile() && copy.mtimeMs >= info.mtimeMs) return { file: file + suffix, info: copy, coding };
    } catch {}
  }
  return { file, info, coding: null };
}

// Starts serving `folder` on 127.0.0.1; resolves to {url, close()}. `onRequest`, if given, is
// told of each answered request: {method, path, status, coding, bytes} (bytes of the body sent).
export async function Serve(folder, port = 0, { onRequest } = {}) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    const address = new URL(request.url, 'http://127.0.0.1');
    const told = { method: request.method, path: address.pathname, status: 404, coding: null, bytes: 0 };
    response.on('finish', () => onRequest?.(told));
    try {
      let file = path.join(root, decodeURIComponent(address.pathname));
      if (!file.startsWith(root + path.sep) && file !== root) throw new Error('outside');
      let info = await fs.stat(file);
      if (info.isDirectory()) {
        file = path.join(file, 'clinic.html');
        info = await fs.stat(file);
      }
      if (!info.isFile()) throw new Error('not a file');
      const sent = await Choose(file, info, request.headers['accept-encoding']);
      const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${sent.coding ? `-${sent.coding}` : ''}"`;
      const headers = {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'ETag': tag,
        'Vary': 'Accept-Encoding',
      };
      if (sent.coding) headers['Content-Encoding'] = sent.coding;
      if ((request.headers['if-none-match'] || '').split(',').map((t) => t.trim()).includes(tag)) {
        told.status = 304;
        response.writeHead(304, headers);
        return response.end();
      }
      headers['Content-Length'] = sent.info.size;
      told.status = 200;
      told.coding = sent.coding;
      response.writeHead(200, headers);
      if (request.method === 'HEAD') return response.end();
      told.bytes = sent.info.size;
      createReadStream(sent.file).pipe(response);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  const url = `http://127.0.0.1:${server.address().port}`;
  // Closing also ends the open keep-alive connections, so that the page sees the server gone.
  const close = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return { url, close };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const folder = process.argv[2] || path.join(here, '..', '..', 'build', 'web');
  const { url } = await Serve(folder, Number(process.argv[3] || 8080));
  console.log(`serving ${path.resolve(folder)} at ${url}/clinic.html (Ctrl+C stops)`);
}
