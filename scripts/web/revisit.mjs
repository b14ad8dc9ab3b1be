// The first frame of a scene on a first visit and on the next visit (from the service worker),
// in headless Chromium on a phone's screen:
//
//   node scripts/web/revisit.mjs [--build build/web] [--scene Scenes/Quenby/MainStage]
//                                      [--size 844x390] [--scale 3] [--runs 5]
//
// Each run has a browser profile of its own. Times are from navigation start to the first drawn
// frame on the screen; medians, with the fastest and slowest beside them.

import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { FindChromium, kRoot, Option } from './driver.mjs';
import { Serve } from './serve.mjs';

const build = path.resolve(Option('--build', path.join(kRoot, 'build', 'web')));
const scene = Option('--scene', 'Scenes/Quenby/MainStage');
const [width, height] = Option('--size', '844x390').split('x').map(Number);
const scale = Number(Option('--scale', '3'));
const runs = Number(Option('--runs', '5'));

const Median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const Spread = (values) =>
  `${Median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)} to ${Math.max(...values).toFixed(0)})`;

async function Visit(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.clinicPage && (window.clinicPage.firstFrame !== null ||
                                                         window.clinicPage.state === 'failed'),
                             null, { timeout: 60000, polling: 20 });
  const { first, started } = await page.evaluate(() => ({
    first: window.clinicPage.firstFrame,
    started: window.clinicPage.started,
  }));
  return { page, first, started };
}

const server = await Serve(build);
const url = `${server.url}/clinic.html?scene=${encodeURIComponent(scene)}&seed=7`;
const firsts = [], agains = [], starts = [];
for (let i = 0; i < runs; ++i) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'clinic-revisit-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: FindChromium(),
    headless: true,
    args: ['--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
    viewport: { width, height },
    deviceScaleFactor: scale,
  });
  const first = await Visit(context, url);
  firsts.push(first.first);
  // Long enough for the service worker to hold every file, and the page to keep the first
  // frame's rasters (an older build's page keeps none).
  await first.page.waitForFunction(() => window.clinicPage.offline && window.clinicPage.rastersKept !== false, null,
                                   { timeout: 60000 });
  await first.page.waitForTimeout(3000);
  await first.page.close();
  const again = await Visit(context, url);
  agains.push(again.first);
  starts.push(again.started);
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
await server.close();
console.log(`${scene} at ${width}x${height}, scale ${scale}: first visit ${Spread(firsts)}; ` +
            `next visit (service worker) ${Spread(agains)}, of which page load to the program's ` +
            `start ${Spread(starts)}`);
