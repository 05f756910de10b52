// The admission-queue screen in Chromium against the real backend, the simulated queue server
// and a printer of the private spooler: take a number, see it, and see its ticket printed.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';

import { launchKioskBrowser, screenshotPath, startPageServer } from './harness.mjs';
import { closedPort, startQueueSimulator, startTestPrinter } from './queue_services.mjs';

let server;
let browser;
let queue;
let printer;
let page;

const backend = (cmd, args = {}) =>
  page.evaluate(({ cmd, args }) => window.webkit.messageHandlers.kps.postMessage({ cmd, args }), { cmd, args });

// Stores a configuration through the page bridge, then loads the page again so it reads it.
async function useConfig(change) {
  const config = await backend('get_app_config');
  change(config);
  await backend('save_app_config', { config });
  await page.reload();
  await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
}

before(async () => {
  // Every service that did start is kept, so `after` stops it even when another one failed.
  const started = await Promise.allSettled([
    startPageServer(),
    launchKioskBrowser(),
    startQueueSimulator(),
    startTestPrinter('kps-e2e-loket'),
  ]);
  [server, browser, queue, printer] = started.map((s) => (s.status === 'fulfilled' ? s.value : undefined));
  const failed = started.find((s) => s.status === 'rejected');
  if (failed) throw failed.reason;
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await queue?.stop();
  await printer?.stop();
});

beforeEach(async () => {
  page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
});

describe('admission queue screen', () => {
  it('takes a number from the queue server, shows it and prints its ticket', async () => {
    await useConfig((config) => {
      config.hospital.name = 'RSUD SULVAKI E2E';
      config.hospital.auto_print_barcode = true;
      config.printer_name = printer.name;
      config.sistem_antrian_url = queue.url;
    });
    await page.locator('[data-tile="antrian-admisi"]').click();
    await page.getByText('LOKET PENDAFTARAN ADMISI').waitFor();
    await page.getByAltText('Logo Admisi').waitFor();
    await page.waitForFunction(() => window.__kpsCalls.some((c) => c.cmd === 'get_total_antrian_loket_cmd'));
    assert.equal(await page.getByTestId('waiting-count').textContent(), '0');
    await page.screenshot({ path: screenshotPath('antrian-take.png') });

    await page.getByRole('button', { name: /AMBIL ANTREAN/ }).click();
    await page.getByText('NOMOR ANTREAN BERHASIL DIAMBIL').waitFor();
    assert.equal(await page.getByTestId('nomor-antrian').textContent(), 'A-001');
    await page.getByText('Sisa Menunggu: 1 orang').waitFor();
    const take = (await page.evaluate(() => window.__kpsCalls)).find((c) => c.cmd === 'ambil_antrian_loket_cmd');
    assert.deepEqual(take.args, {});
    assert.equal(take.ok.nomor_antrian, 'A-001');
    await page.getByText(take.ok.tanggal_format).waitFor();
    await page.getByText(`Pukul ${take.ok.jam_format} WIB`).waitFor();
    await page.screenshot({ path: screenshotPath('antrian-taken.png') });

    // The paper ticket: the hospital's name, the number in double size, its QR code, the cut.
    const job = await printer.nextJob();
    const text = job.toString('latin1');
    assert.ok(text.startsWith('\x1b\x40\x1b\x61\x01\x1b\x45\x01RSUD SULVAKI E2E\n'), JSON.stringify(text.slice(0, 40)));
    assert.ok(text.includes('\x1d\x21\x11\x1b\x45\x01A-001\n\x1d\x21\x00'));
    assert.ok(text.includes('\x1d\x28\x6b\x0f\x00\x31\x50\x30ADMISI-A-001'));
    assert.ok(text.includes('Nama Pasien     : ANTRIAN LOKET ADMISI\n'));
    assert.ok(text.endsWith('\n\n\n\n\x1d\x56\x00'));

    await page.getByRole('button', { name: 'Selesai & Kembali ke Menu Utama' }).click();
    await page.getByText('SISTEM SIAP DIGUNAKAN').waitFor();
  });

  it('shows its own offline alert when the queue server cannot be reached', async () => {
    const unusedPort = await closedPort();
    await useConfig((config) => {
      config.hospital.auto_print_barcode = true;
      config.printer_name = printer.name;
      config.sistem_antrian_url = `http://127.0.0.1:${unusedPort}/`;
    });
    await page.locator('[data-tile="antrian-admisi"]').click();
    await page.getByRole('button', { name: /AMBIL ANTREAN/ }).click();
    const alert = page.getByRole('dialog', { name: 'Server Antrean Offline' });
    await alert.waitFor();
    assert.match(await alert.textContent(), /Gagal mengambil nomor antrean\.\s*Silakan lapor ke petugas yang ada/);
    // The screen's dialogs cover the whole window: the header and the footer's back button lie
    // under the dimmed layer, not beside it.
    assert.deepEqual(await alert.boundingBox(), { x: 0, y: 0, ...page.viewportSize() });
    const take = (await page.evaluate(() => window.__kpsCalls)).find((c) => c.cmd === 'ambil_antrian_loket_cmd');
    assert.ok(
      take.error.startsWith(`Server Sistem Antrean sedang offline atau tidak dapat dihubungi (http://127.0.0.1:${unusedPort}/loket/ambil-antrian).`),
      take.error,
    );
    await alert.getByRole('button', { name: 'MENGERTI' }).click();
    await page.getByRole('button', { name: /AMBIL ANTREAN/ }).waitFor();
  });
});
