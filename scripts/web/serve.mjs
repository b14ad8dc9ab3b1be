// Serves a folder (the browser build, build/web) over HTTP on the loopback address only.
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

// Starts serving `folder` on 127.0.0.1; resolves to {url, close()}.
export async function Serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    try {
      const address = new URL(request.url, 'http://127.0.0.1');
      let file = path.join(root, decodeURIComponent(address.pathname));
      if (!file.startsWith(root + path.sep) && file !== root) throw new Error('outside');
      let info = await fs.stat(file);
      if (info.isDirectory()) {
        file = path.join(file, 'clinic.html');
        info = await fs.stat(file);
      }
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': info.size,
        'Cache-Control': 'no-store',
      });
      if (request.method === 'HEAD') return response.end();
      createReadStream(file).pipe(response);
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
