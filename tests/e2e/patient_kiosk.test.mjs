// What a touch kiosk in a hospital lobby needs, in Chromium against the real backend (MariaDB with
// the hospital system's tables, the insurer simulator, a printer of the private spooler, a local
// update server): one lockout for every staff PIN dialog, no patient left on screen, update
// offers never over a patient, a receipt that fits the panel, no key or tap lost or misplaced,
// and controls and texts a patient can touch and read.
//
// The page's clock is Playwright's: paused from the start of each test and moved on by the test,
// so that the idle time-outs, the 3 s of the admin gesture and the update check happen exactly
// when the test says, however loaded the machine is.
import assert from 'node:assert/strict';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { bpjsSettings, createHospitalDatabase, ok, startInsurerSim } from './checkin_services.mjs';
import { launchKioskBrowser, pauseClock, screenshotPath, startPageServer, textShown } from './harness.mjs';
import { startTestPrinter } from './queue_services.mjs';
import { readabilityFaults } from './readability.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const demoRoutes = JSON.parse(readFileSync(join(here, '../../scripts/demo/insurer-fixtures.json'), 'utf8')).routes;
const demoRows = readFileSync(join(here, '../../scripts/demo/demo_data.sql'), 'utf8');
const roadRows = readFileSync(join(here, 'fixtures/checkin_rows.sql'), 'utf8');
// A second self-pay booking of today (CICI), shown but never checked in.
const cardRows = `INSERT INTO booking_registrasi (tanggal_booking, jam_booking, no_rkm_medis, tanggal_periksa,
  kd_dokter, kd_poli, no_reg, kd_pj, status) VALUES (CURDATE(), '07:00:00', '000003', CURDATE(), 'D002', 'ANA', '002', 'UMU', 'Belum');`;

const NOT_VERIFIED = ok({ kode: '0', status: 'Peserta belum melakukan verifikasi fingerprint' });
const VERIFIED = ok({ kode: '1', status: 'Peserta sudah melakukan verifikasi fingerprint' });
const fingerprintRoute = (card, reply) => ({
  method: 'GET',
  pathRegex: `^/vclaim-rest/SEP/FingerPrint/Peserta/${card}/TglPelayanan/`,
  replies: [reply],
});

const IDLE_MS = 60_000;
const EMPTY_JKN_ENTRY = '_ _ _ _ _ _ _ _ _ _ _ _ _';

let server;
let browser;
let insurer;
let printer;
let database;
let updates;
let work;
let page;

const calls = () => page.evaluate(() => window.__kpsCalls);
const backend = (cmd, args = {}) =>
  page.evaluate(({ cmd, args }) => window.webkit.messageHandlers.kps.postMessage({ cmd, args }), { cmd, args });
const started = () => page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
const tile = (id) => page.locator(`[data-tile="${id}"]`);
const homeShown = () => page.getByText('Selamat Datang Di Kerovana Pasien Sulvaki').waitFor();
const versionButton = () => page.getByTitle('Klik 5x untuk masuk ke menu Pengaturan Admin');

async function openScreen(id, guide) {
  await tile(id).click();
  await page.getByText(guide).waitFor();
}

async function search(text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// Nothing of the patient is left anywhere in the page, dialogs included.
async function assertNothingOf(...texts) {
  const shown = await page.evaluate(() => document.body.innerText);
  for (const text of texts) assert.ok(!shown.includes(text), `"${text}" still on screen`);
  assert.equal(await page.getByRole('dialog').count(), 0, 'a dialog is still open');
}

async function saveConfig(change) {
  const config = await backend('get_app_config');
  config.database = database.settings;
  config.bpjs = bpjsSettings(insurer);
  config.hospital = { ...config.hospital, name: 'RSU KEROVANA E2E', location: 'kps', auto_print_barcode: true };
  config.printer_name = printer.name;
  config.sep_pdf_dir = join(work, 'sep');
  config.sistem_antrian_url = 'http://127.0.0.1:9/';
  config.biometric = {
    ...config.biometric,
    methods: 'both',
    url_aplikasi_frista: join(work, 'app.exe'),
    url_aplikasi_fingerprint: join(work, 'app.exe'),
    user_finger: 'petugas',
    password_finger: 'rahasia',
    auto_warmup: false,
  };
  config.updater = { enabled: false, server_url: '', auto_check: false, force_update: false };
  change?.(config);
  await backend('save_app_config', { config });
}

// A manifest of a newer release on a local update server (its installer is never fetched).
function startUpdateServer() {
  const http = createServer((req, res) => {
    if (req.url !== '/latest.json') {
      res.writeHead(404).end();
      return;
    }
    const manifest = {
      version: '9.9.9',
      notes: 'Rilis uji',
      pub_date: '2026-12-14T00:00:00Z',
      platforms: { 'linux-x86_64': { url: 'http://127.0.0.1:9/setup.sh' } },
    };
    res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(manifest));
  });
  return new Promise((resolve) => {
    http.listen(0, '127.0.0.1', () => resolve({ http, url: `http://127.0.0.1:${http.address().port}` }));
  });
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'kps-e2e-patient-'));
  const driver = join(work, 'driver');
  writeFileSync(driver, '#!/bin/sh\nexit 0\n');
  chmodSync(driver, 0o755);
  writeFileSync(join(work, 'app.exe'), '');
  process.env.KPS_BIOMETRIC_DRIVER = driver;
  database = createHospitalDatabase(`${demoRows}\n${roadRows}\n${cardRows}`);
  const parties = await Promise.allSettled([
    startPageServer(),
    launchKioskBrowser(),
    startInsurerSim(demoRoutes),
    startTestPrinter('kps-e2e-patient'),
    startUpdateServer(),
  ]);
  [server, browser, insurer, printer, updates] = parties.map((s) => (s.status === 'fulfilled' ? s.value : undefined));
  const failed = parties.find((s) => s.status === 'rejected');
  if (failed) throw failed.reason;
  await browser.context.clock.install();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await insurer?.stop();
  await printer?.stop();
  updates?.http.close();
  database?.drop();
  rmSync(work, { recursive: true, force: true });
});

// Each test's page goes with it: the clock is the context's, and a page left open would keep
// its own time.
afterEach(async () => {
  await page?.close();
});

beforeEach(async () => {
  await browser.context.clock.resume();
  page = await browser.newPage();
  await page.goto(server.url);
  await started();
  await saveConfig();
  await insurer.setRoutes(demoRoutes);
  // From here on the page's time moves only when the test moves it.
  await pauseClock(page);
  await page.reload();
  await started();
});

describe('one lockout for the staff PINs', () => {
  it('locks every PIN dialog after five wrong entries spread over them, also after a reload', async () => {
    await saveConfig((config) => {
      config.updater = { enabled: true, server_url: `${updates.url}/latest.json`, auto_check: true, force_update: true };
    });
    await page.reload();
    await started();
    const lockText = /^Terlalu banyak PIN salah\. Coba lagi dalam (\d+) detik\.$/;
    const wrong = async (pin) => {
      await page.keyboard.type(pin);
      await page.keyboard.press('Enter');
    };

    // Two wrong entries in the admin dialog.
    for (let press = 0; press < 5; press += 1) await versionButton().click();
    const admin = page.getByRole('dialog', { name: 'MASUKKAN PIN ADMIN' });
    for (const pin of ['1111', '2222']) {
      await wrong(pin);
      await admin.getByText('PIN salah! Silakan coba lagi.').waitFor();
    }
    await admin.getByRole('button', { name: 'Tutup' }).click();

    // Two in the warm-up's officer dialog.
    await page.getByRole('button', { name: 'Auto-Warmup' }).click();
    const warmup = page.getByRole('dialog', { name: 'Pemanasan Layanan Biometrik' });
    for (const pin of ['3333', '4444']) {
      await wrong(pin);
      await warmup.getByText('PIN Petugas Salah! Silakan coba lagi.').waitFor();
    }
    await warmup.getByRole('button', { name: 'Tutup' }).click();

    // The fifth in the forced update's emergency bypass locks them all.
    await page.clock.runFor(3000);
    const gate = page.getByRole('dialog', { name: 'Layanan Kiosk Dikunci Sementara' });
    await gate.getByRole('button', { name: 'Akses Darurat Petugas IT RS' }).click();
    const bypass = page.getByRole('dialog', { name: 'Bypass Kiosk Darurat' });
    await bypass.getByPlaceholder('PIN Admin').fill('5555');
    await bypass.getByPlaceholder('PIN Admin').press('Enter');
    await bypass.getByText(lockText).waitFor();
    assert.equal(await bypass.getByPlaceholder('PIN Admin').isDisabled(), true);
    assert.equal(await bypass.getByRole('button', { name: 'Buka Kunci' }).isDisabled(), true);

    // After a reload the lock still holds in every dialog, for the master code too.
    await saveConfig();
    await page.reload();
    await started();
    for (let press = 0; press < 5; press += 1) await versionButton().click();
    await admin.getByText(lockText).waitFor();
    await wrong('7395');
    assert.equal(await admin.count(), 1, 'the locked admin dialog took the master code');
    const [, left] = lockText.exec(await admin.getByTestId('pin-lockout').textContent());
    assert.ok(Number(left) > 0 && Number(left) <= 30, `lock of ${left} s`);
    await admin.getByRole('button', { name: 'Tutup' }).click();
    await page.getByRole('button', { name: 'Auto-Warmup' }).click();
    await warmup.getByText(lockText).waitFor();
    await wrong('7395');
    await warmup.getByRole('button', { name: 'Tutup' }).click();
    assert.equal((await calls()).some((call) => call.cmd === 'warmup_biometrics_cmd'), false);

    // Once the 30 s have passed, the right code is taken again.
    await page.clock.runFor(30_000);
    for (let press = 0; press < 5; press += 1) await versionButton().click();
    await wrong('7395');
    await admin.waitFor({ state: 'detached' });
    await page.getByText('PENGATURAN SISTEM KIOSK').waitFor();
  });
});

describe('nothing of a patient stays on screen', () => {
  const NAME = 'EKO PRASETYO';

  it('returns home from the Mobile JKN screen with an alert, the biometric choice or a PIN dialog open', async () => {
    await insurer.setRoutes([fingerprintRoute('0005555555555', NOT_VERIFIED), ...demoRoutes]);
    const openWith = {
      'an alert': async () => {
        await search('9999999999999');
        await page.getByRole('dialog', { name: 'Data Pasien / Booking Tidak Ditemukan' }).waitFor();
      },
      'the biometric choice it opens by itself': async () => {
        await search('E2E005');
        await page.getByRole('dialog', { name: 'VALIDASI BIOMETRIK BPJS' }).getByText(NAME).waitFor();
      },
      "the officer's PIN dialog": async () => {
        await search('E2E005');
        await page.getByText('PENGAJUAN FP BPJS').click();
        await page.getByRole('dialog', { name: 'Verifikasi Dispensasi BPJS' }).getByText(NAME).waitFor();
      },
      'the admin PIN dialog over the booking card': async () => {
        await search('E2E005');
        await page.getByRole('button', { name: 'Tutup / Kembali' }).click();
        for (let press = 0; press < 5; press += 1) await versionButton().click();
        await page.getByRole('dialog', { name: 'MASUKKAN PIN ADMIN' }).waitFor();
        await page.keyboard.type('12');
      },
    };
    for (const [what, open] of Object.entries(openWith)) {
      await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
      await open();
      await page.clock.runFor(IDLE_MS - 1000);
      assert.equal(await page.getByText('Petunjuk Check-in Mobile JKN').or(page.getByTestId('booking-card')).count(), 1, `${what}: left before 60 s`);
      await page.clock.runFor(1000);
      await homeShown().catch(() => assert.fail(`${what}: not back home after 60 s`));
      await assertNothingOf(NAME, '9999999999999', '0005555555555');
    }
    // Home again, the screen starts empty.
    await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
    assert.equal(await page.getByTestId('jkn-input').textContent(), EMPTY_JKN_ENTRY);
  });

  it('returns home from the self-pay screen, the admission queue and the receipt with its countdown shown', async () => {
    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    await search('000002');
    await page.getByTestId('umum-booking').getByText('BUDI SANTOSO').waitFor();
    await page.clock.runFor(IDLE_MS);
    await homeShown();
    await assertNothingOf('BUDI SANTOSO');

    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    await search('123456');
    await page.getByRole('dialog', { name: 'Data Tidak Ditemukan' }).waitFor();
    await page.clock.runFor(IDLE_MS);
    await homeShown();
    await assertNothingOf('123456');

    await openScreen('antrian-admisi', 'ANTREAN MENUNGGU');
    await page.getByRole('button', { name: /AMBIL ANTREAN/ }).click();
    await page.getByRole('dialog', { name: 'Server Antrean Offline' }).waitFor();
    await page.clock.runFor(IDLE_MS);
    await homeShown();
    await assertNothingOf();

    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    await search('000002');
    await page.getByRole('button', { name: 'PROSES CHECK-IN' }).click();
    await page.getByText('REGISTRASI BERHASIL!').waitFor();
    await printer.nextJob();
    const countdown = page.getByTestId('idle-countdown');
    assert.equal(await countdown.textContent(), 'Sisa Waktu:60s');
    await page.clock.runFor(IDLE_MS - 15_000);
    await textShown(countdown, 'Sisa Waktu:15s');
    await page.clock.runFor(15_000);
    await homeShown();
    await assertNothingOf('BUDI SANTOSO', 'REGISTRASI BERHASIL!');
  });
});

describe('update offers', () => {
  it('offers an update found during a check-in only back on the idle home page', async () => {
    await saveConfig((config) => {
      config.updater = { enabled: true, server_url: `${updates.url}/latest.json`, auto_check: true, force_update: false };
    });
    await page.reload();
    await started();
    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    await search('000003');
    await page.getByTestId('umum-booking').waitFor();
    await page.clock.runFor(3000);
    await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'test_updater_endpoint' && call.ok));
    // The header's badge shows the release, and neither the check nor the badge offers it here.
    const badge = page.getByTitle('Klik untuk memasang update versi terbaru');
    await badge.waitFor();
    await badge.click();
    assert.equal(await page.getByText('PERBARUI APLIKASI SEKARANG').count(), 0);
    assert.equal(await page.getByRole('dialog').count(), 0);

    await page.getByRole('button', { name: 'KEMBALI KE BERANDA' }).click();
    const offer = page.getByRole('dialog', { name: 'Pembaruan Kiosk Tersedia!' });
    await offer.getByRole('button', { name: 'PERBARUI APLIKASI SEKARANG' }).waitFor();
    await offer.getByRole('button', { name: 'Nanti Saja' }).click();
    assert.equal((await calls()).some((call) => call.cmd === 'download_and_install_direct_update'), false);
  });
});

describe('the receipt on a kiosk panel', () => {
  it('shows the whole SEP receipt and both buttons without scrolling at 1920x1080 and 1366x768', async () => {
    await insurer.setRoutes([fingerprintRoute('0004444444444', VERIFIED), ...demoRoutes]);
    await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
    await search('DEMO001');
    await page.getByText('Sidik Jari Valid (BPJS)').waitFor();
    await page.getByRole('button', { name: /CHECK-IN & SEP/ }).click();
    await page.getByText('PEMBUATAN SEP BERHASIL!').waitFor();
    await page.getByText('No. SEP BPJS').waitFor();

    // Kiosk full screen on both panels, and the smaller panel's maximised window with a frame.
    for (const [width, height, name] of [
      [1920, 1080, 'receipt-1920x1080.png'],
      [1366, 768, 'receipt-1366x768.png'],
      [1366, 700, 'receipt-1366x700-windowed.png'],
    ]) {
      await page.setViewportSize({ width, height });
      const main = await page.getByTestId('main-area').boundingBox();
      for (const [what, locator] of [
        ['receipt', page.getByTestId('receipt')],
        ['CETAK ULANG', page.getByRole('button', { name: 'CETAK ULANG' })],
        ['SELESAI', page.getByRole('button', { name: 'SELESAI' })],
      ]) {
        const box = await locator.boundingBox();
        assert.ok(box.y >= main.y && box.y + box.height <= main.y + main.height + 0.5, `${width}x${height}: ${what} at ${box.y}..${box.y + box.height}, main area ${main.y}..${main.y + main.height}`);
        assert.ok(box.x >= 0 && box.x + box.width <= width, `${width}x${height}: ${what} off the side`);
      }
      const clipped = await page.getByTestId('receipt').evaluate((receipt) =>
        [receipt, ...receipt.querySelectorAll('*')].some((node) => node.scrollHeight > node.clientHeight + 1 && getComputedStyle(node).overflowY !== 'visible'),
      );
      assert.equal(clipped, false, `${width}x${height}: part of the receipt is scrolled away`);
      assert.deepEqual(await readabilityFaults(page), [], `${width}x${height}`);
      await page.screenshot({ path: screenshotPath(name) });
    }
  });
});

describe('keys', () => {
  it('hands keys typed right after a tile tap to the screen, even while scripts load slowly', async () => {
    await insurer.setRoutes([fingerprintRoute('0005555555555', NOT_VERIFIED), ...demoRoutes]);
    // A loaded machine: every script the page asks for from now on is held until the keys are typed.
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await page.route(/\/assets\/.*\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    await tile('checkin-mobilejkn').click();
    await page.keyboard.type('0005555555555');
    await page.keyboard.press('Enter');
    release();
    await page.getByTestId('booking-card').getByText('EKO PRASETYO').waitFor();
    const searches = (await calls()).filter((call) => call.cmd === 'search_booking_mobilejkn');
    assert.deepEqual(searches.map((call) => call.args), [{ identifier: '0005555555555' }]);
  });
});

describe('readable and touchable', () => {
  it('keeps every control at 48x48 px and every text at 14 px with 4.5:1 contrast on the patient screens', async () => {
    await insurer.setRoutes([fingerprintRoute('0005555555555', NOT_VERIFIED), ...demoRoutes]);
    const screens = {
      home: async () => {},
      'admission queue': () => openScreen('antrian-admisi', 'ANTREAN MENUNGGU'),
      'self-pay search': () => openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum'),
      'self-pay booking': async () => {
        await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
        await search('000003');
        await page.getByTestId('umum-booking').waitFor();
      },
      'self-pay alert': async () => {
        await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
        await search('123456');
        await page.getByRole('dialog', { name: 'Data Tidak Ditemukan' }).waitFor();
      },
      'Mobile JKN search': () => openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN'),
      'Mobile JKN biometric choice': async () => {
        await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
        await search('E2E005');
        await page.getByRole('dialog', { name: 'VALIDASI BIOMETRIK BPJS' }).waitFor();
      },
      'Mobile JKN booking card': async () => {
        await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
        await search('E2E005');
        await page.getByRole('button', { name: 'Tutup / Kembali' }).click();
        await page.getByRole('button', { name: 'Cek Ulang' }).waitFor();
      },
      'Mobile JKN officer PIN': async () => {
        await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
        await search('E2E005');
        await page.getByText('PENGAJUAN FP BPJS').click();
        await page.getByRole('dialog', { name: 'Verifikasi Dispensasi BPJS' }).waitFor();
      },
      SatuSehat: () => openScreen('satusehat', 'Manfaat SatuSehat Mobile Kemenkes'),
    };
    const faults = [];
    for (const [name, reach] of Object.entries(screens)) {
      await page.goto(server.url);
      await started();
      await reach();
      for (const fault of await readabilityFaults(page)) faults.push(`${name}: ${fault}`);
      await page.screenshot({ path: screenshotPath(`readable-${name.replaceAll(' ', '-')}.png`) });
    }
    assert.deepEqual(faults, []);
  });
});
