// The SatuSehat screen and the staff PIN over a search screen, in Chromium against the real
// backend: the portal opens through a recording stand-in for xdg-open, and an admin PIN typed
// over the Mobile JKN search never reaches the search.
import assert from 'node:assert/strict';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';

import { launchKioskBrowser, screenshotPath, startPageServer } from './harness.mjs';

let server;
let browser;
let page;
let openerDir;
const openerLog = () => join(openerDir, 'opened');

const calls = () => page.evaluate(() => window.__kpsCalls);
const backend = (cmd, args = {}) =>
  page.evaluate(({ cmd, args }) => window.webkit.messageHandlers.kps.postMessage({ cmd, args }), { cmd, args });

before(async () => {
  // The backend opens the portal with xdg-open; this one records the address and ends.
  openerDir = mkdtempSync(join(tmpdir(), 'kps-e2e-opener-'));
  writeFileSync(join(openerDir, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> "${openerDir}/opened"\n`);
  chmodSync(join(openerDir, 'xdg-open'), 0o755);
  process.env.PATH = `${openerDir}:${process.env.PATH}`;
  server = await startPageServer();
  browser = await launchKioskBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  rmSync(openerDir, { recursive: true, force: true });
});

beforeEach(async () => {
  page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
});

describe('SatuSehat screen', () => {
  it('opens the hospital KYC portal from its tile, once per press', async () => {
    const config = await backend('get_app_config');
    config.satusehat = { host_hybrid_web: '127.0.0.1', port_web: '8088', hybrid_web: 'webapps', default_agent_nik: '3374' };
    await backend('save_app_config', { config });
    rmSync(openerLog(), { force: true });

    await page.locator('[data-tile="satusehat"]').click();
    await page.getByText('AKTIVASI SATUSEHAT MOBILE').waitFor();
    await page.getByText('Manfaat SatuSehat Mobile Kemenkes').waitFor();
    await page.screenshot({ path: screenshotPath('satusehat.png') });
    for (let press = 1; press <= 2; press += 1) {
      await page.getByRole('button', { name: /BUKA PORTAL KYC AGENT/ }).click();
      await page.getByText('Portal SatuSehat Dibuka').waitFor();
      await page.getByRole('button', { name: 'MENGERTI' }).click();
      const opened = readFileSync(openerLog(), 'utf8').trim().split('\n');
      assert.equal(opened.length, press);
      assert.match(opened.at(-1), /^http:\/\/127\.0\.0\.1:8088\/webapps\//);
    }
    const launches = (await calls()).filter((call) => call.cmd === 'launch_satusehat');
    assert.deepEqual(launches.map((call) => call.args), [{}, {}]);
  });

  it('shows its own sentence when the browser cannot be opened', async () => {
    writeFileSync(join(openerDir, 'xdg-open'), '#!/bin/sh\nexit 3\n');
    try {
      await page.locator('[data-tile="satusehat"]').click();
      await page.getByRole('button', { name: /BUKA PORTAL KYC AGENT/ }).click();
      await page.getByText('Gagal Membuka Portal').waitFor();
      await page.getByText('Tidak dapat membuka portal SatuSehat web server.').waitFor();
      const [launch] = (await calls()).filter((call) => call.cmd === 'launch_satusehat');
      assert.match(launch.error, /^Gagal membuka browser: /);
    } finally {
      writeFileSync(join(openerDir, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> "${openerDir}/opened"\n`);
    }
  });
});

describe('admin PIN over a search screen', () => {
  it('keeps the PIN out of the Mobile JKN search beneath it', async () => {
    await page.locator('[data-tile="checkin-mobilejkn"]').click();
    await page.getByText('Petunjuk Check-in Mobile JKN').waitFor();
    // The five presses are made inside the page at once: five clicks from the test can take
    // longer than the gesture's 3 s on a loaded machine.
    await page.evaluate(() => {
      const version = document.querySelector('[title="Klik 5x untuk masuk ke menu Pengaturan Admin"]');
      for (let press = 0; press < 5; press += 1) version.click();
    });
    await page.getByText('MASUKKAN PIN ADMIN').waitFor();
    await page.keyboard.type('1357');
    await page.keyboard.press('Enter');
    await page.getByText('PIN salah! Silakan coba lagi.').waitFor();
    await page.screenshot({ path: screenshotPath('admin-pin-over-search.png') });
    assert.equal(await page.getByTestId('jkn-input').textContent(), '_ _ _ _ _ _ _ _ _ _ _ _ _');
    assert.equal((await calls()).some((call) => call.cmd === 'search_booking_mobilejkn'), false);
    assert.equal(await page.getByText('1357').count(), 0);

    // Closed again, the search keypad takes the keys once more.
    await page.getByRole('button', { name: 'Tutup' }).click();
    await page.keyboard.type('0001234567890');
    assert.equal(await page.getByTestId('jkn-input').textContent(), '0001234567890');
  });
});
