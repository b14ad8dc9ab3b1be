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

import { chromium } from 'playwright-core';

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
// `phone` makes the page a phone's (touch, a coarse pointer, the viewport as the screen); `scale`
// is the device pixels per CSS pixel (default 1); `init` is a function run in the page before
// its scripts (see tests/web/PhoneRules.mjs).
export async function OpenGame(browser, baseUrl, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 1280, height: 720 },
    deviceScaleFactor: options.scale || 1,
    hasTouch: Boolean(options.touch || options.phone),
    isMobile: Boolean(options.phone),
  });
  if (options.init) await context.addInitScript(options.init);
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
