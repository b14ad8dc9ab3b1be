// How smoothly the whole app plays on a phone: the whole-app playthrough (playthrough.mjs) played
// by touch in headless Chromium at --page (CSS pixels) and --scale (device pixels a CSS pixel),
// with the page's CPU slowed --throttle times (the browser's own CPU throttling, as a phone's CPU
// is several times slower than this machine's; 1 for none), on a first visit (an empty profile)
// and on a visit from the service worker (the same profile, once the worker holds the files); and
// the desktop program over the same playthrough in a window (under xvfb-run when there is no
// display) at the same pixel size.
//
//   node scripts/web/smooth.mjs [--build build/web] [--program build/default/clinic]
//                               [--page 844x390] [--scale 2] [--throttle 4]
//
// For each run, the program's own time per frame (--frame-times): the count, median, 99th
// percentile and worst frame (with the scene it falls in, the seconds since that scene began and
// the cause the program gives), over all frames and over the frames after the first second of
// their scene, with the worst five of those. This is a benchmark: it reports and asserts nothing.
//
// The desktop plays the script headless first, logging its input (--input-log); the page plays
// that input as touches, each in the frame the desktop gave it (driver.mjs: ReplayTouches, with
// the page's frames held between touches), so the page plays the same frames. A frame held for a
// touch waits outside the program's frame, so it is not counted in the frame's time.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { ChromiumVersion, kRoot, LaunchBrowser, OpenGame, Option, ParseTrace, PhonePage, ReplayTouches } from './driver.mjs';
import { kPlayFlags, Pixels, RunDesktop, ScriptFor, WholeAppScript } from './playthrough.mjs';
import { Serve } from './serve.mjs';

const build = path.resolve(Option('--build', path.join(kRoot, 'build', 'web')));
const program = path.resolve(Option('--program', path.join(kRoot, 'build', 'default', 'clinic')));
const [pageWidth, pageHeight] = Option('--page', '844x390').split('x').map(Number);
const scale = Number(Option('--scale', '2'));
const throttle = Number(Option('--throttle', '4'));
const device = { viewport: { width: pageWidth, height: pageHeight }, scale };
const { width, height } = Pixels(device);

const kSceneStart = 60;  // frames: a scene's first second, when it may still be setting itself up
const Seconds = (since) => ((Date.now() - since) / 1000).toFixed(0);

// --- the figures ---

// The frame-time file's lines, "<frame> <milliseconds>" or "<frame> <milliseconds> <cause>":
// [{frame, ms, cause}], the cause "-" when the line gives none.
function ParseFrameTimes(text) {
  return (text || '').split('\n').filter((line) => line.trim() !== '').map((line) => {
    const [, frame, ms, cause] = line.trim().match(/^(\d+)\s+(\S+)(?:\s+(.*))?$/);
    return { frame: Number(frame), ms: Number(ms), cause: cause || '-' };
  });
}

// The scenes of a trace as [{start, path}], `start` in the frame-time file's numbering. The trace
// counts the world's steps from 1 (frame F is the F-th step) and the frame-time file counts the
// same steps from 0, so the step of trace frame F is line F - 1 of the frame-time file. A scene
// event at trace frame F was written in step F, which loaded the scene: that line is the scene's
// first frame. The first scene is loaded before the first step (trace frame 0), so it begins at
// line 0.
const Scenes = (trace) => trace.filter((e) => e.ev === 'scene').map((e) => ({ start: Math.max(e.frame - 1, 0), path: e.path }));

// Each frame with its scene and its place in it (frames and scenes both in frame order).
function InScenes(frames, scenes) {
  let at = -1;
  return frames.map((f) => {
    while (at + 1 < scenes.length && scenes[at + 1].start <= f.frame) ++at;
    const scene = at >= 0 ? scenes[at] : { start: 0, path: '-' };
    return { ...f, scene: scene.path, into: f.frame - scene.start };
  });
}

// The nearest-rank percentile `p` (0 to 1) of sorted values.
const Percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(p * sorted.length) - 1))];
const Ms = (ms) => `${ms.toFixed(1)} ms`;
const Frame = (f) => `frame ${f.frame} (${f.scene} at ${(f.into / 60).toFixed(2)} s): ${f.cause}`;

function Figures(frames) {
  if (frames.length === 0) return 'no frames';
  const sorted = frames.map((f) => f.ms).sort((a, b) => a - b);
  const worst = frames.reduce((a, b) => (b.ms > a.ms ? b : a));
  return `${frames.length} frames, median ${Ms(Percentile(sorted, 0.5))}, 99th percentile ${Ms(Percentile(sorted, 0.99))}, ` +
         `${frames.filter((f) => f.ms > 33).length} over 33 ms, ${frames.filter((f) => f.ms > 16.7).length} over 16.7 ms; ` +
         `worst ${Ms(worst.ms)}, ${Frame(worst)}`;
}

function Report(title, framesText, trace) {
  const frames = InScenes(ParseFrameTimes(framesText), Scenes(trace));
  const later = frames.filter((f) => f.into >= kSceneStart);
  console.log(`${title}: ${frames.length} frames (the trace's last event at frame ${trace.at(-1)?.frame}), ` +
              `${Scenes(trace).length} scenes`);
  console.log(`  every frame:      ${Figures(frames)}`);
  console.log(`  after the first second of its scene (from its frame ${kSceneStart}): ${Figures(later)}`);
  console.log('  the worst five of those:');
  for (const f of [...later].sort((a, b) => b.ms - a.ms).slice(0, 5)) console.log(`    ${Ms(f.ms).padStart(9)}  ${Frame(f)}`);
  // Where the slow frames are: each scene (all its visits together) with a frame over 16.7 ms.
  const byScene = new Map();
  for (const f of later.filter((f) => f.ms > 16.7)) {
    const scene = byScene.get(f.scene) || { over33: 0, over16: 0, worst: f };
    scene.over16 += 1;
    scene.over33 += f.ms > 33 ? 1 : 0;
    if (f.ms > scene.worst.ms) scene.worst = f;
    byScene.set(f.scene, scene);
  }
  console.log('  those over 16.7 ms by scene:');
  for (const [scene, { over33, over16, worst }] of byScene)
    console.log(`    ${scene}: ${over16} over 16.7 ms, ${over33} over 33 ms, worst ${Ms(worst.ms)} (frame ${worst.frame})`);
}

// --- the runs ---

// Milliseconds a fixed loop of JavaScript takes in the page: the CPU throttle's check.
const LoopTime = (page) => page.evaluate(() => {
  const start = performance.now();
  let x = 0;
  for (let i = 0; i < 2e7; ++i) x = (x + i * i) % 1000003;
  return [performance.now() - start, x][0];
});

// One visit of the page: the hold script and the desktop's input as touches, to the program's end.
// `served` lists the server's answers since the visit's navigation.
async function Visit(game, desktop, title, served) {
  const since = Date.now();
  await game.WaitForState(['running', 'exited', 'failed']);
  const bytes = served.reduce((sum, r) => sum + r.bytes, 0);
  const loop = await LoopTime(game.page);
  console.log(`${title}: requests to the server before the program's start ${served.length} ` +
              `(${(bytes / 1024 / 1024).toFixed(2)} MiB); a test loop takes ${Ms(loop)}`);
  await ReplayTouches(game, desktop.input, { scale, pixels: height });
  const { state, exitStatus, output } = await game.WaitForState(['exited', 'failed'], 3600000);
  if (state !== 'exited' || exitStatus !== 0) throw new Error(`${title}: the program ${state} (${exitStatus}):\n${output.join('\n')}`);
  console.log(`${title}: played in ${Seconds(since)} s`);
  return { frames: await game.ReadFile('/frames.txt'), trace: ParseTrace(await game.ReadFile('/trace.jsonl')) };
}

// The page's two visits, in one browser context, with the CPU throttled from before the first.
async function Browser(desktop) {
  let served = [];
  const server = await Serve(build, 0, { onRequest: (r) => served.push(r) });
  const browser = await LaunchBrowser();
  let cdp = null;
  try {
    const hold = `wait ${(desktop.frames / 60).toFixed(4)}\n`;
    const game = await OpenGame(browser, server.url, {
      ...device, mobile: true, initScripts: [[PhonePage, { hold: true }]],
      args: [...kPlayFlags, '--script', '/hold.txt', '--frame-times', '/frames.txt', '--trace', '/trace.jsonl'],
      files: { '/hold.txt': hold },
      // The throttle holds for the page's session (it is kept to the end) over its navigations.
      beforeLoad: async (page, context) => {
        const free = await LoopTime(page);
        cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
        const slowed = await LoopTime(page);
        console.log(`${ChromiumVersion()}, headless, ${pageWidth}x${pageHeight} CSS pixels at ${scale} (${width}x${height}), ` +
                    `CPU throttled ${throttle}x: a test loop takes ${Ms(free)}, throttled ${Ms(slowed)}`);
      },
    });
    const first = await Visit(game, desktop, 'first visit', served);
    await game.page.waitForFunction(() => window.clinicPage.offline, null, { timeout: 60000 });
    // The playthrough unlocks a patient; the second visit starts from the same preferences.
    await game.page.evaluate(() => localStorage.clear());
    served = [];
    await game.page.goto(`${server.url}/clinic.html`);
    const again = await Visit(game, desktop, 'visit from the service worker', served);
    await game.Close();
    return { first, again };
  } finally {
    await cdp?.detach().catch(() => {});
    await browser.close();
    await server.close();
  }
}

// The desktop program in a window over the same script (with a script, a window run steps 1/60 s
// a frame, as headless does), from empty preferences.
function Window(folder) {
  fs.writeFileSync(path.join(folder, 'window.txt'), ScriptFor(device, WholeAppScript(device)));
  const flags = [...kPlayFlags, '--size', `${width}x${height}`, '--prefs', 'window-prefs.txt', '--script', 'window.txt',
                 '--frame-times', 'window-frames.txt', '--trace', 'window-trace.jsonl', '--seconds', '600'];
  const display = Boolean(process.env.DISPLAY);
  const command = display ? [program, ...flags] : ['xvfb-run', '-a', '-s', `-screen 0 ${width + 64}x${height + 64}x24`, program, ...flags];
  const run = spawnSync(command[0], command.slice(1), { cwd: folder, encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  if (run.status !== 0) throw new Error(`the desktop's window run failed (${run.status}): ${run.stderr}`);
  return {
    display,
    frames: fs.readFileSync(path.join(folder, 'window-frames.txt'), 'utf8'),
    trace: ParseTrace(fs.readFileSync(path.join(folder, 'window-trace.jsonl'), 'utf8')),
  };
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-smooth-'));
try {
  let since = Date.now();
  const desktop = await RunDesktop(program, folder, device, WholeAppScript(device), ['--frame-times', 'frames.txt']);
  // The page plays as many frames as the desktop did.
  desktop.frames = ParseFrameTimes(fs.readFileSync(path.join(folder, 'frames.txt'), 'utf8')).length;
  console.log(`the desktop's headless run: ${desktop.frames} frames, ${desktop.input.length} touch events, ${Seconds(since)} s`);
  since = Date.now();
  const window = Window(folder);
  const Starts = (trace) => JSON.stringify(Scenes(trace));
  console.log(`the desktop's window run (${window.display ? process.env.DISPLAY : 'xvfb-run'}): ${Seconds(since)} s, its scenes ` +
              `${Starts(window.trace) === Starts(desktop.trace) ? 'in the same frames as' : 'NOT in the same frames as'} the headless run's`);
  const { first, again } = await Browser(desktop);
  console.log();
  Report(`first visit (the page, CPU throttled ${throttle}x)`, first.frames, first.trace);
  Report(`visit from the service worker (the page, CPU throttled ${throttle}x)`, again.frames, again.trace);
  Report(`the desktop ${program} in a window at ${width}x${height}`, window.frames, window.trace);
} finally {
  fs.rmSync(folder, { recursive: true, force: true });
}
