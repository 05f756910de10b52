// The self-pay and Mobile JKN check-in screens in Chromium against the real backend: MariaDB
// with the hospital system's tables, the insurer simulator, a printer of the private spooler,
// and a stand-in for the biometric driver that only records that it was started.
import assert from 'node:assert/strict';
import { chmodSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { bpjsSettings, createHospitalDatabase, ok, startInsurerSim } from './checkin_services.mjs';
import { WAIT_BOUND_MS, launchKioskBrowser, screenshotPath, startPageServer } from './harness.mjs';
import { startTestPrinter } from './queue_services.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const demoRoutes = JSON.parse(readFileSync(join(here, '../../scripts/demo/insurer-fixtures.json'), 'utf8')).routes;
const demoRows = readFileSync(join(here, '../../scripts/demo/demo_data.sql'), 'utf8');
const roadRows = readFileSync(join(here, 'fixtures/checkin_rows.sql'), 'utf8');

const NOT_VERIFIED = ok({ kode: '0', status: 'Peserta belum melakukan verifikasi fingerprint' });
const VERIFIED = ok({ kode: '1', status: 'Peserta sudah melakukan verifikasi fingerprint' });
const fingerprintRoute = (card, replies) => ({
  method: 'GET',
  pathRegex: `^/vclaim-rest/SEP/FingerPrint/Peserta/${card}/TglPelayanan/`,
  replies,
});

let server;
let browser;
let insurer;
let printer;
let database;
let work;
let page;

const calls = () => page.evaluate(() => window.__kpsCalls);
const backend = (cmd, args = {}) =>
  page.evaluate(({ cmd, args }) => window.webkit.messageHandlers.kps.postMessage({ cmd, args }), { cmd, args });
const files = (dir) =>
  readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name));

// Opens a screen from its home tile; keys typed before its code has loaded would be lost.
async function openScreen(tile, guide) {
  await page.locator(`[data-tile="${tile}"]`).click();
  await page.getByText(guide).waitFor();
}

async function search(text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'kps-e2e-checkin-'));
  // The biometric applications are started by kps-biometric-driver; this one records its
  // application and card number and ends at once, as a finished drive does.
  const driver = join(work, 'driver');
  // The card number comes on its standard input as "card <byte count>", then the number.
  writeFileSync(driver, `#!/bin/sh\necho "$1 $(sed -n '/^card [0-9]*$/{n;p;q;}')" >> "${work}/driven"\n`);
  chmodSync(driver, 0o755);
  writeFileSync(join(work, 'app.exe'), '');
  process.env.KPS_BIOMETRIC_DRIVER = driver;
  database = createHospitalDatabase(`${demoRows}\n${roadRows}`);
  const started = await Promise.allSettled([
    startPageServer(),
    launchKioskBrowser(),
    startInsurerSim(demoRoutes),
    startTestPrinter('kps-e2e-checkin'),
  ]);
  [server, browser, insurer, printer] = started.map((s) => (s.status === 'fulfilled' ? s.value : undefined));
  const failed = started.find((s) => s.status === 'rejected');
  if (failed) throw failed.reason;
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await insurer?.stop();
  await printer?.stop();
  database?.drop();
  rmSync(work, { recursive: true, force: true });
});

beforeEach(async () => {
  page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
  const config = await backend('get_app_config');
  config.database = database.settings;
  config.bpjs = bpjsSettings(insurer);
  config.hospital = { ...config.hospital, name: 'RSU KEROVANA E2E', location: 'kps', auto_print_barcode: true };
  config.printer_name = printer.name;
  config.sep_pdf_dir = join(work, 'sep');
  config.excluded_poli = ['ANA'];
  config.biometric = {
    ...config.biometric,
    methods: 'both',
    url_aplikasi_frista: join(work, 'app.exe'),
    url_aplikasi_fingerprint: join(work, 'app.exe'),
    user_finger: 'petugas',
    password_finger: 'rahasia',
    auto_warmup: false,
  };
  await backend('save_app_config', { config });
  await page.reload();
  await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
});

describe('self-pay check-in', () => {
  it('registers the booking of today and shows and prints the receipt', async () => {
    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    await search('000002');
    await page.getByText('BOOKING DITEMUKAN').waitFor();
    await page.getByText('BUDI SANTOSO').waitFor();
    await page.screenshot({ path: screenshotPath('umum-booking.png') });
    await page.getByRole('button', { name: 'PROSES CHECK-IN' }).click();
    await page.getByText('REGISTRASI BERHASIL!').waitFor();
    await page.getByText('BUKTI REGISTRASI RAWAT JALAN').waitFor();
    await page.screenshot({ path: screenshotPath('umum-receipt.png') });

    const checkins = (await calls()).filter((call) => call.cmd === 'process_checkin_umum');
    assert.equal(checkins.length, 1);
    assert.deepEqual(checkins[0].args, { noRkmMedis: '000002', kdDokter: 'D002', kdPoli: 'ANA' });
    const [[status]] = database.rows("SELECT status FROM booking_registrasi WHERE no_rkm_medis = '000002'");
    assert.notEqual(status, 'Belum');
    assert.ok(database.rows(`SELECT no_rawat FROM reg_periksa WHERE no_rawat = '${checkins[0].ok.no_rawat}'`).length);
    const job = (await printer.nextJob()).toString('latin1');
    assert.ok(job.includes('BUDI SANTOSO'), job.slice(0, 200));

    // The booking is done: a second search finds nothing.
    await page.getByRole('button', { name: 'SELESAI' }).click();
    await openScreen('checkin-umum', 'Petunjuk Check-in Pasien Umum');
    await search('000002');
    await page.getByText('Data Tidak Ditemukan').waitFor();
  });
});

describe('Mobile JKN check-in', () => {
  it('waits for the biometric verification, then issues the SEP, writes its PDF and shows the receipt', async () => {
    // The first answer is the background check; the wait sees the verification on its 4th poll.
    await insurer.setRoutes([
      fingerprintRoute('0004444444444', [NOT_VERIFIED, NOT_VERIFIED, NOT_VERIFIED, NOT_VERIFIED, VERIFIED]),
      ...demoRoutes,
    ]);
    await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
    await search('DEMO001');
    await page.getByText('VALIDASI BIOMETRIK BPJS').waitFor();
    await page.getByText('TERKUNCI (COBA FRISTA DULU)').waitFor();
    await page.screenshot({ path: screenshotPath('jkn-biometric-choice.png') });
    // The verification's notice stays for 1.5 s only: the page itself notes that it showed, so
    // that a slow step here (a screenshot on a loaded machine) cannot miss it.
    await page.evaluate(() => {
      const notice = new MutationObserver(() => {
        if (!document.body.textContent.includes('VALIDASI BIOMETRIK BERHASIL!')) return;
        window.__verifiedShown = true;
        notice.disconnect();
      });
      notice.observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    await page.getByText('PENGENALAN WAJAH (FRISTA)').click();
    await page.getByText('MENUNGGU SCAN WAJAH (FRISTA)').waitFor();
    await page.screenshot({ path: screenshotPath('jkn-biometric-wait.png') });
    await page.getByText('PEMBUATAN SEP BERHASIL!').waitFor();
    assert.equal(await page.evaluate(() => window.__verifiedShown), true, 'the verification notice never showed');
    await page.getByText('BUKTI REGISTRASI & SEP BPJS').waitFor();
    await page.getByText('0301R0011226V000404').first().waitFor();
    await page.screenshot({ path: screenshotPath('jkn-receipt.png') });

    const all = await calls();
    assert.deepEqual(readFileSync(join(work, 'driven'), 'utf8').trim().split('\n').at(-1), 'frista 0004444444444');
    const polls = all.filter((call) => call.cmd === 'check_bpjs_fingerprint');
    assert.equal(polls.length, 5);
    const checkins = all.filter((call) => call.cmd === 'process_checkin_mobilejkn');
    assert.equal(checkins.length, 1);
    const { payload } = checkins[0].args;
    assert.equal(payload.no_rawat, database.rows("SELECT no_rawat FROM referensi_mobilejkn_bpjs WHERE nobooking = 'DEMO001'")[0][0]);
    assert.equal(payload.request.t_sep.diagAwal, 'I10');
    assert.equal(payload.request.t_sep.noKartu, '0004444444444');

    assert.deepEqual(database.rows(`SELECT no_sep FROM bridging_sep WHERE no_rawat = '${payload.no_rawat}'`), [['0301R0011226V000404']]);
    // The PDF thread runs on after the reply.
    let pdfs = [];
    for (const end = Date.now() + WAIT_BOUND_MS; pdfs.length === 0 && Date.now() < end; ) {
      pdfs = files(join(work, 'sep')).filter((path) => path.endsWith('.pdf'));
      if (pdfs.length === 0) await new Promise((resolve) => setTimeout(resolve, 200));
    }
    assert.equal(pdfs.length, 1, 'one SEP PDF written');
    assert.ok(readFileSync(pdfs[0]).subarray(0, 5).toString() === '%PDF-');
  });

  it('drops a late verification of the first booking once a second one is selected', async () => {
    await insurer.setRoutes([
      fingerprintRoute('0001010101010', [{ ...VERIFIED, delayMs: 2500 }]),
      fingerprintRoute('0005555555555', [NOT_VERIFIED]),
      ...demoRoutes,
    ]);
    await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
    await search('E2E010');
    await page.getByTestId('booking-card').getByText('IWAN SETIAWAN').waitFor();
    await page.keyboard.press('Escape'); // clears the entry
    await search('E2E005');
    await page.getByTestId('booking-card').getByText('EKO PRASETYO').waitFor();
    await page.getByText('VALIDASI BIOMETRIK BPJS').waitFor();
    // The first booking's answer arrives while the second booking is on screen.
    await page.waitForFunction(() =>
      window.__kpsCalls.some((call) => call.cmd === 'check_bpjs_fingerprint' && call.args.noKartu === '0001010101010'),
    );
    const asked = (await calls()).filter((call) => call.cmd === 'check_bpjs_fingerprint');
    assert.deepEqual(asked.map((call) => [call.args.noKartu, call.ok?.response?.kode]).sort(), [
      ['0001010101010', '1'],
      ['0005555555555', '0'],
    ]);
    await page.getByRole('button', { name: 'Tutup / Kembali' }).click();
    await page.getByText('Belum Validasi Sidik Jari Hari Ini').waitFor();
    assert.equal(await page.getByText('Sidik Jari Valid (BPJS)').count(), 0);
    await page.getByRole('button', { name: /CHECK-IN & SEP/ }).click();
    await page.getByText('VALIDASI BIOMETRIK BPJS').waitFor();
    assert.equal((await calls()).some((call) => call.cmd === 'process_checkin_mobilejkn'), false);
  });

  const refusals = [
    ['an unknown number', '9999999999999', 'Data Pasien / Booking Tidak Ditemukan', 'Nomor "9999999999999" tidak ditemukan'],
    ['a BPJS patient without a booking', '000008', 'Silakan Daftar via Aplikasi Mobile JKN', 'Halo GITA (No. RM: 000008),'],
    ['a self-pay patient without a booking', '000009', 'Pasien Belum Terdaftar Antrean Hari Ini', 'Pasien HADI (No. RM: 000009)'],
    ['a booking with an SEP already', 'BK001', 'Pasien Sudah Memiliki SEP', 'No. SEP: 0301R0010000V000010'],
    ["today's booking cancelled", 'E2EBATAL1', 'Status Pendaftaran Dibatalkan (Batal)', 'Pendaftaran pasien FAJAR (No. RM: 000006'],
    ['a cancelled booking of another day', 'E2EBATAL2', 'Booking Dibatalkan', 'pasien FAJAR (RM: 000006) tercatat BATAL'],
    ['a booking of another day', 'BK004', 'Tanggal Kunjungan Tidak Sesuai', '(Bukan Hari Ini).'],
    ['a new patient at the lobby kiosk', 'E2EBARU', 'Pasien Baru Wajib ke Loket Admisi', 'Pasien FANI (RM: 000007) terdaftar sebagai PASIEN BARU.'],
    ['an excluded clinic', 'E2EANA', 'Pelayanan Dialihkan ke Loket Khusus', 'Silakan langsung menuju ke Loket Pendaftaran / Petugas'],
  ];
  it('refuses each booking the kiosk may not check in, with its own alert', async () => {
    await openScreen('checkin-mobilejkn', 'Petunjuk Check-in Mobile JKN');
    for (const [what, identifier, title, text] of refusals) {
      await search(identifier);
      const alert = page.getByRole('dialog', { name: title });
      await alert.waitFor().catch(() => assert.fail(`${what}: no alert "${title}"`));
      assert.ok((await alert.textContent()).includes(text), `${what}: ${await alert.textContent()}`);
      await alert.getByRole('button', { name: 'MENGERTI' }).click();
      assert.equal(await page.getByTestId('jkn-input').textContent(), '_ _ _ _ _ _ _ _ _ _ _ _ _');
    }
    assert.equal((await calls()).some((call) => call.cmd === 'check_bpjs_fingerprint'), false);
  });
});
