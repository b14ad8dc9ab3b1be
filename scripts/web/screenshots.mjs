// Pictures of the browser build as a phone shows it (844x390 CSS pixels at three device pixels
// a CSS pixel, touch), taken of the page in headless Chromium: the game select, a patient
// selection, both treatment stages and the picture asking to turn the phone held upright. The
// app is played from its intro by a script given through the page, as a child goes through it
// (the start advert closing by itself, the banner from the game select on), and each picture is
// taken a while after the trace shows its scene.
//   node scripts/web/screenshots.mjs [FOLDER]   (default docs/screenshots; needs build/web)

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { LaunchBrowser, OpenGame, ParseTrace } from './driver.mjs';
import { Serve } from './serve.mjs';

const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const kBuild = process.env.CLINIC_WEB_BUILD || path.join(kRoot, 'build', 'web');
const kOut = path.resolve(process.argv[2] || path.join(kRoot, 'docs', 'screenshots'));
const kPhone = { width: 844, height: 390 };

// Each flow: its script, then the pictures, each once the trace has `after` (an event matcher)
// and `wait` more seconds have passed.
const kFlows = [
  {
    script: [
      'wait 11', 'tap Canvas/QuenbyButton', 'wait 1.5', 'tap Canvas/PlayButton', 'wait 3.5',
      'tap Canvas/Carousel/Viewport/Content/Cell0/Patient', 'wait 6', 'tap Canvas/CharacterZoomButton',
      'wait 8', 'quit',
    ],
    shots: [
      { file: 'web_phone_game_select.png', after: (e) => e.ev === 'scene' && e.path === 'Scenes/Common/MainMenu', wait: 1 },
      { file: 'web_phone_quenby_patient_select.png', after: (e) => e.ev === 'scene' && e.path === 'Scenes/Quenby/PatientSelect', wait: 2.5 },
      { file: 'web_phone_quenby_stage.png', after: (e) => e.ev === 'anim' && e.state === 'ShowItems', wait: 3 },
    ],
  },
  {
    script: [
      'wait 11', 'tap Canvas/TavrelButton', 'wait 4.5', 'tap Canvas/PlayButton', 'wait 3.5',
      'tap Canvas/Carousel/Viewport/Content/Patient0', 'wait 10', 'quit',
    ],
    shots: [
      { file: 'web_phone_tavrel_stage.png', after: (e) => e.ev === 'scene' && e.path === 'Scenes/Tavrel/MainStage', wait: 5 },
    ],
  },
];

async function WaitForEvent(game, matches) {
  for (;;) {
    const trace = ParseTrace(await game.ReadFile('/trace.jsonl'));
    if (trace.some(matches)) return;
    const { state, output } = await game.State();
    if (state !== 'running') throw new Error(`the program ${state}:\n${output.join('\n')}`);
    await game.page.waitForTimeout(50);
  }
}

const server = await Serve(kBuild);
const browser = await LaunchBrowser();
try {
  fs.mkdirSync(kOut, { recursive: true });
  for (const flow of kFlows) {
    const game = await OpenGame(browser, server.url, {
      phone: true, scale: 3, viewport: kPhone,
      args: ['--seed', '7', '--trace', '/trace.jsonl', '--script', '/flow.txt'],
      files: { '/flow.txt': flow.script.join('\n') + '\n' },
    });
    await game.WaitForState(['running']);
    for (const shot of flow.shots) {
      await WaitForEvent(game, shot.after);
      await game.page.waitForTimeout(shot.wait * 1000);
      fs.writeFileSync(path.join(kOut, shot.file), await game.Screenshot());
      console.log(path.join(kOut, shot.file));
    }
    await game.Close();
  }
  // Held upright: the page's own picture over the game.
  const game = await OpenGame(browser, server.url, {
    phone: true, scale: 3, viewport: { width: kPhone.height, height: kPhone.width }, args: ['--seed', '7'],
  });
  await game.WaitForState(['running']);
  await game.page.waitForTimeout(1000);
  fs.writeFileSync(path.join(kOut, 'web_phone_turn.png'), await game.Screenshot());
  console.log(path.join(kOut, 'web_phone_turn.png'));
  await game.Close();
} finally {
  await browser.close();
  await server.close();
}
