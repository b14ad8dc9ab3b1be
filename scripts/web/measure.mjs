// Measures the browser build beside the desktop build:
//   - sizes of clinic.wasm, clinic.js and clinic.data, as built and gzip-compressed (as a web
//     server would send them);
//   - the time from page load (navigation start) to the first drawn frame on the screen, in
//     headless Chromium, each load in a new browser so nothing is cached;
//   - the desktop program's start: from process start to its first frame on screen (a run of one
//     frame, under xvfb-run when there is no display).
//
//   node scripts/web/measure.mjs [--build build/web] [--program build/default/clinic] [--runs 7]
//
// The start times are medians of the runs, with the fastest and slowest beside them.

import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { ChromiumVersion, LaunchBrowser, OpenGame } from './driver.mjs';
import { Serve } from './serve.mjs';

const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

function Option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}
const build = path.resolve(Option('--build', path.join(kRoot, 'build', 'web')));
const program = path.resolve(Option('--program', path.join(kRoot, 'build', 'default', 'clinic')));
const runs = Number(Option('--runs', '7'));

const Median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const Spread = (values) => `${Median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)} to ${Math.max(...values).toFixed(0)})`;
const Size = (bytes) => `${(bytes / 1024 / 1024).toFixed(2)} MiB`;

console.log(`browser build: ${build}`);
for (const file of ['clinic.wasm', 'clinic.js', 'clinic.data', 'clinic.html']) {
  const bytes = fs.readFileSync(path.join(build, file));
  console.log(`  ${file.padEnd(12)} ${Size(bytes.length).padStart(10)}   gzip ${Size(gzipSync(bytes, { level: 9 }).length).padStart(10)}`);
}

const server = await Serve(build);
const web = [], started = [];
for (let i = 0; i < runs; ++i) {
  const browser = await LaunchBrowser();
  const game = await OpenGame(browser, server.url, { args: ['--seed', '7', '--seconds', '2'] });
  web.push(await game.WaitForFirstFrame());
  started.push(await game.page.evaluate(() => window.clinicPage.started));
  await browser.close();
}
await server.close();
console.log(`${ChromiumVersion()}, headless, page load to first drawn frame: ${Spread(web)}`);
console.log(`  of which page load to the program's start (download, compile, unpack): ${Spread(started)}`);

if (fs.existsSync(program)) {
  const display = Boolean(process.env.DISPLAY);
  const desktop = [];
  for (let i = 0; i < runs; ++i) {
    // One frame (--seconds 0.01 ends the run after the first), timed from inside the wrapper so
    // that starting Xvfb is not counted.
    const script = `start=$(date +%s%N); "$0" --seed 7 --seconds 0.01 >/dev/null 2>&1; echo $(( ($(date +%s%N) - start) / 1000 ))`;
    const command = display ? ['bash', '-c', script, program] : ['xvfb-run', '-a', 'bash', '-c', script, program];
    const run = spawnSync(command[0], command.slice(1), { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
    desktop.push(Number(run.stdout.trim()) / 1000);
  }
  const version = execFileSync('sh', ['-c', 'sdl2-config --version 2>/dev/null || echo ?'], { encoding: 'utf8' }).trim();
  console.log(`desktop ${program} (SDL ${version}${display ? '' : ', xvfb-run'}), process start to first frame shown: ${Spread(desktop)}`);
} else {
  console.log(`no desktop program at ${program} (--program names one)`);
}
