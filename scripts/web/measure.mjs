// Measures the browser build beside the desktop build, on a phone-sized page:
//   - sizes of the build's files, as built and as sent (the build's brotli and gzip copies), and
//     the bytes a first visit downloads from the local server (serve.mjs);
//   - start-up as the page measures it, from navigation start to the first frame the program
//     drew reaching the screen, in headless Chromium at --page (CSS pixels) and --scale (device
//     pixels a CSS pixel), on a first visit (a new browser profile) and on a visit from the
//     service worker (the same profile, reloaded once the worker holds the files and the page has
//     kept the first frame's rasters in the browser's storage), for the intro
//     (the app's start) and the Quenby stage;
//   - the desktop program's start, from process start to its first frame on screen, at the same
//     pixel size, for the same scenes (a run of one frame, under xvfb-run when there is no
//     display);
//   - with --drag, the frame times while a tool is dragged by touch on the Quenby stage: the
//     program's own time per frame (--frame-times) and the page's animation-frame intervals.
//
//   node scripts/web/measure.mjs [--build build/web] [--program build/default/clinic] [--runs 7]
//                                [--page 844x390] [--scale 3] [--drag]
//
// The times are medians of the runs, with the fastest and slowest beside them.

import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import os from 'node:os';

import { ChromiumVersion, kRoot, LaunchBrowser, OpenGame, Option, ParseInputLog, PhonePage, RunFrames } from './driver.mjs';
import { Serve } from './serve.mjs';

const build = path.resolve(Option('--build', path.join(kRoot, 'build', 'web')));
const program = path.resolve(Option('--program', path.join(kRoot, 'build', 'default', 'clinic')));
const runs = Number(Option('--runs', '7'));
const [pageWidth, pageHeight] = Option('--page', '844x390').split('x').map(Number);
const scale = Number(Option('--scale', '3'));
const pixels = `${pageWidth * scale}x${pageHeight * scale}`;

const Median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const Spread = (values) => `${Median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)} to ${Math.max(...values).toFixed(0)})`;
const Size = (bytes) => `${(bytes / 1024 / 1024).toFixed(2)} MiB`;
const SizeOf = (file) => (fs.existsSync(file) ? fs.statSync(file).size : NaN);

console.log(`browser build: ${build}`);
for (const file of ['clinic.wasm', 'clinic.js', 'clinic.data', 'clinic.html']) {
  const at = path.join(build, file);
  console.log(`  ${file.padEnd(12)} ${Size(SizeOf(at)).padStart(10)}   brotli ${Size(SizeOf(`${at}.br`)).padStart(10)}   gzip ${Size(SizeOf(`${at}.gz`)).padStart(10)}`);
}

const kScenes = [['intro', []], ['Quenby stage', ['--scene', 'Scenes/Quenby/MainStage']]];
let log = [];
const server = await Serve(build, 0, { onRequest: (r) => log.push(r) });
const device = { viewport: { width: pageWidth, height: pageHeight }, scale, mobile: true };
console.log(`${ChromiumVersion()}, headless, ${pageWidth}x${pageHeight} CSS pixels at ${scale} (${pixels} pixels), navigation to first frame on screen:`);
for (const [scene, args] of kScenes) {
  const first = [], worker = [], bytes = [];
  for (let i = 0; i < runs; ++i) {
    const browser = await LaunchBrowser();
    log = [];
    const game = await OpenGame(browser, server.url, { ...device, args: ['--seed', '7', '--seconds', '20', ...args] });
    first.push(await game.WaitForFirstFrame());
    // The next visit comes once the worker holds the files and the page has kept the first
    // frame's rasters (a second after that frame; an older build's page keeps none).
    await game.page.waitForFunction(() => window.clinicPage.offline && window.clinicPage.rastersKept !== false, null,
                                    { timeout: 60000, polling: 50 });
    bytes.push(log.reduce((sum, r) => sum + r.bytes, 0));
    await game.page.reload();
    worker.push(await game.WaitForFirstFrame());
    await browser.close();
  }
  console.log(`  ${scene.padEnd(13)} first visit ${Spread(first)}, from the worker ${Spread(worker)}; a first visit downloads ${Size(Median(bytes))}`);
}

// The eye drops dragged by touch onto the left eye on the Quenby stage after its zoom: the
// desktop program plays the script and logs its input (--input-log); the page gets the same
// touches, the tap with its frames held, the drag in real time (one move each 1/60 s), while it
// counts its animation frames' intervals.
async function TouchDrag() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-drag-'));
  fs.writeFileSync(path.join(folder, 'drag.txt'), 'wait 0.5\ntap Canvas/CharacterZoomButton\nwait 3\n' +
    'drag Canvas/ItemsHolder/Tray/Tools/EyeDrops to Canvas/PatientArea/Injuries/Groups/Group1/RedEyeLeft over 0.6 hold 1.8\nwait 0.5\nquit\n');
  const stage = ['--scene', 'Scenes/Quenby/MainStage', '--seed', '7'];
  execFileSync(program, ['--headless', ...stage, '--size', pixels, '--dpi', String(160 * scale), '--script', 'drag.txt',
                         '--input-log', 'input.txt'], { cwd: folder, stdio: 'ignore' });
  const input = ParseInputLog(fs.readFileSync(path.join(folder, 'input.txt'), 'utf8'));
  fs.rmSync(folder, { recursive: true, force: true });
  const browser = await LaunchBrowser();
  const game = await OpenGame(browser, server.url, { ...device, initScripts: [[PhonePage, { hold: true }]],
    args: [...stage, '--script', '/hold.txt', '--frame-times', '/frames.txt'], files: { '/hold.txt': 'wait 30\n' } });
  await game.WaitForState(['running']);
  const cdp = await game.context.newCDPSession(game.page);
  const Touch = (e) => cdp.send('Input.dispatchTouchEvent', {
    type: { down: 'touchStart', move: 'touchMove', up: 'touchEnd' }[e.kind],
    touchPoints: e.kind === 'up' ? [] : [{ x: Math.round(e.x / scale), y: Math.round((pageHeight * scale - e.y) / scale), id: 1 }] });
  const [tapDown, tapUp, ...drag] = input;
  for (const e of [tapDown, tapUp]) {
    await RunFrames(game, e.frame - 1);
    await Touch(e);
  }
  await RunFrames(game, drag[0].frame - 1);
  await game.page.evaluate(() => {
    window.clinicFrames.allowed = Number.MAX_SAFE_INTEGER;
    window.clinicIntervals = [];
    let last = null;
    const Tick = (now) => {
      if (last !== null) window.clinicIntervals.push(now - last);
      last = now;
      if (!window.clinicIntervalsDone) requestAnimationFrame(Tick);
    };
    requestAnimationFrame(Tick);
  });
  // Paced by the wall clock, a frame's 1/60 s apart, as a finger moves whatever the page does.
  const from = drag[0].frame, start = performance.now();
  for (const e of drag) {
    const due = start + (e.frame - from) * 1000 / 60 - performance.now();
    if (due > 0) await new Promise((resolve) => setTimeout(resolve, due));
    await Touch(e);
  }
  const until = drag.at(-1).frame;
  const intervals = await game.page.evaluate(() => { window.clinicIntervalsDone = true; return window.clinicIntervals; });
  const frames = (await game.ReadFile('/frames.txt')).trim().split('\n').map((line) => line.split(' ').map(Number))
    .filter(([frame]) => frame >= from && frame <= until).map(([, ms]) => ms);
  await browser.close();
  return { intervals, frames };
}

if (process.argv.includes('--drag')) {
  const { intervals, frames } = await TouchDrag();
  console.log(`dragging a tool by touch (${frames.length} frames): the program's time per frame ${Median(frames).toFixed(1)} ms (max ${Math.max(...frames).toFixed(1)}), the page's frame intervals ${Median(intervals).toFixed(1)} ms (max ${Math.max(...intervals).toFixed(1)}, ${intervals.filter((v) => v > 20).length} of ${intervals.length} over 20 ms)`);
}
await server.close();

if (fs.existsSync(program)) {
  const display = Boolean(process.env.DISPLAY);
  const version = execFileSync('sh', ['-c', 'sdl2-config --version 2>/dev/null || echo ?'], { encoding: 'utf8' }).trim();
  console.log(`desktop ${program} (SDL ${version}${display ? '' : ', xvfb-run'}) at ${pixels}, process start to first frame shown:`);
  for (const [scene, args] of kScenes) {
    const desktop = [];
    for (let i = 0; i < runs; ++i) {
      // One frame (--seconds 0.01 ends the run after the first), timed from inside the wrapper so
      // that starting Xvfb is not counted.
      const script = `start=$(date +%s%N); "$0" "$@" >/dev/null 2>&1; echo $(( ($(date +%s%N) - start) / 1000 ))`;
      const flags = ['--seed', '7', '--seconds', '0.01', '--size', pixels, ...args];
      const [w, h] = pixels.split('x').map(Number);
      const command = display ? ['bash', '-c', script, program, ...flags]
                              : ['xvfb-run', '-a', '-s', `-screen 0 ${w + 64}x${h + 64}x24`, 'bash', '-c', script, program, ...flags];
      const run = spawnSync(command[0], command.slice(1), { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
      desktop.push(Number(run.stdout.trim()) / 1000);
    }
    console.log(`  ${scene.padEnd(13)} ${Spread(desktop)}`);
  }
} else {
  console.log(`no desktop program at ${program} (--program names one)`);
}
