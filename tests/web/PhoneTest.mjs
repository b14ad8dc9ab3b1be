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
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { OpenGame, ParseTrace, PhonePage, ReplayTouches, RunFrames } from '../../scripts/web/driver.mjs';
import { kPlayFlags, Pixels, RunDesktop as RunDesktopAt, WholeAppScript } from '../../scripts/web/playthrough.mjs';
import { BrowserAndServer } from './Fixture.mjs';

const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const kBuild = process.env.CLINIC_WEB_BUILD || path.join(kRoot, 'build', 'web');
const kDesktop = process.env.CLINIC_PROGRAM || '';

// The devices: CSS pixels and device pixels a CSS pixel (playthrough.mjs: Pixels).
const kPhone = { name: 'a phone', viewport: { width: 844, height: 390 }, scale: 3 };
const kTablet = { name: 'a tablet', viewport: { width: 1024, height: 768 }, scale: 2 };

const web = BrowserAndServer(kBuild);

// The desktop's run of `script` at the device's pixels and density: its trace and input log.
const RunDesktop = (folder, device, script) => RunDesktopAt(kDesktop, folder, device, script);

// The page of the device, its runs given by the query string (?script=/holdN.txt&trace=/traceN.jsonl):
// each a script of one wait as long as the desktop's run N (its frames of 1/60 s, as the
// desktop's), its input the desktop's as touches.
async function OpenPage(device, runs) {
  const files = {};
  runs.forEach((run, i) => { files[`/hold${i + 1}.txt`] = `wait ${((run.trace.at(-1).frame + 1) / 60).toFixed(4)}\n`; });
  return OpenGame(web.browser, web.server.url, {
    viewport: device.viewport, scale: device.scale, mobile: true, initScripts: [[PhonePage, { hold: true }]],
    args: kPlayFlags, files, page: 'clinic.html?script=/hold1.txt&trace=/trace1.jsonl',
  });
}

// Plays visit `n` (from 1) of the page: the desktop's run n as touches, to the run's end.
async function Visit(game, device, desktop, n) {
  if (n > 1) await game.page.goto(`${web.server.url}/clinic.html?script=/hold${n}.txt&trace=/trace${n}.jsonl`);
  await game.WaitForState(['running', 'exited', 'failed']);
  await RunFrames(game, 2);
  const canvas = await game.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await ReplayTouches(game, desktop.input, { scale: device.scale, pixels: Pixels(device).height });
  const audio = await game.page.evaluate(() => window.clinicPage.audioState());
  const phone = await game.page.evaluate(() => window.clinicPhone);
  const { state, exitStatus, output } = await game.WaitForState(['exited', 'failed'], 120000);
  const trace = ParseTrace(await game.ReadFile(`/trace${n}.jsonl`));
  return { state, exitStatus, output, trace, audio, phone, canvas, console: [...game.console] };
}

// What every visit must show: the program ran to its end, on a canvas of the device's pixels,
// as the desktop did, with the sound running and nothing logged amiss.
function AssertVisit(page, desktop, device) {
  assert.equal(page.state, 'exited', `${page.output.join('\n')}\n${page.console.join('\n')}`);
  assert.equal(page.exitStatus, 0, page.output.join('\n'));
  const { width, height } = Pixels(device);
  assert.deepEqual(page.canvas, [width, height]);
  AssertSameEvents(page.trace, desktop.trace);
  assert.deepEqual(Errors(page.trace), []);
  assert.deepEqual(page.console.filter((line) => /error|stopped|uncaught/i.test(line)), []);
  // The sound runs, started by a touch's end as a phone allows.
  assert.equal(page.audio, 'running', JSON.stringify(page.phone));
}

// An event as both runs must have it: everything but its time and frame.
const Key = (e) => JSON.stringify({ ...e, t: undefined, frame: undefined });
// How many frames an event of the page may come beside the desktop's: a touch lands on the CSS
// pixel grid (up to a third of a device pixel off at scale 3), so a contact tip of 50 units may
// meet its injury a frame sooner or later, and a rub, which counts the pointer's movement each
// frame, may reach its next stroke up to ten frames apart (the towel on the dirt).
const kFrameSlack = 12;

// Event for event where game time allows: the same events, each the same number of times, the
// n-th of each within kFrameSlack frames of the desktop's n-th; the page may go on past the
// desktop's last frame.
function AssertSameEvents(page, desktop) {
  const until = desktop.at(-1).frame;
  const framesOf = (trace, last) => {
    const frames = new Map();
    for (const e of trace) {
      if (e.frame > last) continue;
      const key = Key(e);
      if (!frames.has(key)) frames.set(key, []);
      frames.get(key).push(e.frame);
    }
    return frames;
  };
  const a = framesOf(page, until + kFrameSlack), b = framesOf(desktop, until);
  const problems = [];
  for (const [key, desk] of b) {
    const seen = a.get(key) || [];
    desk.forEach((frame, i) => {
      if (i >= seen.length) problems.push(`missing on the page: ${key} (desktop frame ${frame})`);
      else if (Math.abs(seen[i] - frame) > kFrameSlack) problems.push(`${key}: page frame ${seen[i]}, desktop frame ${frame}`);
    });
    seen.slice(desk.length).filter((f) => f <= until).forEach((f) => problems.push(`only on the page: ${key} (frame ${f})`));
  }
  for (const [key, seen] of a)
    if (!b.has(key)) seen.filter((f) => f <= until).forEach((f) => problems.push(`only on the page: ${key} (frame ${f})`));
  assert.deepEqual(problems.slice(0, 5), [], `the page's trace departs from the desktop's (${problems.length} differences)`);
}

const Errors = (trace) => trace.filter((e) => e.ev === 'log' && (e.level === 'error' || e.level === 'warning')).map((e) => e.text);

test('a phone (844x390 at 3) plays the whole app by touch, as the desktop does, and keeps the unlocked patient over a reload',
     { skip: !kDesktop && 'no CLINIC_PROGRAM' }, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-phone-'));
  try {
    // Both games, a patient of each to the end, patient 2 unlocked by a video; then a second
    // start, where patient 2 opens the stage at once.
    const desktop = [await RunDesktop(folder, kPhone, WholeAppScript(kPhone)),
                     await RunDesktop(folder, kPhone, fs.readFileSync(path.join(kRoot, 'tests', 'web', 'touch_unlocked.txt'), 'utf8'))];
    assert.ok(desktop[0].trace.some((e) => e.ev === 'prefs' && e.key === 'QuenbyUnlockedCharacterIndexes' && e.value === 'AQIAAAA='),
              'the desktop run did not unlock patient 2');
    assert.ok(desktop[0].trace.some((e) => e.ev === 'log' && e.text === 'Tavrel MainStageManager: the hand is treated'),
              'the desktop run did not treat the Tavrel patient');
    assert.equal(desktop[1].trace.filter((e) => e.ev === 'scene').at(-1).path, 'Scenes/Quenby/MainStage');
    const game = await OpenPage(kPhone, desktop);
    try {
      for (let n = 1; n <= desktop.length; ++n) AssertVisit(await Visit(game, kPhone, desktop[n - 1], n), desktop[n - 1], kPhone);
    } finally {
      await game.Close();
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('a tablet (1024x768 at 2) plays the opening and a stage by touch, as the desktop does',
     { skip: !kDesktop && 'no CLINIC_PROGRAM' }, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-tablet-'));
  try {
    const desktop = await RunDesktop(folder, kTablet, fs.readFileSync(path.join(kRoot, 'tests', 'web', 'touch_opening.txt'), 'utf8'));
    assert.ok(desktop.trace.some((e) => e.ev === 'anim' && e.state === 'ItemDoneAnimation'), 'the desktop run did not treat the eyes');
    const game = await OpenPage(kTablet, [desktop]);
    try {
      AssertVisit(await Visit(game, kTablet, desktop, 1), desktop, kTablet);
    } finally {
      await game.Close();
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

// A click and a resize of the page before the program's next frame (a phone turned right after
// a tap, a busy machine): the click is placed on the screen it was made on. The frames are held
// so that both surely land before the same frame.
test('a click just before the page is resized opens the stage', async () => {
  const scene = JSON.parse(fs.readFileSync(path.join(kRoot, 'assets', 'scenes', 'quenby', 'MainStage.json'), 'utf8'));
  const find = (o) => (o.name === 'CharacterZoomButton' ? o : (o.children || []).map(find).find(Boolean));
  const [x, y] = scene.objects.map(find).find(Boolean).position;
  const game = await OpenGame(web.browser, web.server.url, {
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
