// The patient screens on the panels hospitals buy for kiosks, in Chromium against the real
// backend (MariaDB with the hospital system's tables, the insurer simulator, the queue server
// simulator, a printer of the private spooler): every action and countdown shown whole without
// scrolling at 1366×768, 1280×800 and 1920×1080 (and a windowed kiosk of 1366×700); a quick
// second tap or a bounce never reaching the screen a tap opened; no staff screen or dialog left
// open; an idle countdown that stays readable through its pulse.
//
// The page's clock is Playwright's, paused from the start of each test, so no idle time-out
// ends a screen while it is measured, however loaded the machine is.
import assert from 'node:assert/strict';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { bpjsSettings, createHospitalDatabase, ok, startInsurerSim } from './checkin_services.mjs';
import { launchKioskBrowser, pauseClock, screenshotPath, startPageServer } from './harness.mjs';
import { startQueueSimulator, startTestPrinter } from './queue_services.mjs';
import { readabilityFaults } from './readability.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const demoRoutes = JSON.parse(readFileSync(join(here, '../../scripts/demo/insurer-fixtures.json'), 'utf8')).routes;
const demoRows = readFileSync(join(here, '../../scripts/demo/demo_data.sql'), 'utf8');
const roadRows = readFileSync(join(here, 'fixtures/checkin_rows.sql'), 'utf8');

const NOT_VERIFIED = ok({ kode: '0', status: 'Peserta belum melakukan verifikasi fingerprint' });
const notVerified = (card) => ({
  method: 'GET',
  pathRegex: `^/vclaim-rest/SEP/FingerPrint/Peserta/${card}/TglPelayanan/`,
  replies: [NOT_VERIFIED],
});

// Kiosk full screen on the two common panels and a large one, and the smaller panel's
// maximised window with a frame.
const PANELS = [
  [1366, 768],
  [1280, 800],
  [1920, 1080],
  [1366, 700],
];
const KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', 'Hapus', '0', 'Batal 1'];
const EMPTY_JKN_ENTRY = '_ _ _ _ _ _ _ _ _ _ _ _ _';

let server;
let browser;
let insurer;
let printer;
let queue;
let database;
let work;
let page;

const backend = (cmd, args = {}) =>
  page.evaluate(({ cmd, args }) => window.webkit.messageHandlers.kps.postMessage({ cmd, args }), { cmd, args });
const started = () => page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
const tile = (id) => page.locator(`[data-tile="${id}"]`);
const button = (name, within = page) => within.getByRole('button', { name, exact: true });
const homeShown = () => page.getByText('Selamat Datang Di Kerovana Pasien Sulvaki').waitFor();

async function openScreen(id, guide) {
  await tile(id).click();
  await page.getByText(guide).waitFor();
}

async function search(text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

async function saveConfig(location = 'kps') {
  const config = await backend('get_app_config');
  config.database = database.settings;
  config.bpjs = bpjsSettings(insurer);
  config.hospital = { ...config.hospital, name: 'RSU KEROVANA E2E', location, auto_print_barcode: true };
  config.printer_name = printer.name;
  config.sep_pdf_dir = join(work, 'sep');
  config.sistem_antrian_url = queue.url;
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
  await backend('save_app_config', { config });
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'kps-e2e-panels-'));
  const driver = join(work, 'driver');
  writeFileSync(driver, '#!/bin/sh\nexit 0\n');
  chmodSync(driver, 0o755);
  writeFileSync(join(work, 'app.exe'), '');
  process.env.KPS_BIOMETRIC_DRIVER = driver;
  database = createHospitalDatabase(`${demoRows}\n${roadRows}`);
  const parties = await Promise.allSettled([
    startPageServer(),
    launchKioskBrowser(),
    startInsurerSim([notVerified('0005555555555'), ...demoRoutes]),
    startTestPrinter('kps-e2e-panels'),
    startQueueSimulator(),
  ]);
  [server, browser, insurer, printer, queue] = parties.map((s) => (s.status === 'fulfilled' ? s.value : undefined));
  const failed = parties.find((s) => s.status === 'rejected');
  if (failed) throw failed.reason;
  await browser.context.clock.install();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await insurer?.stop();
  await printer?.stop();
  await queue?.stop();
  database?.drop();
  rmSync(work, { recursive: true, force: true });
});

// Each test's page goes with it: the clock is the context's.
afterEach(async () => {
  await page?.close();
});

beforeEach(async () => {
  await browser.context.clock.resume();
  page = await browser.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(server.url);
  await started();
  await saveConfig();
  await pauseClock(page);
  await page.reload();
  await started();
});

// Whether an element is shown whole and on top: its four corners (just inside its rounding) and
// the middles of its upper and lower edges are the element itself to the browser's hit test. A
// button cut by the footer, by a scrolling area or by the window's edge fails here even when its
// label is in view.
function wholeOnTop(element) {
  const box = element.getBoundingClientRect();
  const radius = Math.min(parseFloat(getComputedStyle(element).borderTopLeftRadius) || 0, box.width / 2, box.height / 2);
  const inset = radius * 0.35 + 1;
  const points = [
    ['top left corner', box.left + inset, box.top + inset],
    ['top right corner', box.right - inset, box.top + inset],
    ['bottom left corner', box.left + inset, box.bottom - inset],
    ['bottom right corner', box.right - inset, box.bottom - inset],
    ['upper edge', box.left + box.width / 2, box.top + 1],
    ['lower edge', box.left + box.width / 2, box.bottom - 1],
  ];
  const name = (node) => (node ? `${node.tagName.toLowerCase()} "${(node.textContent ?? '').trim().slice(0, 30)}"` : 'nothing');
  for (const [where, x, y] of points) {
    const at = `${where} (${Math.round(x)}, ${Math.round(y)})`;
    if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return `${at} is outside the ${innerWidth}x${innerHeight} window`;
    const hit = document.elementFromPoint(x, y);
    if (hit !== element && !element.contains(hit)) return `${at} shows ${name(hit)}, not ${name(element)}`;
  }
  return null;
}

// At every panel size: each of `parts` ([what, locator]) is shown whole, nothing on the screen
// falls short of the touch and reading rules, and a screenshot is kept. Resolves with the faults.
async function panelFaults(screenName, parts) {
  const faults = [];
  for (const [width, height] of PANELS) {
    await page.setViewportSize({ width, height });
    // Measured as shown at rest, after the opening animations.
    await page.evaluate(() =>
      Promise.all(
        document
          .getAnimations()
          .filter((animation) => animation.effect?.getComputedTiming().iterations !== Infinity)
          .map((animation) => animation.finished.catch(() => {})),
      ),
    );
    for (const [what, locator] of parts) {
      const fault = await locator.evaluate(wholeOnTop);
      if (fault) faults.push(`${screenName} at ${width}x${height}: ${what}: ${fault}`);
    }
    for (const fault of await readabilityFaults(page)) faults.push(`${screenName} at ${width}x${height}: ${fault}`);
    await page.screenshot({ path: screenshotPath(`panel-${screenName}-${width}x${height}.png`) });
  }
  return faults;
}

const keypadParts = (submit, within = page) => [...KEYS, submit].map((name) => [name, button(name, within)]);
const countdown = () => ['countdown', page.getByTestId('idle-countdown')];
const backHome = () => ['KEMBALI KE BERANDA', button('KEMBALI KE BERANDA')];

describe('every patient screen on a kiosk panel', () => {
  it('shows the keypads, the booking cards and the biometric and PIN dialogs whole, without scrolling', async () => {
    const faults = [];
    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    faults.push(...(await panelFaults('self-pay-keypad', [...keypadParts('CARI DATA BOOKING'), countdown(), backHome()])));
    await search('000002');
    await page.getByTestId('umum-booking').waitFor();
    faults.push(...(await panelFaults('self-pay-booking', [['Batal', button('Batal')], ['PROSES CHECK-IN', button('PROSES CHECK-IN')], countdown()])));

    await button('KEMBALI KE BERANDA').click();
    await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
    faults.push(...(await panelFaults('jkn-keypad', [...keypadParts('CARI DATA BOOKING'), countdown(), backHome()])));

    // A participant without today's verification: the card, and the choice it opens by itself.
    await search('E2E005');
    const choice = page.getByRole('dialog', { name: 'VALIDASI BIOMETRIK BPJS' });
    await choice.getByText('EKO PRASETYO').waitFor();
    const option = (name) => choice.locator(`[data-option="${name}"]`);
    faults.push(
      ...(await panelFaults('jkn-biometric-choice', [
        ['FRISTA', option('frista')],
        ['fingerprint', option('fingerprint')],
        ['dispensation', option('dispensasi')],
        ['Tutup / Kembali', button('Tutup / Kembali', choice)],
        ['close', button('Tutup', choice)],
      ])),
    );
    await button('Tutup / Kembali', choice).click();
    await button('Cek Ulang').waitFor();
    faults.push(
      ...(await panelFaults('jkn-booking', [
        ['VALIDASI BIOMETRIK', page.getByRole('button', { name: 'VALIDASI BIOMETRIK' })],
        ['CHECK-IN & SEP', page.getByRole('button', { name: 'CHECK-IN & SEP' })],
        ['Cek Ulang', button('Cek Ulang')],
        countdown(),
      ])),
    );

    // The wait for FRISTA (its countdown holds still on the paused clock).
    await page.getByRole('button', { name: 'VALIDASI BIOMETRIK' }).click();
    await option('frista').click();
    const wait = page.getByRole('dialog', { name: 'Menunggu validasi biometrik' });
    await wait.getByText('MENUNGGU SCAN WAJAH (FRISTA)').waitFor();
    faults.push(
      ...(await panelFaults('jkn-biometric-wait', [
        ['switch to fingerprint', button('Kamera Kendala? Beralih ke Sidik Jari (Fingerprint)', wait)],
        ['cancel', button('Batalkan & Kembali ke Layar KPS', wait)],
        ['wait countdown', wait.getByTestId('biometric-countdown')],
      ])),
    );
    await button('Batalkan & Kembali ke Layar KPS', wait).click();
    await option('dispensasi').click();
    const pin = page.getByRole('dialog', { name: 'Verifikasi Dispensasi BPJS' });
    await pin.getByText('EKO PRASETYO').waitFor();
    faults.push(
      ...(await panelFaults('jkn-officer-pin', [
        ...keypadParts('SETUJUI DISPENSASI', pin),
        ['close', button('Tutup', pin)],
        ['to the admission desk', button('Atau arahkan pasien ke Loket Admisi', pin)],
      ])),
    );
    assert.deepEqual(faults, []);
  });

  it('shows the queue number and the receipt after a reprint whole, with the countdown', async () => {
    const faults = [];
    await openScreen('antrian-admisi', 'ANTREAN MENUNGGU');
    faults.push(
      ...(await panelFaults('queue-take', [
        ['AMBIL ANTREAN', page.getByRole('button', { name: /AMBIL ANTREAN/ })],
        ['Segarkan Data', button('Segarkan Data')],
        ['Kembali ke Menu Utama', button('Kembali ke Menu Utama')],
        countdown(),
      ])),
    );
    await page.getByRole('button', { name: /AMBIL ANTREAN/ }).click();
    await page.getByTestId('nomor-antrian').waitFor();
    await printer.nextJob();
    faults.push(...(await panelFaults('queue-result', [['Selesai', button('Selesai & Kembali ke Menu Utama')], countdown()])));

    await button('Selesai & Kembali ke Menu Utama').click();
    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    await search('000002');
    await button('PROSES CHECK-IN').click();
    await page.getByText('REGISTRASI BERHASIL!').waitFor();
    await printer.nextJob();
    await button('CETAK ULANG').click();
    // The status line stays until the clock moves on.
    const status = page.getByRole('status');
    await status.getByText('Struk berhasil dikirim ke printer!').waitFor();
    await printer.nextJob();
    const receipt = page.getByTestId('receipt');
    faults.push(
      ...(await panelFaults('receipt-reprint', [
        ['CETAK ULANG', button('CETAK ULANG')],
        ['SELESAI', button('SELESAI')],
        ['status line', status],
        countdown(),
      ])),
    );
    // The receipt itself, at every size: nothing of it scrolled away or drawn under the status line.
    for (const [width, height] of PANELS) {
      await page.setViewportSize({ width, height });
      const [box, line] = [await receipt.boundingBox(), await status.boundingBox()];
      if (box.y + box.height > line.y) faults.push(`${width}x${height}: the receipt runs under the status line`);
      const hidden = await receipt.evaluate((node) =>
        [node, ...node.querySelectorAll('*')].some((part) => part.scrollHeight > part.clientHeight + 1 && getComputedStyle(part).overflowY !== 'visible'),
      );
      if (hidden) faults.push(`${width}x${height}: part of the receipt is scrolled away`);
    }
    assert.deepEqual(faults, []);
  });

  it("shows the admission desk's keypad whole with its paste and copy buttons", async () => {
    await saveConfig('admisi');
    await page.reload();
    await started();
    await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
    await page.keyboard.type('0005555555555');
    const copy = page.getByTitle('Salin No. Kartu / Teks Input ke Clipboard');
    await copy.waitFor();
    const faults = await panelFaults('jkn-keypad-admission-desk', [
      ...keypadParts('CARI DATA BOOKING'),
      ['Tempel (Ctrl+V)', button('Tempel (Ctrl+V)')],
      ['Copy', copy],
      countdown(),
    ]);
    assert.deepEqual(faults, []);
  });

  it('shows the home tiles and the SatuSehat portal button whole', async () => {
    const faults = [];
    const tiles = await page.locator('[data-tile]').evaluateAll((nodes) => nodes.map((node) => node.dataset.tile));
    faults.push(...(await panelFaults('home', tiles.map((id) => [id, tile(id)]))));
    await openScreen('satusehat', 'Manfaat SatuSehat Mobile Kemenkes');
    faults.push(...(await panelFaults('satusehat', [['BUKA PORTAL KYC AGENT', button('BUKA PORTAL KYC AGENT')], countdown(), backHome()])));
    assert.deepEqual(faults, []);
  });
});

describe('a quick second tap', () => {
  it('types nothing on the screen a tile opened, 150 ms and 10 px after, nor 500 ms after; a later tap types', async () => {
    // A digit key of the Mobile JKN screen that lies under its home tile.
    await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
    const keys = await Promise.all([...'1234567890'].map(async (digit) => [digit, await button(digit).boundingBox()]));
    await button('KEMBALI KE BERANDA').click();
    await homeShown();
    const jkn = await tile('checkin-mobilejkn').boundingBox();
    const centre = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
    const under = keys.find(([, box]) => {
      const { x, y } = centre(box);
      return x > jkn.x + 10 && x < jkn.x + jkn.width - 10 && y > jkn.y && y < jkn.y + jkn.height;
    });
    assert.ok(under, 'no digit key lies under the Mobile JKN tile');
    const [digit, box] = under;
    const { x, y } = centre(box);

    // The page's clock is paused and gives the events their time stamps: the taps come exactly
    // that far apart, whatever the machine's load. Each is a single click to the browser, as a
    // second tap a little off in time or place is.
    const entry = page.getByTestId('jkn-input');
    await page.mouse.click(x, y);
    await page.getByText('Petunjuk Check-in Mobile JKN').waitFor();
    await page.clock.runFor(150);
    await page.mouse.click(x + 10, y);
    await page.clock.runFor(350);
    await page.mouse.click(x, y);
    // A key typed now is the first character: the taps put nothing before it.
    await page.keyboard.press('A');
    await entry.getByText('A', { exact: true }).waitFor();
    // Once the guard's time has passed, the key under the tile types again.
    await page.clock.runFor(700);
    await page.mouse.click(x, y);
    await entry.getByText(`A${digit}`, { exact: true }).waitFor();
  });
});

describe('no screen left open', () => {
  const versionButton = () => page.getByTitle('Klik 5x untuk masuk ke menu Pengaturan Admin');

  it('takes the settings screen and its dialog home after 3 minutes without a touch, with a countdown over the last 30 s', async () => {
    for (let press = 0; press < 5; press += 1) await versionButton().click();
    await page.getByRole('dialog', { name: 'MASUKKAN PIN ADMIN' }).waitFor();
    await search('5807');
    await page.getByText('PENGATURAN SISTEM KIOSK').waitFor();
    await button('SIMPAN KONFIGURASI').click();
    const saved = page.getByRole('dialog', { name: 'Konfigurasi Disimpan' });
    await saved.waitFor();
    const count = page.getByTestId('idle-countdown');

    await page.clock.runFor(150_000);
    await count.getByText('30s').waitFor();
    await page.screenshot({ path: screenshotPath('settings-idle-countdown.png') });
    // A touch anywhere starts the 3 minutes again.
    await page.mouse.click(20, 400);
    await count.waitFor({ state: 'detached' });
    await page.clock.runFor(179_000);
    await count.getByText('1s').waitFor();
    assert.equal(await saved.count(), 1, 'the settings screen went before its 3 minutes');
    await page.clock.runFor(1000);
    await homeShown();
    await saved.waitFor({ state: 'detached' });
    await page.getByText('PENGATURAN SISTEM KIOSK').waitFor({ state: 'detached' });
  });

  it('closes the release notes opened over a patient screen when the screen goes home', async () => {
    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    await page.getByTitle('Klik untuk melihat catatan rilis & log pembaruan aplikasi').click();
    const notes = page.getByRole('dialog', { name: 'Catatan Rilis & Log Pembaruan' });
    await notes.waitFor();
    await page.clock.runFor(60_000);
    await homeShown();
    await notes.waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('dialog').count(), 0);
  });
});

describe('the idle countdown', () => {
  it('keeps its time at 4.5:1 contrast at every keyframe of its pulse', async () => {
    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    await page.clock.runFor(45_000);
    const count = page.getByTestId('idle-countdown');
    await count.getByText('15s').waitFor();
    // The pulse is stopped at each of its keyframes, and at the points between them, and the
    // colours the browser then computes are composited as drawn: the pill's background over what
    // lies behind it, the text over the pill, each at the opacity of its element and ancestors.
    const measured = await count.evaluate((element) => {
      const parse = (text) => {
        const [r, g, b, a = 1] = /rgba?\(([^)]+)\)/.exec(text)[1].split(/[\s,/]+/).filter(Boolean).map(Number);
        return { r, g, b, a };
      };
      const over = (top, below, alpha = top.a) => ({
        r: top.r * alpha + below.r * (1 - alpha),
        g: top.g * alpha + below.g * (1 - alpha),
        b: top.b * alpha + below.b * (1 - alpha),
        a: 1,
      });
      const luminance = ({ r, g, b }) =>
        [r, g, b]
          .map((value) => value / 255)
          .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
          .reduce((sum, c, index) => sum + c * [0.2126, 0.7152, 0.0722][index], 0);
      const contrast = (one, two) => {
        const [light, dark] = [luminance(one), luminance(two)].sort((x, y) => y - x);
        return (light + 0.05) / (dark + 0.05);
      };
      const chain = [];
      for (let node = element.parentElement; node; node = node.parentElement) chain.unshift(node);
      const pulses = element.getAnimations();
      if (pulses.length === 0) return { error: 'the countdown does not pulse' };
      const [pulse] = pulses;
      pulse.pause();
      const { duration } = pulse.effect.getComputedTiming();
      const offsets = new Set(pulse.effect.getKeyframes().map((frame) => frame.computedOffset));
      for (let step = 0; step <= 8; step += 1) offsets.add(step / 8);
      const frames = [];
      for (const offset of [...offsets].sort()) {
        pulse.currentTime = Math.min(offset, 0.999) * duration;
        let behind = { r: 255, g: 255, b: 255, a: 1 };
        let opacity = 1;
        for (const node of chain) {
          behind = over(parse(getComputedStyle(node).backgroundColor), behind);
          opacity *= Number(getComputedStyle(node).opacity);
        }
        const style = getComputedStyle(element);
        opacity *= Number(style.opacity);
        const pill = over(over(parse(style.backgroundColor), behind), behind, opacity);
        for (const text of element.querySelectorAll('span')) {
          const colour = parse(getComputedStyle(text).color);
          const drawn = over(over(colour, over(parse(style.backgroundColor), behind)), behind, opacity * Number(getComputedStyle(text).opacity));
          frames.push({ offset, text: text.textContent, ratio: contrast(drawn, pill) });
        }
      }
      return { frames };
    });
    assert.equal(measured.error, undefined, measured.error);
    const worst = measured.frames.reduce((low, frame) => (frame.ratio < low.ratio ? frame : low));
    assert.ok(worst.ratio >= 4.5, `"${worst.text}" at ${worst.offset} of the pulse: ${worst.ratio.toFixed(2)}:1`);
    console.log(`idle countdown: lowest contrast through the pulse ${worst.ratio.toFixed(2)}:1`);
  });
});
