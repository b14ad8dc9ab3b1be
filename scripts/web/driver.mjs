// Drives the browser build in the system's Chromium, headless, through playwright-core (which
// downloads no browser of its own): the tests in tests/web and scripts/web/measure.mjs use it.
//
//   const browser = await LaunchBrowser();
//   const game = await OpenGame(browser, server.url, {args: ['--seed', '7'], files: {...}});
//   await game.WaitForState(['exited']);
//   const trace = ParseTrace(await game.ReadFile('/run/trace.jsonl'));
//
// Each game gets a browser context of its own, so its storage starts empty (or as `storage`
// says) and nothing carries over between runs.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

// The repository's root folder.
export const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

// A benchmark script's option: the value after `name` on its command line, or `fallback`.
export function Option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}

// CLINIC_CHROMIUM if set, else the first Chromium on PATH.
export function FindChromium() {
  if (process.env.CLINIC_CHROMIUM) return process.env.CLINIC_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
      const file = path.join(folder, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no Chromium on PATH (bash scripts/web/setup.sh installs it; CLINIC_CHROMIUM names another)');
}

export function ChromiumVersion(executable = FindChromium()) {
  return execFileSync(executable, ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
}

// Headless Chromium with WebGL on its software rasteriser and, as in a phone's browser, sound
// only after a touch, a click or a key.
export async function LaunchBrowser() {
  return chromium.launch({
    executablePath: FindChromium(),
    headless: true,
    args: [
      '--enable-unsafe-swiftshader',
      '--autoplay-policy=user-gesture-required',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
      '--no-first-run',
    ],
  });
}

// Loads the page with the program's extra flags, files written into its file system before it
// starts, and localStorage entries. `touch` makes a touch screen (page.touchscreen) available;
// `phone` (or `mobile`) makes the page a phone's (touch, a coarse pointer, the viewport as the
// screen); `scale` is the device pixels per CSS pixel (default 1); `init` is a function run in
// the page before its scripts (see tests/web/PhoneRules.mjs), `initScripts` more of them, each a
// function or [function, its argument]; `beforeLoad(page, context)`, if given, is awaited on the
// new (blank) page before it loads the game (to set up a CDP session of the page, say).
export async function OpenGame(browser, baseUrl, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 1280, height: 720 },
    deviceScaleFactor: options.scale || 1,
    hasTouch: Boolean(options.touch || options.phone || options.mobile),
    isMobile: Boolean(options.phone || options.mobile),
  });
  if (options.init) await context.addInitScript(options.init);
  for (const script of options.initScripts || []) {
    const [run, argument] = Array.isArray(script) ? script : [script];
    await context.addInitScript(run, argument);
  }
  await context.addInitScript(
    ({ run, storage }) => {
      window.clinicRun = run;
      for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
    },
    { run: { args: options.args || [], files: options.files || {} }, storage: options.storage || {} });
  const page = await context.newPage();
  const console = [];
  page.on('console', (message) => console.push(message.text()));
  page.on('pageerror', (error) => console.push(`page error: ${error.message}`));
  if (options.beforeLoad) await options.beforeLoad(page, context);
  const loaded = Date.now();
  await page.goto(`${baseUrl}/${options.page || 'clinic.html'}`);
  return new Game(context, page, console, loaded);
}

export class Game {
  constructor(context, page, console, loaded) {
    this.context = context;
    this.page = page;
    this.console = console;
    this.loaded = loaded;
  }

  // Waits until the page's state is one of `states` ("running", "exited", "failed"); returns it.
  async WaitForState(states, timeout = 60000) {
    await this.page.waitForFunction((want) => want.includes(window.clinicPage && window.clinicPage.state),
                                    states, { timeout, polling: 50 });
    return this.State();
  }

  // Waits for the first drawn frame; returns its time in ms after navigation start.
  async WaitForFirstFrame(timeout = 60000) {
    await this.page.waitForFunction(() => window.clinicPage && (window.clinicPage.firstFrame !== null ||
                                                                window.clinicPage.state === 'failed'),
                                    null, { timeout, polling: 20 });
    return this.page.evaluate(() => window.clinicPage.firstFrame);
  }

  // Waits for a file in the program's file system (its screenshot, say); throws if the program
  // ends first.
  async WaitForFile(file, timeout = 60000) {
    await this.page.waitForFunction((f) => {
      const page = window.clinicPage;
      return page && (['exited', 'failed'].includes(page.state) || (page.state === 'running' && page.exists(f)));
    }, file, { timeout, polling: 20 });
    const { state, output } = await this.State();
    if (state !== 'running') throw new Error(`the program ${state} before writing ${file}:\n${output.join('\n')}`);
  }

  State() {
    return this.page.evaluate(() => ({
      state: window.clinicPage.state,
      exitStatus: window.clinicPage.exitStatus,
      firstFrame: window.clinicPage.firstFrame,
      audio: window.clinicPage.audioState(),
      output: window.clinicPage.output,
    }));
  }

  // A file of the program's file system as text, or as a Buffer with `binary`; null if missing.
  async ReadFile(file, binary = false) {
    const text = await this.page.evaluate(([f, b]) => window.clinicPage.readFile(f, b ? 'base64' : 'utf8'),
                                          [file, binary]);
    if (text === null) return null;
    return binary ? Buffer.from(text, 'base64') : text;
  }

  Storage() {
    return this.page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
  }

  // What the page shows, as PNG bytes.
  Screenshot() {
    return this.page.screenshot({ type: 'png' });
  }

  Close() {
    return this.context.close();
  }
}

// The trace's lines as objects.
export function ParseTrace(text) {
  return (text || '').split('\n').filter((line) => line.trim() !== '').map((line) => JSON.parse(line));
}

// --- a phone's page, played by touch ---

// Runs in the page before its scripts (OpenGame's initScripts, with PhonePage's argument):
//   - the phone's rule for sound: an AudioContext starts suspended unless made inside a gesture
//     handler, and resume() starts it only inside one (a browser's "user activation": touchend,
//     pointerup of a touch or pen, mousedown, pointerdown of a mouse, keydown other than Escape;
//     not touchstart); a refused resume stays pending, as a phone's does, until a later one
//     succeeds. window.clinicPhone counts the refusals, the touch events and the gestures.
//   - with `hold`, the program plays only the frames the test allows (Module.preMainLoop):
//     window.clinicFrames = {allowed, ran}, so that touches land in the frames they are meant for.
export function PhonePage({ hold }) {
  const phone = { refused: 0, gestures: 0, touches: 0 };
  window.clinicPhone = phone;
  let inGesture = 0;
  const Activates = (e) => (e.type === 'keydown' ? e.key !== 'Escape'
                                                 : e.type === 'touchend' || e.type === 'mousedown' ||
                                                   (e.type === 'pointerdown' && e.pointerType === 'mouse') ||
                                                   (e.type === 'pointerup' && e.pointerType !== 'mouse'));
  for (const type of ['touchend', 'pointerup', 'pointerdown', 'mousedown', 'keydown']) {
    window.addEventListener(type, (e) => {
      if (!e.isTrusted || !Activates(e)) return;
      ++phone.gestures;
      ++inGesture;
      setTimeout(() => --inGesture, 0);  // the handlers of this event, not a later task
    }, true);
  }
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
    window.addEventListener(type, (e) => { if (e.isTrusted) ++phone.touches; }, true);

  const Real = window.AudioContext || window.webkitAudioContext;
  if (Real) {
    const resume = Real.prototype.resume;
    const waiting = [];
    Real.prototype.resume = function () {
      if (inGesture === 0) {
        ++phone.refused;
        return new Promise((resolve) => waiting.push(resolve));
      }
      return resume.call(this).then(() => waiting.splice(0).forEach((r) => r()));
    };
    const Phone = function (...args) {
      const context = new Real(...args);
      if (inGesture === 0) context.suspend();
      return context;
    };
    Phone.prototype = Real.prototype;
    window.AudioContext = Phone;
    window.webkitAudioContext = Phone;
  }

  if (hold) {
    const frames = { allowed: 0, ran: 0 };
    window.clinicFrames = frames;
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (value) => {
        module = value;
        if (value && typeof value === 'object') {
          value.preMainLoop = () => frames.ran < frames.allowed;  // false: this frame waits
          value.postMainLoop = () => { ++frames.ran; };
        }
      },
    });
  }
}

// An input log of the desktop program (--input-log) as [{frame, kind, x, y}].
export function ParseInputLog(text) {
  return (text || '').split('\n').filter((line) => line.trim() !== '').map((line) => {
    const [frame, kind, x, y] = line.trim().split(/\s+/);
    return { frame: Number(frame), kind, x: Number(x), y: Number(y) };
  });
}

// Lets the program of a page opened with PhonePage({hold: true}) play until `frames` frames have
// run (or it has ended).
export async function RunFrames(game, frames, timeout = 120000) {
  await game.page.evaluate((n) => { window.clinicFrames.allowed = n; }, frames);
  await game.page.waitForFunction((n) => window.clinicFrames.ran >= n ||
                                          !['loading', 'running'].includes(window.clinicPage.state),
                                  frames, { timeout, polling: 'raf' });
}

// Plays a desktop run's input log on the page as real touches (the browser's own input path:
// CDP's Input.dispatchTouchEvent), each in the frame the desktop gave it: the page holds the
// frames (PhonePage({hold: true})), so the touches of frame F are in before frame F runs.
// `pixels` is the canvas height in pixels (the log's y counts up from the bottom) and `scale`
// the device pixels a CSS pixel. Then lets the program run on to its end.
export async function ReplayTouches(game, events, { scale, pixels }) {
  const cdp = await game.context.newCDPSession(game.page);
  const kTypes = { down: 'touchStart', move: 'touchMove', up: 'touchEnd' };
  let sent = await game.page.evaluate(() => window.clinicPhone.touches);
  let last = null;
  for (let i = 0; i < events.length;) {
    const frame = events[i].frame;
    await RunFrames(game, frame - 1);
    for (; i < events.length && events[i].frame === frame; ++i) {
      const e = events[i];
      if (!kTypes[e.kind]) throw new Error(`the input log has ${e.kind}: only touches are played`);
      const point = { x: Math.round(e.x / scale), y: Math.round((pixels - e.y) / scale), id: 1 };
      // The browser sends no touchmove for a touch that has not moved (in CSS pixels).
      if (e.kind === 'move' && last && point.x === last.x && point.y === last.y) continue;
      last = e.kind === 'up' ? null : point;
      await cdp.send('Input.dispatchTouchEvent', { type: kTypes[e.kind], touchPoints: e.kind === 'up' ? [] : [point] });
      ++sent;
    }
    // Every touch has reached the page before the frame that takes it.
    await game.page.waitForFunction((n) => window.clinicPhone.touches >= n, sent, { timeout: 10000, polling: 'raf' });
  }
  await game.page.evaluate(() => { window.clinicFrames.allowed = Number.MAX_SAFE_INTEGER; });
  await cdp.detach();
}
