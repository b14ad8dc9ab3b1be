// Makes the browser build work offline and installable: copies the web app manifest and its
// icons beside clinic.html and writes the service worker (sw.js) with the fingerprint of the
// files it caches. Run by the build after clinic links:
//
//   node scripts/web/offline.mjs build/web

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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

for (const [name, source] of kExtras) fs.copyFileSync(source, path.join(build, name));
const files = [...kProgram, ...kExtras.map(([name]) => name)];
const hash = crypto.createHash('sha256');
for (const file of files) {
  hash.update(file);
  hash.update(fs.readFileSync(path.join(build, file)));
}
const version = hash.digest('hex').slice(0, 16);
const worker = fs.readFileSync(path.join(here, 'sw.js'), 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(files));
// Written whole before it is named, so a server never hands out half a worker.
fs.writeFileSync(path.join(build, 'sw.js.partial'), worker);
fs.renameSync(path.join(build, 'sw.js.partial'), path.join(build, 'sw.js'));
