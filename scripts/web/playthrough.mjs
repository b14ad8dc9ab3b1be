// The whole-app playthrough on a device's screen, as the phone test (tests/web/PhoneTest.mjs) and
// the smoothness benchmark (scripts/web/smooth.mjs) play it: the desktop program plays a script
// at the device's pixels and density, headless, and logs its input and its trace; the page then
// plays that input as touches (driver.mjs: ReplayTouches).
//
//   const device = { viewport: { width: 844, height: 390 }, scale: 3 };
//   const desktop = await RunDesktop(program, folder, device, WholeAppScript(device));
//   // desktop.input: the touches to play on the page; desktop.trace: what the run did

import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { ParseInputLog, ParseTrace } from './driver.mjs';

const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

// The program's flags for every run of a playthrough, the desktop's and the page's: the
// simulated adverts fill, and the seed the whole-app script was made with.
export const kPlayFlags = ['--seed', '3', '--ads', 'fill'];

// A device, {viewport: {width, height} in CSS pixels, scale: device pixels a CSS pixel}: its
// canvas has width x scale by height x scale pixels, and its screen 160 dpi a CSS pixel (the
// page's density-independent unit).
export const Pixels = (d) => ({ width: d.viewport.width * d.scale, height: d.viewport.height * d.scale });

// The centre of the simulated advert's close control (SimulatedAdNetwork::CloseControl), in
// pixels with y up.
export function CloseControl({ width, height }) {
  const side = Math.max(44, height * 0.1);
  return `@${(width - 0.8 * side).toFixed(1)},${(height - 0.8 * side).toFixed(1)}`;
}

// The desktop's whole-app playthrough (tests/content/WholeApp.txt, made for 1280x720) at the
// device's pixels: its few screen positions moved to the same places of this screen (the
// advert's close control; the middle patient of the carousel as its cell; the magnifier's way
// over the head through the same canvas points), without its screenshots. The close control is
// left as @CLOSE, which RunDesktop (or ScriptFor) puts in.
export function WholeAppScript(device) {
  const { width, height } = Pixels(device);
  const Point = (x, y) => `@${(width / 2 + (x - 640) * height / 720).toFixed(1)},${(height / 2 + (y - 360) * height / 720).toFixed(1)}`;
  let cells = 0;
  return fs.readFileSync(path.join(kRoot, 'tests', 'content', 'WholeApp.txt'), 'utf8')
    .replace(/^screenshot .*$/gm, '')
    .replaceAll('tap @1222,662', 'tap @CLOSE')
    .replace(/tap @640,400/g, () => `tap Canvas/Carousel/Viewport/Content/Cell${cells++ === 0 ? 0 : 2}`)
    .replace(/move @(\d+),(\d+)/g, (_, x, y) => `move ${Point(Number(x), Number(y))}`);
}

// `script` as the program plays it on the device's screen: @CLOSE at the advert's close control.
export const ScriptFor = (device, script) => script.replaceAll('@CLOSE', CloseControl(Pixels(device)));

// The desktop's run of `script` at the device's pixels and density, headless, in `folder` (its
// preferences in folder/prefs.txt, kept from one run to the next), with `extra` flags: its trace
// and input log. A `program` path is taken from the current folder, not from `folder`.
export async function RunDesktop(program, folder, device, script, extra = []) {
  const { width, height } = Pixels(device);
  fs.writeFileSync(path.join(folder, 'run.txt'), ScriptFor(device, script));
  await promisify(execFile)(program.includes(path.sep) ? path.resolve(program) : program, ['--headless', ...kPlayFlags, '--size', `${width}x${height}`, '--dpi', String(160 * device.scale),
                                      '--prefs', 'prefs.txt', '--script', 'run.txt', '--trace', 'trace.jsonl',
                                      '--input-log', 'input.txt', '--seconds', '600', ...extra],
                            { cwd: folder, timeout: 300000 });
  return {
    trace: ParseTrace(fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8')),
    input: ParseInputLog(fs.readFileSync(path.join(folder, 'input.txt'), 'utf8')),
  };
}
