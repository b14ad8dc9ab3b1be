// The browser build in headless Chromium: the Quenby opening played by a script given through the
// page, compared with the desktop build playing the same script, and played again offline from
// the service worker's copy; a first touch and a mouse click
// reaching the stage, the touch also starting the sound; the preference file kept in the
// browser's storage; the end of a run telling the page the desktop's exit status. On a phone
// (844x390, touch, with a phone's rules for gestures, tests/web/PhoneRules.mjs): a game chosen
// by touch, its music playing, at one and three device pixels a CSS pixel alike; the sound, full
// screen and the landscape lock started by a touch's end and started again once lost; the game
// held still while the page asks to turn the phone. Run by scripts/web/test.sh (ctest: web_browser), which builds build/web.
//
// CLINIC_WEB_BUILD: the browser build's folder (default build/web); CLINIC_PROGRAM: the desktop
// program to compare with (without it that comparison is skipped).

import assert from 'node:assert/strict';
import { execFile, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { OpenGame, ParseTrace } from '../../scripts/web/driver.mjs';
import { ColourFraction, ComparePictures, DecodePng } from '../../scripts/web/png.mjs';
import { Serve } from '../../scripts/web/serve.mjs';
import { BrowserAndServer } from './Fixture.mjs';
import { PhoneRules } from './PhoneRules.mjs';

const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const kBuild = process.env.CLINIC_WEB_BUILD || path.join(kRoot, 'build', 'web');
const kDesktop = process.env.CLINIC_PROGRAM || '';
const kScript = fs.readFileSync(path.join(kRoot, 'tests', 'web', 'quenby_opening.txt'), 'utf8');
const kViewport = { width: 1280, height: 720 };
const kPrefsKey = 'clinic:/userdata/clinic/prefs.txt';

const web = BrowserAndServer(kBuild);

// Flags of every run: the Quenby stage (the app itself opens on its intro), the same seed and
// size as the desktop's, and the trace.
function RunArgs(trace, ...more) {
  return ['--scene', 'Scenes/Quenby/MainStage', '--seed', '7', '--size', `${kViewport.width}x${kViewport.height}`,
          '--trace', trace, ...more];
}
const WebArgs = (...more) => RunArgs('/trace.jsonl', ...more);

async function Finish(game) {
  const { state, exitStatus, output } = await game.WaitForState(['exited', 'failed']);
  assert.equal(state, 'exited', `the program stopped:\n${output.join('\n')}\n${game.console.join('\n')}`);
  assert.equal(exitStatus, 0, output.join('\n'));
  return ParseTrace(await game.ReadFile('/trace.jsonl'));
}

// The milestones of the opening, in order: [event, field, value] each.
const kOpening = [
  ['scene', 'path', 'Scenes/Quenby/MainStage'],
  ['destroy', 'object', 'Canvas/CharacterZoomButton'],
  ['anim', 'state', 'CharacterZoomAnimation'],
  ['anim', 'state', 'ShowItems'],
  ['destroy', 'object', 'Canvas/ItemsCoverImage'],
  ['screenshot', 'file', 'opening.png'],
  ['sound', 'clip', 'EyeDrops'],
  ['destroy', 'object', 'Canvas/PatientArea/Injuries/Groups/Group1/RedEyeLeft'],
  ['anim', 'state', 'ItemDoneAnimation'],
  ['destroy', 'object', 'Canvas/PatientArea/Injuries/Groups/Group1/RedEyeRight'],
];

function AssertMilestones(trace, milestones, who) {
  let at = 0;
  for (const [ev, field, value] of milestones) {
    const found = trace.findIndex((e, i) => i >= at && e.ev === ev && e[field] === value);
    assert.ok(found >= 0, `${who}: no ${ev} ${field}=${value} after event ${at}`);
    at = found + 1;
  }
}

function Errors(trace) {
  return trace.filter((e) => e.ev === 'log' && e.level === 'error').map((e) => e.text);
}

async function RunDesktop(folder) {
  fs.writeFileSync(path.join(folder, 'opening.txt'), kScript);
  await promisify(execFile)(kDesktop, ['--headless', ...RunArgs('trace.jsonl', '--seconds', '30', '--script', 'opening.txt')],
                            { cwd: folder, timeout: 120000 });
  return {
    trace: ParseTrace(fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8')),
    picture: DecodePng(fs.readFileSync(path.join(folder, 'opening.png'))),
  };
}

test('the Quenby opening plays from a script given through the page, as on the desktop', async (t) => {
  const game = await OpenGame(web.browser, web.server.url, {
    args: WebArgs('--seconds', '30', '--script', '/opening.txt'),
    files: { '/opening.txt': kScript },
  });
  // The program's own screenshot (at "/", its working folder), then the page: the scene holds
  // still for a second after it, but for the patient's blink, so the page is taken up to four
  // times until it shows what the program's picture shows.
  await game.WaitForFile('/opening.png');
  const own = DecodePng(await game.ReadFile('/opening.png', true));
  let shown, sameProgram;
  for (let shot = 0; shot < 4 && !(sameProgram?.closeFraction > 0.97); ++shot) {
    if (shot > 0) await game.page.waitForTimeout(150);
    shown = DecodePng(await game.Screenshot());
    sameProgram = ComparePictures(shown, own);
  }
  const trace = await Finish(game);
  await game.Close();

  AssertMilestones(trace, kOpening, 'browser');
  assert.deepEqual(Errors(trace), []);
  // The stage fills the page: the warm wall, the tray's mint and the patient's skin all show.
  assert.ok(ColourFraction(shown, '#FFF4E0') > 0.05, 'little of the warm background shows');
  assert.ok(ColourFraction(shown, '#7FD8BE', 32) > 0.01, 'the tray does not show');
  assert.ok(ColourFraction(shown, '#FFD9B8', 24) > 0.02, 'the patient does not show');
  // WebGL on the page and the software renderer of the program's screenshot draw the same.
  assert.ok(sameProgram.closeFraction > 0.97, `page and program screenshot: ${JSON.stringify(sameProgram)}`);

  await t.test('the desktop build plays and draws it the same', { skip: !kDesktop && 'no CLINIC_PROGRAM' }, async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-web-'));
    try {
      const desktop = await RunDesktop(folder);
      AssertMilestones(desktop.trace, kOpening, 'desktop');
      const alike = ComparePictures(shown, desktop.picture);
      assert.ok(alike.closeFraction > 0.97, `page and desktop screenshot: ${JSON.stringify(alike)}`);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});

test('after its first visit the page plays the opening offline', async () => {
  // A server of its own, stopped once the service worker holds the files.
  const own = await Serve(kBuild);
  let stopped = false;
  try {
    const game = await OpenGame(web.browser, own.url, {
      args: WebArgs('--seconds', '30', '--script', '/opening.txt'),
      files: { '/opening.txt': kScript },
    });
    await game.page.waitForFunction(() => window.clinicPage.offline, null, { timeout: 60000, polling: 50 });
    await own.close();
    stopped = true;
    assert.equal((await game.page.context().request.get(`${own.url}/clinic.html`).catch(() => null)), null,
                 'the server still answers');
    await game.page.reload();
    const trace = await Finish(game);
    const controlled = await game.page.evaluate(() => Boolean(navigator.serviceWorker.controller));
    await game.Close();
    assert.ok(controlled, 'the reloaded page is not served by the worker');
    AssertMilestones(trace, kOpening, 'offline');
    assert.deepEqual(Errors(trace), []);
  } finally {
    if (!stopped) await own.close();
  }
});

test('a run ends the page with the status the desktop program returns', async (t) => {
  const cases = [
    { name: 'a script that quits', script: 'wait 0.25\nquit\n', status: 0, frames: 15 },
    { name: 'a script naming no object', script: 'wait 0.25\ntap Canvas/NoSuchButton\n', status: 2, frames: 15 },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const game = await OpenGame(web.browser, web.server.url, {
        args: WebArgs('--script', '/run.txt', '--frame-times', '/frames.txt'),
        files: { '/run.txt': c.script },
      });
      const { state, exitStatus, output } = await game.WaitForState(['exited', 'failed']);
      const frames = (await game.ReadFile('/frames.txt')).trim().split('\n');
      await game.Close();
      assert.equal(state, 'exited', output.join('\n'));
      assert.equal(exitStatus, c.status, output.join('\n'));
      // Every frame played is in the frame-time file, written before the program ended.
      assert.equal(frames.length, c.frames);
      assert.match(frames.at(-1), new RegExp(`^${c.frames - 1} \\d+\\.\\d{3}( .+)?$`));
      if (kDesktop) {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-web-'));
        try {
          fs.writeFileSync(path.join(folder, 'run.txt'), c.script);
          const desktop = spawnSync(kDesktop, ['--headless', ...RunArgs('trace.jsonl', '--script', 'run.txt')],
                                    { cwd: folder, timeout: 120000 });
          assert.equal(desktop.status, c.status, String(desktop.stderr));
        } finally {
          fs.rmSync(folder, { recursive: true, force: true });
        }
      }
    });
  }
});

// The zoom button's place on the page, from its position in the scene file: canvas units from
// the centre, y up, 1400 units to the page's height.
function ZoomButtonOnPage() {
  const scene = JSON.parse(fs.readFileSync(path.join(kRoot, 'assets', 'scenes', 'quenby', 'MainStage.json'), 'utf8'));
  const find = (o) => (o.name === 'CharacterZoomButton' ? o : (o.children || []).map(find).find(Boolean));
  const [x, y] = scene.objects.map(find).find(Boolean).position;
  const scale = kViewport.height / 1400;
  return { x: kViewport.width / 2 + x * scale, y: kViewport.height / 2 - y * scale };
}

for (const pointer of ['touch', 'mouse']) {
  test(`a ${pointer} on the zoom button opens the stage${pointer === 'touch' ? ' and starts the sound' : ', in a canvas that fills the page'}`, async () => {
    const game = await OpenGame(web.browser, web.server.url, { args: WebArgs('--seconds', '4'), touch: pointer === 'touch' });
    await game.WaitForFirstFrame();
    if (pointer === 'touch') {
      // Headless Chromium lets any page play sound; a phone's browser holds it back until the
      // first touch, which is what the page waits for. So the test holds it back as they do.
      await game.page.evaluate(() => Module.SDL2.audioContext.suspend());
      assert.equal((await game.State()).audio, 'suspended');
    }
    const { x, y } = ZoomButtonOnPage();
    if (pointer === 'touch') await game.page.touchscreen.tap(x, y);
    else await game.page.mouse.click(x, y);
    if (pointer === 'touch') {
      await game.page.waitForFunction(() => window.clinicPage.audioState() === 'running', null, { timeout: 5000 });
    } else {
      // The canvas fills the page at its pixel size, and follows the window when it changes.
      const canvas = () => game.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      assert.deepEqual(await canvas(), [kViewport.width, kViewport.height]);
      await game.page.setViewportSize({ width: 960, height: 600 });
      await game.page.waitForFunction(() => Module.canvas.width === 960 && Module.canvas.height === 600,
                                      null, { timeout: 5000 });
    }
    const trace = await Finish(game);
    await game.Close();
    AssertMilestones(trace, kOpening.slice(0, 4), pointer);
    // One press and one release make one click, not two.
    assert.equal(trace.filter((e) => e.ev === 'anim' && e.state === 'CharacterZoomAnimation').length, 1);
  });
}

// CRC-32 (IEEE), as the preference file's last line has it. Debian 12's node 18 has no zlib.crc32.
function Crc32(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// A preference file as the desktop writes it (FilePreferenceStore's format).
function PrefsFile(values) {
  let text = 'clinic-prefs 1\n';
  for (const key of Object.keys(values).sort()) text += `${key}\t${values[key]}\n`;
  const crc = Crc32(Buffer.from(text, 'latin1')).toString(16).padStart(8, '0');
  return `${text}end ${Object.keys(values).length} ${crc}\n`;
}

test('the preference file comes from the browser storage as the desktop wrote it', async (t) => {
  // Patients 2 and 3 unlocked: element kind 1 (32-bit integers), then 2 and 3, little-endian.
  const unlocked = Buffer.from([1, 2, 0, 0, 0, 3, 0, 0, 0]).toString('base64');
  const cases = [
    { name: 'a good file is read and left as it is', file: PrefsFile({ QuenbyUnlockedCharacterIndexes: unlocked }), errors: [] },
    { name: 'a damaged value reaches the game state as damaged',
      file: PrefsFile({ QuenbyUnlockedCharacterIndexes: 'not base64!' }),
      errors: ['Corrupt preference file for QuenbyUnlockedCharacterIndexes'] },
    { name: 'a damaged file is set aside in the storage, not lost, and its intact lines kept',
      file: PrefsFile({ QuenbyUnlockedCharacterIndexes: unlocked }).replace('end 1', 'end 2'), setAside: true },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const game = await OpenGame(web.browser, web.server.url, { args: WebArgs('--seconds', '0.5'), storage: { [kPrefsKey]: c.file } });
      const trace = await Finish(game);
      const storage = await game.Storage();
      await game.Close();
      if (c.setAside) {
        assert.equal(storage[kPrefsKey], PrefsFile({ QuenbyUnlockedCharacterIndexes: unlocked }));
        assert.equal(storage[`${kPrefsKey}.damaged-1`], c.file);
        assert.ok(Errors(trace).some((e) => e.includes('prefs.txt.damaged-1')), Errors(trace).join('\n'));
      } else {
        assert.equal(storage[kPrefsKey], c.file);
        assert.deepEqual(Errors(trace), c.errors);
      }
    });
  }
});

// --- on a phone: 844x390 CSS pixels, touch only, with a phone's rules for gestures ---
const kPhone = { width: 844, height: 390 };

// A point of a scene object on the page, from its canvas position (units from the centre, y up,
// 1400 units to the page's height), while the canvas has no banner above it.
function OnPage(viewport, [x, y]) {
  const scale = viewport.height / 1400;
  return { x: viewport.width / 2 + x * scale, y: viewport.height / 2 - y * scale };
}

// Waits until the trace so far has an event that `matches`; returns the trace.
async function WaitForTrace(game, matches, timeout = 20000) {
  const until = Date.now() + timeout;
  for (;;) {
    const trace = ParseTrace(await game.ReadFile('/trace.jsonl'));
    if (trace.some(matches)) return trace;
    const { state, output } = await game.State();
    assert.equal(state, 'running', `the program stopped:\n${output.join('\n')}`);
    assert.ok(Date.now() < until, `not in the trace in ${timeout} ms: ${matches}`);
    await game.page.waitForTimeout(100);
  }
}

function BannerRoom(trace) {
  const rooms = trace.filter((e) => e.ev === 'log' && /room for the banner/.test(e.text));
  return rooms.length ? Number(/(\d+) units/.exec(rooms.at(-1).text)[1]) : null;
}

test('on a phone, choosing a game by touch plays its music, the same at one and three pixels a CSS pixel', async (t) => {
  const seen = [];
  for (const scale of [1, 3]) {
    await t.test(`scale ${scale}`, async () => {
      const game = await OpenGame(web.browser, web.server.url, {
        phone: true, scale, viewport: kPhone, init: PhoneRules,
        args: ['--scene', 'Scenes/Common/MainMenu', '--seed', '7', '--trace', '/trace.jsonl', '--seconds', '9'],
      });
      await game.WaitForFirstFrame();
      // The banner loads during the game select; the game's menu makes room for it.
      await WaitForTrace(game, (e) => e.ev === 'ad' && e.kind === 'banner' && e.op === 'loaded');
      const { x, y } = OnPage(kPhone, [-420, -70]);  // Canvas/QuenbyButton
      await game.page.touchscreen.tap(x, y);
      // The music starts (its Ogg decoder is in the program) and plays: the sound runs.
      await WaitForTrace(game, (e) => e.ev === 'sound' && e.clip === 'MusicQuenby' && e.op === 'loop');
      await game.page.waitForFunction(() => window.clinicPage.audioState() === 'running', null, { timeout: 5000 });
      // Decoded a slice at a time after the frames, the music reaches the mixer and plays.
      await game.page.waitForFunction(() => Module.clinicStarted === 'MusicQuenby', null, { timeout: 10000 });
      const screen = await game.page.evaluate(() => window.clinicPage.screen());
      const trace = await Finish(game);
      await game.Close();
      AssertMilestones(trace, [['sound', 'clip', 'MusicQuenby'], ['scene', 'path', 'Scenes/Quenby/MainMenu']], `scale ${scale}`);
      assert.deepEqual(Errors(trace), []);
      seen.push({ scale, room: BannerRoom(trace), dragThreshold: screen?.dragThreshold / scale, dpi: screen?.dpi / scale });
      assert.deepEqual([screen?.width, screen?.height], [kPhone.width * scale, kPhone.height * scale]);
    });
  }
  // A CSS pixel is a density-independent unit: the 390-unit-high phone has the 32-unit banner
  // (32 of 390 is 115 of the canvas's 1400 units), and a drag starts after the same distance in
  // CSS pixels at either scale.
  assert.equal(seen.length, 2);
  for (const s of seen) assert.equal(s.room, 115, JSON.stringify(seen));
  for (const s of seen) assert.equal(s.dpi, 160, JSON.stringify(seen));
  assert.ok(Math.abs(seen[0].dragThreshold - seen[1].dragThreshold) < 1e-3, JSON.stringify(seen));
});

test('on a phone, the end of a touch starts the sound, full screen and the landscape lock, and the next brings them back', async () => {
  const game = await OpenGame(web.browser, web.server.url, {
    phone: true, scale: 3, viewport: kPhone, init: PhoneRules,
    args: ['--scene', 'Scenes/Quenby/MainStage', '--seed', '7', '--trace', '/trace.jsonl', '--seconds', '8'],
  });
  await game.WaitForFirstFrame();
  await game.page.waitForFunction(() => window.clinicPage.audioState() !== 'none', null, { timeout: 10000 });
  const Held = () => game.page.evaluate(() => ({
    audio: window.clinicPage.audioState(),
    fullscreen: Boolean(document.fullscreenElement),
    locked: window.clinicPhone.locked,
  }));
  assert.deepEqual(await Held(), { audio: 'suspended', fullscreen: false, locked: null });
  const all = { audio: 'running', fullscreen: true, locked: 'landscape' };
  const WaitForAll = () => game.page.waitForFunction(
    () => window.clinicPage.audioState() === 'running' && Boolean(document.fullscreenElement) &&
          window.clinicPhone.locked === 'landscape', null, { timeout: 5000 }).catch(() => {});

  const zoom = ZoomButtonOnPhone();
  await game.page.touchscreen.tap(zoom.x, zoom.y);
  await WaitForAll();
  assert.deepEqual(await Held(), all, 'after the first touch');
  // The touch's start was refused what its end was allowed.
  assert.ok((await game.page.evaluate(() => window.clinicPhone.refused)).includes('resume'));

  // Full screen left (the back gesture) and the sound suspended by the system: the next touch
  // brings both back.
  await game.page.evaluate(() => Promise.all([document.exitFullscreen(), Module.SDL2.audioContext.suspend()]));
  // The lock goes with the full screen at its change event, which may come a frame later.
  await game.page.waitForFunction(
    () => window.clinicPage.audioState() === 'suspended' && !document.fullscreenElement &&
          window.clinicPhone.locked === null, null, { timeout: 5000 }).catch(() => {});
  assert.deepEqual(await Held(), { audio: 'suspended', fullscreen: false, locked: null });
  await game.page.touchscreen.tap(kPhone.width / 2, kPhone.height / 2);
  await WaitForAll();
  assert.deepEqual(await Held(), all, 'after the next touch');

  const trace = await Finish(game);
  await game.Close();
  AssertMilestones(trace, kOpening.slice(0, 4), 'phone');
  assert.deepEqual(Errors(trace), []);
});

// The zoom button on the phone's page.
function ZoomButtonOnPhone() {
  const scene = JSON.parse(fs.readFileSync(path.join(kRoot, 'assets', 'scenes', 'quenby', 'MainStage.json'), 'utf8'));
  const find = (o) => (o.name === 'CharacterZoomButton' ? o : (o.children || []).map(find).find(Boolean));
  return OnPage(kPhone, scene.objects.map(find).find(Boolean).position);
}

test('held upright, the phone shows the turn picture and the game waits: the intro and an advert go on once it is turned', async () => {
  const upright = { width: kPhone.height, height: kPhone.width };
  const game = await OpenGame(web.browser, web.server.url, {
    phone: true, scale: 3, viewport: upright, init: PhoneRules,
    args: ['--seed', '7', '--trace', '/trace.jsonl', '--seconds', '10'],
  });
  await game.WaitForState(['running']);
  const Turn = () => game.page.evaluate(() => ({
    held: window.clinicPage.held(),
    shown: getComputedStyle(document.getElementById('turn')).display !== 'none',
  }));
  const TraceText = () => game.ReadFile('/trace.jsonl');
  assert.deepEqual(await Turn(), { held: true, shown: true });

  // The intro waits 5 s before its advert: upright for 6 s, the game's clock stands at its
  // first frame.
  await game.page.waitForTimeout(6000);
  const early = ParseTrace(await TraceText());
  assert.ok(early.length > 0 && early.every((e) => e.t < 0.05), `the game ran while held: ${JSON.stringify(early.at(-1))}`);

  // Turned, the intro goes on to its advert; upright again while it shows, its 4 s countdown
  // waits too.
  await game.page.setViewportSize(kPhone);
  await game.page.waitForFunction(() => !window.clinicPage.held(), null, { timeout: 5000 });
  assert.deepEqual(await Turn(), { held: false, shown: false });
  await WaitForTrace(game, (e) => e.ev === 'ad' && e.kind === 'interstitial' && e.op === 'opened');
  await game.page.setViewportSize(upright);
  await game.page.waitForFunction(() => window.clinicPage.held(), null, { timeout: 5000 });
  await game.page.waitForTimeout(500);
  const before = await TraceText();
  await game.page.waitForTimeout(5000);
  assert.equal(await TraceText(), before, 'the game ran while held');
  assert.ok(!ParseTrace(before).some((e) => e.ev === 'ad' && e.op === 'closed'), 'the advert closed while held');

  await game.page.setViewportSize(kPhone);
  const trace = await Finish(game);
  await game.Close();
  const at = (op) => trace.find((e) => e.ev === 'ad' && e.kind === 'interstitial' && e.op === op)?.t;
  assert.ok(Math.abs(at('show') - 5) < 0.25, `the advert was shown at ${at('show')} s of game time`);
  assert.ok(Math.abs(at('closed') - at('opened') - 4) < 0.25, `the advert showed ${at('closed') - at('opened')} s`);
  AssertMilestones(trace, [['scene', 'path', 'Scenes/Common/Intro'], ['scene', 'path', 'Scenes/Common/MainMenu']], 'turned');
  assert.deepEqual(Errors(trace), []);
});
