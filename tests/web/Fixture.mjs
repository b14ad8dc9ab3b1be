// What every browser test file shares: the build served and one headless Chromium, started
// before the file's first test and closed after its last. `web.server` and `web.browser` are set
// once the file's `before` hooks have run.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';

import { LaunchBrowser } from '../../scripts/web/driver.mjs';
import { Serve } from '../../scripts/web/serve.mjs';

export function BrowserAndServer(build) {
  const web = { server: null, browser: null };
  before(async () => {
    assert.ok(fs.existsSync(path.join(build, 'clinic.html')), `no browser build in ${build}`);
    web.server = await Serve(build);
    web.browser = await LaunchBrowser();
  });
  after(async () => {
    await web.browser?.close();
    await web.server?.close();
  });
  return web;
}
