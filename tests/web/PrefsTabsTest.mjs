// Two tabs of the browser build share its storage: each unlocks a different Quenby patient by a
// video watched to its end, the second starting before the first unlocks; a reload of either then
// shows both patients unlocked. And a storage that is full fails the write instead of reporting it
// stored. Run by scripts/web/test.sh (ctest: web_browser) beside BrowserTest.mjs.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { Game, ParseTrace } from '../../scripts/web/driver.mjs';
import { BrowserAndServer } from './Fixture.mjs';

const kBuild = process.env.CLINIC_WEB_BUILD || path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'build', 'web');
const kPrefsKey = 'clinic:/userdata/clinic/prefs.txt';
const kCells = 'Canvas/Carousel/Viewport/Content/';

const web = BrowserAndServer(kBuild);

// In the Quenby patient selection: forward `steps` times to a locked patient, its video offer
// taken and watched to the end (5 s to the reward). `wait` first lets the video load.
function UnlockScript(steps, wait) {
  let script = `wait ${wait}\n`;
  for (let i = 0; i < steps; ++i) script += 'tap Canvas/ForwardButton\nwait 0.8\n';
  return script + 'wait 0.6\ntap @640,400\nwait 0.8\ntap Canvas/Popups/WatchVideoPopup/Frame/WatchButton\nwait 6.5\n';
}
const kFiles = {
  '/run/two.txt': UnlockScript(2, 2),
  '/run/three.txt': UnlockScript(3, 2),
  '/run/look.txt': 'wait 0.5\n',
};

// One context: its pages are tabs of one origin with one storage. `Open` loads a tab running
// `script` (a file of kFiles), or loads the tab again.
async function Tabs(initial = {}) {
  const context = await web.browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  await context.addInitScript(({ files, initial }) => {
    window.clinicRun = { args: [], files };
    if (!sessionStorage.getItem('clinic-test-started')) {
      sessionStorage.setItem('clinic-test-started', '1');
      for (const [key, value] of Object.entries(initial)) localStorage.setItem(key, value);
    }
  }, { files: kFiles, initial });
  const Url = (script) => `${web.server.url}/clinic.html?scene=Scenes/Quenby/PatientSelect&game=Quenby&ads=fill` +
      `&seed=3&size=1280x720&trace=/trace.jsonl&script=${script}`;
  return {
    context,
    async Open(script) {
      const page = await context.newPage();
      const console = [];
      page.on('console', (message) => console.push(message.text()));
      await page.goto(Url(script));
      return new Game(context, page, console, Date.now());
    },
    async Reload(game, script) {
      await game.page.goto(Url(script));
      return game;
    },
  };
}

async function Finish(game) {
  const { state, exitStatus, output } = await game.WaitForState(['exited', 'failed'], 90000);
  assert.equal(state, 'exited', output.join('\n'));
  assert.equal(exitStatus, 0, output.join('\n'));
  return ParseTrace(await game.ReadFile('/trace.jsonl'));
}

// The patients the stored file unlocks in Quenby.
function StoredPatients(text) {
  const line = (text || '').split('\n').find((l) => l.startsWith('QuenbyUnlockedCharacterIndexes\t'));
  if (!line) return [];
  const bytes = Buffer.from(line.split('\t')[1], 'base64');
  const patients = [];
  for (let at = 1; at + 4 <= bytes.length; at += 4) patients.push(bytes.readInt32LE(at));
  return patients;
}

// The patients whose lock the selection takes away as it opens.
function ShownUnlocked(trace) {
  return trace.filter((e) => e.ev === 'active' && e.value === false && /Cell\d+\/LockImage$/.test(e.object) && e.frame <= 2)
      .map((e) => Number(e.object.slice(kCells.length).match(/^Cell(\d+)/)[1])).sort();
}

// Waits until the tab's program has played a few frames: it has read the preference file.
async function Started(game) {
  await game.page.waitForFunction(() => (window.clinicPage.readFile('/trace.jsonl') || '').includes('"frame":1,'),
                                  null, { timeout: 60000, polling: 50 });
}

// Only the tab in front gets frames: the order of the two tabs' starts and unlocks is forced by
// bringing one or the other to the front.
test('two tabs each unlock a patient; a reload of either shows both', async () => {
  const tabs = await Tabs();
  try {
    const two = await tabs.Open('/run/two.txt');
    await Started(two);
    const three = await tabs.Open('/run/three.txt');
    await Started(three);
    // Patient 2 is unlocked while the other tab waits with the file it read before.
    await two.page.bringToFront();
    const twoTrace = await Finish(two);
    await three.page.bringToFront();
    const threeTrace = await Finish(three);
    const Stored = (trace) => trace.filter((e) => e.ev === 'prefs' && e.key === 'QuenbyUnlockedCharacterIndexes');
    assert.deepEqual(Stored(twoTrace).map((e) => [e.value, e.ok]), [['AQIAAAA=', true]]);
    // The second tab's write took the first one's unlock along, stored first: 2, then 3.
    assert.deepEqual(Stored(threeTrace).map((e) => [e.value, e.ok]), [['AQIAAAADAAAA', true]]);
    const storage = await three.Storage();
    assert.deepEqual(StoredPatients(storage[kPrefsKey]), [2, 3]);

    for (const game of [two, three]) {
      await tabs.Reload(game, '/run/look.txt');
      const trace = await Finish(game);
      assert.deepEqual(ShownUnlocked(trace), [2, 3]);
      assert.deepEqual(trace.filter((e) => e.ev === 'log' && e.level === 'error'), []);
    }
  } finally {
    await tabs.context.close();
  }
});

test('a full storage fails the write instead of reporting it stored', async () => {
  // Fill the storage to the last few bytes, so that the preference file no longer fits.
  const tabs = await Tabs();
  try {
    const game = await tabs.Open('/run/look.txt');
    await Finish(game);
    await game.page.evaluate(() => {
      let chunk = 'x'.repeat(1 << 20);
      for (let i = 0; chunk.length > 0; ++i) {
        try {
          localStorage.setItem(`filler-${i}`, chunk);
        } catch (e) {
          chunk = chunk.slice(0, chunk.length >> 1);
          --i;
        }
      }
    });
    await tabs.Reload(game, '/run/two.txt');
    const trace = await Finish(game);
    const stored = trace.filter((e) => e.ev === 'prefs');
    assert.equal(stored.length, 1);
    assert.equal(stored[0].ok, false, 'a write the storage refused is reported stored');
    assert.ok(trace.some((e) => e.ev === 'log' && e.level === 'error' && e.text.includes('preferences are not written')));
    assert.equal((await game.Storage())[kPrefsKey], undefined);
  } finally {
    await tabs.context.close();
  }
});
