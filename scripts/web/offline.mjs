// Makes the browser build work offline, installable and ready to serve: copies the web app
// manifest and its icons beside clinic.html, writes the service worker (sw.js) with the
// fingerprint of the files it keeps and each file's SHA-256, and writes beside every file that
// compresses a brotli (.br) and a gzip (.gz) copy for servers to send as they are (serve.mjs
// does). Run by the build after clinic links:
//
//   node scripts/web/offline.mjs build/web

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const build = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build', 'web'));

// What the worker keeps: the program's four files, then the manifest and the icons.
const kProgram = ['clinic.html', 'clinic.js', 'clinic.wasm', 'clinic.data'];
const kExtras = [
  ['manifest.webmanifest', path.join(here, 'manifest.webmanifest')],
  ['icon.svg', path.join(here, 'icons', 'icon.svg')],
  ['icon-192.png', path.join(here, 'icons', 'icon-192.png')],
  ['icon-512.png', path.join(here, 'icons', 'icon-512.png')],
];
// The files sent compressed (a PNG is compressed already).
const kCompressed = ['clinic.html', 'clinic.js', 'clinic.wasm', 'clinic.data', 'sw.js', 'manifest.webmanifest', 'icon.svg'];

// Written whole before it is named, so a server never hands out half a file.
function WriteWhole(file, bytes) {
  fs.writeFileSync(`${file}.partial`, bytes);
  fs.renameSync(`${file}.partial`, file);
}

for (const [name, source] of kExtras) fs.copyFileSync(source, path.join(build, name));
const files = [...kProgram, ...kExtras.map(([name]) => name)];
const hash = crypto.createHash('sha256');
const kept = [];
for (const file of files) {
  const bytes = fs.readFileSync(path.join(build, file));
  hash.update(file);
  hash.update(bytes);
  kept.push({ name: file, sha256: crypto.createHash('sha256').update(bytes).digest('hex') });
}
const version = hash.digest('hex').slice(0, 16);
const worker = fs.readFileSync(path.join(here, 'sw.js'), 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(kept));
WriteWhole(path.join(build, 'sw.js'), worker);

// A copy is made again only when it is older than its file: the wasm's brotli copy takes seconds.
const brotli = promisify(zlib.brotliCompress), gzip = promisify(zlib.gzip);
await Promise.all(kCompressed.flatMap((name) => {
  const file = path.join(build, name);
  const made = fs.statSync(file).mtimeMs;
  const stale = (copy) => !fs.existsSync(copy) || fs.statSync(copy).mtimeMs < made;
  const bytes = fs.readFileSync(file);
  return [
    [`${file}.br`, () => brotli(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                 [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })],
    [`${file}.gz`, () => gzip(bytes, { level: 9 })],
  ].filter(([copy]) => stale(copy)).map(async ([copy, compress]) => WriteWhole(copy, await compress()));
}));
