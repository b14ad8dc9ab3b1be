// The app played by touch on a phone's and a tablet's page, as a child plays it: a script is
// played by the desktop program at the device's pixel size and density, and its input is played
// on the page in headless Chromium as real touches (touch input only, a phone's page), each in
// the frame the desktop gave it, with the phone's rule for sound applied in the page (the
// AudioContext starts only inside a gesture handler). The page's run must match the desktop's
// trace event for event, start the sound and log no error. Run by scripts/web/test.sh (ctest:
// web_browser).
//
// CLINIC_WEB_BUILD: the browser build's folder (default build/web); CLINIC_PROGRAM: the desktop
// program (without it the test is skipped: the touches come from its run).

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { LaunchBrowser, OpenGame, ParseInputLog, ParseTrace, PhonePage, ReplayTouches, RunFrames } from '../../scripts/web/driver.mjs';
import { Serve } from '../../scripts/web/serve.mjs';

const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const kBuild = process.env.CLINIC_WEB_BUILD || path.join(kRoot, 'build', 'web');
const kDesktop = process.env.CLINIC_PROGRAM || '';

// The devices: CSS pixels and device pixels a CSS pixel. The page's canvas has width x scale by
// height x scale pixels, and the screen 96 dpi a CSS pixel (as the browser's SDL reports it).
const kPhone = { name: 'a phone', viewport: { width: 844, height: 390 }, scale: 3 };
const kTablet = { name: 'a tablet', viewport: { width: 1024, height: 768 }, scale: 2 };
const Pixels = (d) => ({ width: d.viewport.width * d.scale, height: d.viewport.height * d.scale });

// The centre of the simulated advert's close control (SimulatedAdNetwork::CloseControl), in
// pixels with y up.
function CloseControl({ width, height }) {
  const side = Math.max(44, height * 0.1);
  return `@${(width - 0.8 * side).toFixed(1)},${(height - 0.8 * side).toFixed(1)}`;
}

let server, browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(kBuild, 'clinic.html')), `no browser build in ${kBuild}`);
  server = await Serve(kBuild);
  browser = await LaunchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const Flags = ['--seed', '3', '--ads', 'fill'];

// The desktop's run of `script` at the device's pixels and density: its trace and input log.
async function RunDesktop(folder, device, script) {
  const { width, height } = Pixels(device);
  fs.writeFileSync(path.join(folder, 'run.txt'), script.replaceAll('@CLOSE', CloseControl({ width, height })));
  await promisify(execFile)(kDesktop, ['--headless', ...Flags, '--size', `${width}x${height}`, '--dpi', String(96 * device.scale),
                                       '--prefs', 'prefs.txt', '--script', 'run.txt', '--trace', 'trace.jsonl',
                                       '--input-log', 'input.txt', '--seconds', '600'],
                            { cwd: folder, timeout: 300000 });
  return {
    trace: ParseTrace(fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8')),
    input: ParseInputLog(fs.readFileSync(path.join(folder, 'input.txt'), 'utf8')),
  };
}

// The same run on the device's page: the desktop's input as touches; the program runs as long as
// the desktop's did (a script of one wait gives it the same frames of 1/60 s).
async function RunPage(device, desktop) {
  const frames = desktop.trace.at(-1).frame;
  const game = await OpenGame(browser, server.url, {
    viewport: device.viewport, scale: device.scale, mobile: true, initScripts: [[PhonePage, { hold: true }]],
    args: [...Flags, '--trace', '/trace.jsonl', '--script', '/hold.txt'],
    files: { '/hold.txt': `wait ${((frames + 1) / 60).toFixed(4)}\n` },
  });
  await game.WaitForState(['running', 'exited', 'failed']);
  await RunFrames(game, 2);
  const canvas = await game.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await ReplayTouches(game, desktop.input, { scale: device.scale, pixels: Pixels(device).height });
  const audio = await game.page.evaluate(() => window.clinicPage.audioState());
  const phone = await game.page.evaluate(() => window.clinicPhone);
  const { state, exitStatus, output } = await game.WaitForState(['exited', 'failed'], 120000);
  const trace = ParseTrace(await game.ReadFile('/trace.jsonl'));
  const console = game.console;
  await game.Close();
  return { state, exitStatus, output, trace, audio, phone, canvas, console };
}

// An event as both runs must have it: everything but the time, which the frame gives.
const Key = (e) => JSON.stringify({ ...e, t: undefined });

function AssertSameEvents(page, desktop) {
  const until = desktop.at(-1).frame;
  const a = page.filter((e) => e.frame <= until).map(Key), b = desktop.map(Key);
  const first = a.findIndex((e, i) => e !== b[i]);
  assert.ok(first < 0 && a.length === b.length,
            `the page's trace departs from the desktop's at event ${first < 0 ? Math.min(a.length, b.length) : first}:\n` +
            `  page:    ${a[first < 0 ? b.length : first]}\n  desktop: ${b[first < 0 ? a.length : first]}`);
}

const Errors = (trace) => trace.filter((e) => e.ev === 'log' && (e.level === 'error' || e.level === 'warning')).map((e) => e.text);

for (const device of [kPhone, kTablet]) {
  test(`${device.name} (${device.viewport.width}x${device.viewport.height} at ${device.scale}) plays the opening and a stage by touch, as the desktop does`,
       { skip: !kDesktop && 'no CLINIC_PROGRAM' }, async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-phone-'));
    try {
      const desktop = await RunDesktop(folder, device, fs.readFileSync(path.join(kRoot, 'tests', 'web', 'touch_opening.txt'), 'utf8'));
      assert.ok(desktop.trace.some((e) => e.ev === 'anim' && e.state === 'ItemDoneAnimation'), 'the desktop run did not treat the eyes');
      const page = await RunPage(device, desktop);
      assert.equal(page.state, 'exited', `${page.output.join('\n')}\n${page.console.join('\n')}`);
      assert.equal(page.exitStatus, 0, page.output.join('\n'));
      const { width, height } = Pixels(device);
      assert.deepEqual(page.canvas, [width, height]);
      AssertSameEvents(page.trace, desktop.trace);
      assert.deepEqual(Errors(page.trace), []);
      assert.deepEqual(page.console.filter((line) => /error|stopped|uncaught/i.test(line)), []);
      // The sound runs, started by a touch's end as a phone allows.
      assert.equal(page.audio, 'running', JSON.stringify(page.phone));
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
}

// A click and a resize of the page before the program's next frame (a phone turned right after
// a tap, a busy machine): the click is placed on the screen it was made on. The frames are held
// so that both surely land before the same frame.
test('a click just before the page is resized opens the stage', async () => {
  const scene = JSON.parse(fs.readFileSync(path.join(kRoot, 'assets', 'scenes', 'quenby', 'MainStage.json'), 'utf8'));
  const find = (o) => (o.name === 'CharacterZoomButton' ? o : (o.children || []).map(find).find(Boolean));
  const [x, y] = scene.objects.map(find).find(Boolean).position;
  const game = await OpenGame(browser, server.url, {
    initScripts: [[PhonePage, { hold: true }]],
    args: ['--scene', 'Scenes/Quenby/MainStage', '--seed', '7', '--size', '1280x720', '--trace', '/trace.jsonl', '--seconds', '2'],
  });
  await game.WaitForState(['running']);
  await RunFrames(game, 10);
  await game.page.mouse.click(640 + x * 720 / 1400, 360 - y * 720 / 1400);
  await game.page.setViewportSize({ width: 960, height: 600 });
  await game.page.waitForFunction(() => Module.canvas.width === 960, null, { timeout: 5000 });
  await game.page.evaluate(() => { window.clinicFrames.allowed = Number.MAX_SAFE_INTEGER; });
  const { state } = await game.WaitForState(['exited', 'failed']);
  const trace = ParseTrace(await game.ReadFile('/trace.jsonl'));
  await game.Close();
  assert.equal(state, 'exited');
  const zoom = trace.find((e) => e.ev === 'destroy' && e.object === 'Canvas/CharacterZoomButton');
  assert.ok(zoom, 'the click was lost');
  assert.equal(zoom.frame, 11, 'in the frame after the click');
});
