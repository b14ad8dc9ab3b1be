// How the browser build reaches a browser: the local server sends each file compressed with the
// cache headers a host must send; a first visit downloads each file once (the service worker
// keeps the page's own downloads); a new build on the server plays at the visit after the one
// that found it, downloading only what changed. Run by scripts/web/test.sh (ctest: web_browser).
//
// CLINIC_WEB_BUILD: the browser build's folder (default build/web).

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { LaunchBrowser, OpenGame } from '../../scripts/web/driver.mjs';
import { Serve } from '../../scripts/web/serve.mjs';

const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const kBuild = process.env.CLINIC_WEB_BUILD || path.join(kRoot, 'build', 'web');
const kArgs = ['--scene', 'Scenes/Quenby/MainStage', '--seed', '7', '--seconds', '60'];
// What a visit needs: the page, the program's files and the worker. The manifest and the icons
// come too, from the browser or from the worker's install.
const kProgram = ['/clinic.html', '/clinic.js', '/clinic.wasm', '/clinic.data'];

let browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(kBuild, 'clinic.html')), `no browser build in ${kBuild}`);
  browser = await LaunchBrowser();
});
after(async () => {
  await browser?.close();
});

function Get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

function Decode(coding, body) {
  if (coding === 'br') return zlib.brotliDecompressSync(body);
  if (coding === 'gzip') return zlib.gunzipSync(body);
  return body;
}

test('the local server sends the build compressed, with the cache headers a host must send', async (t) => {
  const server = await Serve(kBuild);
  try {
    const cases = [
      { file: 'clinic.wasm', accept: 'gzip, deflate, br', coding: 'br', type: 'application/wasm' },
      { file: 'clinic.data', accept: 'gzip', coding: 'gzip', type: 'application/octet-stream' },
      { file: 'clinic.js', accept: 'br;q=0, gzip', coding: 'gzip', type: 'text/javascript; charset=utf-8' },
      { file: 'clinic.html', accept: '', coding: undefined, type: 'text/html; charset=utf-8' },
      { file: 'sw.js', accept: 'br', coding: 'br', type: 'text/javascript; charset=utf-8' },
      { file: 'icon-512.png', accept: 'br, gzip', coding: undefined, type: 'image/png' },
    ];
    for (const c of cases) {
      await t.test(`${c.file}, accepting "${c.accept}"`, async () => {
        const url = `${server.url}/${c.file}`;
        const got = await Get(url, { 'Accept-Encoding': c.accept });
        assert.equal(got.status, 200);
        assert.equal(got.headers['content-encoding'], c.coding);
        assert.equal(got.headers['content-type'], c.type);
        assert.equal(got.headers['cache-control'], 'no-cache');
        assert.equal(got.headers.vary, 'Accept-Encoding');
        assert.equal(Number(got.headers['content-length']), got.body.length);
        assert.ok(Decode(c.coding, got.body).equals(fs.readFileSync(path.join(kBuild, c.file))), 'other bytes');
        // Asked again with its tag: not modified, no body.
        const again = await Get(url, { 'Accept-Encoding': c.accept, 'If-None-Match': got.headers.etag });
        assert.equal(again.status, 304);
        assert.equal(again.body.length, 0);
      });
    }
    await t.test('a compressed copy older than its file is not sent', async () => {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-serve-'));
      const own = await Serve(folder);
      try {
        fs.writeFileSync(path.join(folder, 'a.js'), 'new();');
        fs.writeFileSync(path.join(folder, 'a.js.br'), zlib.brotliCompressSync('old();'));
        const old = new Date(Date.now() - 60000);
        fs.utimesSync(path.join(folder, 'a.js.br'), old, old);
        const got = await Get(`${own.url}/a.js`, { 'Accept-Encoding': 'br' });
        assert.equal(got.headers['content-encoding'], undefined);
        assert.equal(got.body.toString(), 'new();');
        assert.equal((await Get(`${own.url}/../${path.basename(folder)}/a.js`)).status, 404);
        assert.equal((await Get(`${own.url}/missing.js`)).status, 404);
      } finally {
        await own.close();
        fs.rmSync(folder, { recursive: true, force: true });
      }
    });
  } finally {
    await server.close();
  }
});

// The program's files and their compressed copies, with their times, so that the copies stay
// newer than their files.
function CopyBuild(to) {
  for (const name of fs.readdirSync(kBuild)) {
    if (!/^(clinic\.|sw\.js|manifest\.|icon)/.test(name) || name.endsWith('.partial')) continue;
    fs.cpSync(path.join(kBuild, name), path.join(to, name), { preserveTimestamps: true });
  }
}

// Downloads (answers with a body) by path.
function Downloads(log) {
  const out = {};
  for (const r of log) if (r.status === 200 && r.method === 'GET') out[r.path] = (out[r.path] || 0) + 1;
  return out;
}

// Waits until the page's caches are the one of `version` alone, and a worker controls the page.
async function WaitForCache(page, version) {
  const want = `clinic-${version}`;
  for (let waited = 0; ; waited += 100) {
    const [names, controlled] = await page.evaluate(async () => [await caches.keys(), navigator.serviceWorker.controller !== null]);
    if (names.join() === want && controlled) return;
    if (waited > 60000) throw new Error(`caches ${names.join()} (controlled: ${controlled}), not ${want}`);
    await page.waitForTimeout(100);
  }
}

const Version = (folder) => /const kVersion = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(folder, 'sw.js'), 'utf8'))[1];

test('a first visit downloads each file once; a new build plays at the next visit, its changed files downloaded alone', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-build-'));
  let log = [];
  const server = await Serve(folder, 0, { onRequest: (r) => log.push(r) });
  try {
    CopyBuild(folder);
    const first = Version(folder);
    const game = await OpenGame(browser, server.url, { args: kArgs });
    await WaitForCache(game.page, first);
    const downloads = Downloads(log);
    for (const file of [...kProgram, '/sw.js']) assert.equal(downloads[file], 1, `${file}: ${JSON.stringify(log)}`);
    for (const [file, count] of Object.entries(downloads)) assert.equal(count, 1, `${file} twice: ${JSON.stringify(log)}`);
    // Compressed as the build made them.
    for (const file of kProgram)
      assert.equal(log.find((r) => r.path === file).coding, 'br', JSON.stringify(log));

    // The server gets a new build: its script differs, the rest is the same.
    fs.appendFileSync(path.join(folder, 'clinic.js'), '\nwindow.clinicTestBuild = 2;\n');
    execFileSync(process.execPath, [path.join(kRoot, 'scripts', 'web', 'offline.mjs'), folder]);
    const second = Version(folder);
    assert.notEqual(second, first);

    // The next visit plays the build it has (at once, without a network if need be), and a new
    // worker fetches the new one meanwhile: only the changed script, and the worker's script
    // (read by the page, then by the browser for the new worker).
    log = [];
    await game.page.reload();
    await game.WaitForState(['running']);
    assert.equal(await game.page.evaluate(() => window.clinicTestBuild), undefined, 'the new build before its worker');
    await WaitForCache(game.page, second);
    assert.deepEqual(Downloads(log), { '/sw.js': 2, '/clinic.js': 1 }, JSON.stringify(log));

    // The visit after plays the new build.
    await game.page.reload();
    await game.WaitForState(['running']);
    assert.equal(await game.page.evaluate(() => window.clinicTestBuild), 2);
    const { output } = await game.State();
    await game.Close();
    assert.ok(!output.some((line) => /error|stopped/i.test(line)), output.join('\n'));
  } finally {
    await server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('a visit draws its first frame from the rasters the visit before kept; a damaged record is made good, a name outside its folder left out', async () => {
  const server = await Serve(kBuild, 0);
  try {
    const game = await OpenGame(browser, server.url, { args: kArgs });
    // What the page placed and the program stored, once the page has kept the first frame's
    // rasters; and the stored record: each file's name, length and a hash of its bytes.
    const Visit = async () => {
      await game.WaitForFirstFrame();
      await game.page.waitForFunction(() => window.clinicPage.rastersKept || window.clinicPage.state === 'failed',
                                      null, { timeout: 60000, polling: 50 });
      return game.page.evaluate(() => window.clinicPage.rasters);
    };
    const Record = () => game.page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('clinic-rasters');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const get = open.result.transaction('rasters').objectStore('rasters').get('start');
        get.onsuccess = () => {
          open.result.close();
          resolve(get.result.files.map(([name, bytes]) => {
            let hash = 2166136261;
            for (const b of bytes) hash = Math.imul(hash ^ b, 16777619) >>> 0;
            return `${name} ${bytes.length} ${hash}`;
          }));
        };
        get.onerror = () => reject(get.error);
      };
    }));

    const first = await Visit();
    const record = await Record();
    assert.equal(first.placed, 0);
    assert.ok(first.stored > 0 && record.length === first.stored, `${JSON.stringify(first)}: ${record}`);

    await game.page.reload();
    assert.deepEqual(await Visit(), { placed: record.length, stored: 0 }, 'every raster of the first frame read');
    assert.deepEqual(await Record(), record);

    // A record damaged in the browser's storage: one raster's bytes cut short, and a file whose
    // name leads out of the raster folder onto the preferences.
    await game.page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('clinic-rasters');
      open.onsuccess = () => {
        const store = open.result.transaction('rasters', 'readwrite').objectStore('rasters');
        const get = store.get('start');
        get.onsuccess = () => {
          const files = get.result.files;
          files[0][1] = files[0][1].subarray(0, 40);
          files.push(['../../../userdata/clinic/prefs.txt', new TextEncoder().encode('not a raster')]);
          const put = store.put({ files }, 'start');
          put.onsuccess = () => { open.result.close(); resolve(); };
          put.onerror = () => reject(put.error);
        };
      };
      open.onerror = () => reject(open.error);
    }));
    await game.page.reload();
    assert.deepEqual(await Visit(), { placed: record.length, stored: 1 }, 'the cut raster made again');
    assert.deepEqual(await Record(), record, 'the record made good');
    const prefs = await game.page.evaluate(() => window.clinicPage.readFile('/userdata/clinic/prefs.txt', 'utf8'));
    assert.notEqual(prefs, 'not a raster');
    const { state, output } = await game.State();
    await game.Close();
    assert.equal(state, 'running', output.join('\n'));
  } finally {
    await server.close();
  }
});
