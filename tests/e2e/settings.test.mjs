// The settings screen in Chromium against the real backend: saving writes config.enc, a
// technician's file is imported, the database test reaches the test MariaDB, and the export is a
// real file.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';

import { launchKioskBrowser, openKiosk, screenshotPath, startPageServer } from './harness.mjs';

let server;
let browser;
let page;

before(async () => {
  server = await startPageServer();
  browser = await launchKioskBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const configFile = () => join(server.home, 'AppData', 'KerovanaSulvakiSEP', 'config.enc');
const storedConfig = () => server.invokeDirectly('get_app_config').ok;
const tab = (label) => page.getByRole('tab', { name: label }).click();

// Five presses on the version button and the built-in PIN lead to the settings screen. The
// presses are made inside the page at once: five separate clicks from the test can take longer
// than the gesture's 3 s on a loaded machine.
async function openSettings() {
  await page.evaluate(() => {
    const versionButton = document.querySelector('[title="Klik 5x untuk masuk ke menu Pengaturan Admin"]');
    for (let press = 0; press < 5; press += 1) versionButton.click();
  });
  await page.getByRole('dialog', { name: 'MASUKKAN PIN ADMIN' }).waitFor();
  await page.keyboard.type('5807');
  await page.keyboard.press('Enter');
  await page.getByText('PENGATURAN SISTEM KIOSK').waitFor();
}

async function closeAlert(title) {
  const alert = page.getByRole('dialog', { name: title });
  await alert.waitFor();
  await alert.getByRole('button', { name: 'MENGERTI' }).click();
}

beforeEach(async () => {
  page = await browser.newPage();
  await openKiosk(page, server.url);
});

describe('settings screen against the real backend', () => {
  it('saves the working copy into config.enc, which reads back, and the footer way home applies it', async () => {
    await openSettings();
    await tab('Profil Faskes & Printer');
    await page.getByLabel('Nama Rumah Sakit').fill('RSUD KEROVANA UJI');
    await page.getByLabel('Lokasi Penempatan Kerovana (Kiosk Mode & Kebijakan Pasien Baru)').selectOption('admisi');
    await tab('Menu Layanan Kiosk');
    await page.locator('[data-menu="satusehat"]').click();
    await tab('Keamanan & PIN');
    await page.getByLabel('PIN Admin (4 Digit Angka):').fill('24x68');
    await page.screenshot({ path: screenshotPath('settings-security.png') });

    await page.getByRole('button', { name: 'SIMPAN KONFIGURASI' }).click();
    await closeAlert('Konfigurasi Disimpan');
    const cipher = readFileSync(configFile(), 'utf8');
    assert.ok(!cipher.includes('RSUD KEROVANA UJI'), 'config.enc holds the settings enciphered');

    const stored = storedConfig();
    assert.equal(stored.hospital.name, 'RSUD KEROVANA UJI');
    assert.equal(stored.hospital.location, 'admisi');
    assert.equal(stored.menus.satusehat, false);
    assert.equal(stored.security.admin_pin, '2468');
    const placement = (await page.evaluate(() => window.__kpsCalls)).filter((call) => call.cmd === 'set_kiosk_mode_cmd').at(-1);
    assert.deepEqual(placement.args, { enable: false });

    await page.getByRole('button', { name: 'KEMBALI KE BERANDA' }).click();
    await page.getByRole('heading', { level: 1, name: 'RSUD KEROVANA UJI' }).waitFor();
    const tiles = await page.locator('[data-tile]').evaluateAll((all) => all.map((tile) => tile.dataset.tile));
    assert.ok(!tiles.includes('satusehat'), `the saved menus apply at once: ${tiles}`);

    // A second save changes the file again.
    await openSettings();
    await tab('Profil Faskes & Printer');
    await page.getByLabel('Nama Rumah Sakit').fill('RSUD KEROVANA DUA');
    await page.getByRole('button', { name: 'SIMPAN KONFIGURASI' }).click();
    await closeAlert('Konfigurasi Disimpan');
    assert.notEqual(readFileSync(configFile(), 'utf8'), cipher);
    assert.equal(storedConfig().hospital.name, 'RSUD KEROVANA DUA');
    await page.getByRole('button', { name: 'Kembali', exact: true }).click();
    await page.getByRole('heading', { level: 1, name: 'RSUD KEROVANA DUA' }).waitFor();
  });

  it('imports a technician file and refuses one that lacks a section', async () => {
    const technician = { ...storedConfig(), printer_name: 'EPSON-TM', hospital: { ...storedConfig().hospital, name: 'RS DARI FLASHDISK' } };
    await openSettings();
    const chooser = page.getByTestId('import-file');
    await chooser.setInputFiles({ name: 'config.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(technician, null, 2)) });
    await closeAlert('Impor Berhasil!');
    assert.equal(storedConfig().printer_name, 'EPSON-TM');
    await tab('Profil Faskes & Printer');
    assert.equal(await page.getByLabel('Nama Rumah Sakit').inputValue(), 'RS DARI FLASHDISK');

    const { satusehat, ...lacking } = technician;
    await chooser.setInputFiles({ name: 'config.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify({ ...lacking, printer_name: 'X' })) });
    await page.getByText('Gagal membaca berkas JSON konfigurasi.').waitFor();
    await closeAlert('Format Tidak Sesuai');
    assert.equal(storedConfig().printer_name, 'EPSON-TM');
  });

  const database = {
    host: process.env.KPS_TEST_DB_HOST,
    port: process.env.KPS_TEST_DB_PORT,
    user: process.env.KPS_TEST_DB_USER,
    password: process.env.KPS_TEST_DB_PASSWORD,
  };
  it('tests the database settings as typed against the test MariaDB', { skip: !database.host && 'no test database: run through scripts/test' }, async () => {
    await openSettings();
    await tab('Database MySQL');
    await page.getByLabel('Host Server MySQL').fill(database.host);
    await page.getByLabel('Port', { exact: true }).fill(database.port);
    await page.getByLabel('Username').fill(database.user);
    await page.getByLabel('Password').fill(database.password);
    await page.getByLabel('Nama Database SIMRS').fill('mysql');
    await page.getByRole('button', { name: 'Uji Koneksi Database' }).click();
    const result = page.getByTestId('db-test-result');
    await result.getByText('Koneksi ke basis data SIMRS BERHASIL!').waitFor();

    await page.getByLabel('Password').fill('salah-sandi');
    await page.getByRole('button', { name: 'Uji Koneksi Database' }).click();
    await result.getByText(/^Koneksi GAGAL: Gagal terhubung ke database MySQL: /).waitFor();
    assert.ok(!(await result.textContent()).includes('salah-sandi'), 'the password is not shown');

    await page.getByLabel('Port', { exact: true }).fill('70000');
    await page.getByText('Port harus angka 1 sampai 65535. Nilai ini tidak disimpan.').waitFor();
    await page.screenshot({ path: screenshotPath('settings-database.png') });
  });

  it('lists what the biometric applications lack, as the backend sees it on this machine', async () => {
    await openSettings();
    await tab('BPJS VClaim & Antrean');
    await page.getByLabel('Metode yang tersedia').selectOption('both');
    await page.getByLabel('Username Petugas BPJS').fill('');
    const readiness = page.getByTestId('biometric-readiness');
    await readiness.getByText('Kredensial biometrik belum lengkap.').waitFor();
    const expected = server.invokeDirectly('check_biometric_readiness_cmd', {
      config: { ...storedConfig().biometric, methods: 'both', user_finger: '' },
    }).ok;
    assert.deepEqual(await readiness.locator('p').allTextContents(), expected);

    await page.getByLabel('Username Petugas BPJS').fill('petugas');
    await page.getByLabel('Password Petugas BPJS').fill('sandi');
    await readiness.getByText('Kredensial biometrik belum lengkap.').waitFor({ state: 'detached' });
    await page.getByLabel('Metode yang tersedia').selectOption('none');
    await readiness.waitFor({ state: 'detached' });
    assert.equal(await page.getByLabel('Jalankan warmup otomatis saat kerovana dibuka').isDisabled(), true);
  });

  it('shrinks a picked logo to fit 320 × 320 and stores it as a PNG data address', async () => {
    // A 1000 × 333 JPEG drawn by the browser itself.
    const jpeg = await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 1000;
      canvas.height = 333;
      const context = canvas.getContext('2d');
      context.fillStyle = '#0f766e';
      context.fillRect(0, 0, 1000, 333);
      return canvas.toDataURL('image/jpeg', 0.9).split(',')[1];
    });
    await openSettings();
    await tab('Profil Faskes & Printer');
    await page.getByTestId('logo-file').setInputFiles({ name: 'logo.jpg', mimeType: 'image/jpeg', buffer: Buffer.from(jpeg, 'base64') });
    await page.getByTestId('logo-badge').getByText('Logo Kustom').waitFor();
    await page.getByRole('button', { name: 'SIMPAN KONFIGURASI' }).click();
    await closeAlert('Konfigurasi Disimpan');
    const logo = storedConfig().hospital.logo;
    assert.match(logo, /^data:image\/png;base64,/);
    const size = await page.evaluate(
      (source) =>
        new Promise((resolve) => {
          const image = new Image();
          image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
          image.src = source;
        }),
      logo,
    );
    assert.deepEqual(size, [320, 107]);
    await page.getByRole('button', { name: 'KEMBALI KE BERANDA' }).click();
    await page.waitForFunction((source) => document.querySelector('header img')?.getAttribute('src') === source, logo);
  });

  it('exports the working copy as config.json after confirmation', async () => {
    await openSettings();
    await tab('Database MySQL');
    await page.getByLabel('Host Server MySQL').fill('belum-disimpan');
    const confirmations = [];
    page.once('dialog', async (dialog) => {
      confirmations.push(dialog.message());
      await dialog.accept();
    });
    const downloading = page.waitForEvent('download');
    await page.getByTitle('Ekspor konfigurasi saat ini ke berkas config.json untuk disalin ke kiosk lain').click();
    const download = await downloading;
    assert.match(confirmations[0], /teks biasa/);
    assert.equal(download.suggestedFilename(), 'config.json');
    assert.match(download.url(), /^blob:/);
    const text = readFileSync(await download.path(), 'utf8');
    const exported = JSON.parse(text);
    assert.equal(text, JSON.stringify(exported, null, 2));
    assert.equal(exported.database.host, 'belum-disimpan');
    assert.deepEqual(Object.keys(exported).slice(0, 5), ['database', 'bpjs', 'satusehat', 'hospital', 'biometric']);
    await page.getByText(/dikirim ke folder Unduhan/).waitFor();
  });
});
