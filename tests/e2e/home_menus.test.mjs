// Settings saved through the real configuration commands change what the frame and the home
// page show after a reload.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { launchKioskBrowser, screenshotPath, startPageServer } from './harness.mjs';

let server;
let browser;
let page;

before(async () => {
  server = await startPageServer();
  browser = await launchKioskBrowser();
  page = await browser.newPage();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const calls = () => page.evaluate(() => window.__kpsCalls);

// Loads the page and waits until its start-up (configuration read and placement) is done.
async function openKiosk() {
  await page.goto(server.url);
  await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
  return (await calls()).find((call) => call.cmd === 'get_app_config').ok;
}

// Saves a configuration through the page bridge, as the settings screen does.
async function saveConfig(config) {
  const answer = await page.evaluate(
    (next) => window.webkit.messageHandlers.kps.postMessage({ cmd: 'save_app_config', args: { config: next } }).then(
      (ok) => ({ ok }),
      (error) => ({ error: error.message }),
    ),
    config,
  );
  assert.ok(!('error' in answer), `save_app_config failed: ${answer.error}`);
}

const shownTiles = () => page.locator('[data-tile]').evaluateAll((tiles) => tiles.map((tile) => tile.dataset.tile));

describe('home page and frame per the saved configuration', () => {
  it('shows the tiles the menu settings enable, in their fixed order', async () => {
    const stored = await openKiosk();
    assert.ok(stored?.menus, 'the backend configuration has a menus section');

    const cases = [
      [{ antrian_admisi: false, checkin_umum: false, checkin_mobilejkn: false, satusehat: true }, ['satusehat']],
      [{ antrian_admisi: false, checkin_umum: true, checkin_mobilejkn: true, satusehat: false }, ['checkin-umum', 'checkin-mobilejkn']],
      [{ antrian_admisi: true, checkin_umum: false, checkin_mobilejkn: true, satusehat: true }, ['antrian-admisi', 'checkin-mobilejkn', 'satusehat']],
      [{ antrian_admisi: false, checkin_umum: false, checkin_mobilejkn: false, satusehat: false }, []],
    ];
    for (const [menus, expected] of cases) {
      await saveConfig({ ...stored, menus });
      await openKiosk();
      await page.getByText('Selamat Datang Di Kerovana Pasien Sulvaki').waitFor();
      assert.deepEqual(await shownTiles(), expected, `tiles for ${JSON.stringify(menus)}`);
      if (expected.length === 1) await page.screenshot({ path: screenshotPath('home-one-tile.png') });
    }
  });

  it('names the hospital, applies a windowed placement and offers the warm-up per the settings', async () => {
    const stored = await openKiosk();
    await saveConfig({
      ...stored,
      hospital: { ...stored.hospital, name: 'RSUD Uji Coba', address: 'Jl. Contoh No. 9', location: ' Admisi ' },
      biometric: { ...stored.biometric, methods: 'frista' },
    });
    await openKiosk();
    await page.getByRole('heading', { level: 1, name: 'RSUD Uji Coba' }).waitFor();
    await page.getByText('Jl. Contoh No. 9').waitFor();
    const placement = (await calls()).find((call) => call.cmd === 'set_kiosk_mode_cmd');
    assert.deepEqual(placement.args, { enable: false });

    await page.getByRole('button', { name: 'Auto-Warmup' }).click();
    await page.getByRole('dialog', { name: 'Pemanasan Layanan Biometrik' }).waitFor();
    await page.screenshot({ path: screenshotPath('warmup-pin.png') });

    await saveConfig({ ...stored, biometric: { ...stored.biometric, methods: 'none' } });
    await openKiosk();
    await page.getByText('SISTEM SIAP DIGUNAKAN').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Auto-Warmup' }).count(), 0);
  });
});
