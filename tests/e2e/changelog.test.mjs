// The change log in Chromium: opened from the header's version chip, and once after an update.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { launchKioskBrowser, openKiosk, screenshotPath, startPageServer } from './harness.mjs';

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

const lastSeen = () => page.evaluate(() => window.localStorage.getItem('kps_last_seen_version'));

describe('change log', () => {
  it('records the running version on the first start and opens the history from the version chip', async () => {
    await openKiosk(page, server.url);
    assert.equal(await lastSeen(), '1.2.17');
    assert.equal(await page.getByRole('dialog').count(), 0);

    await page.getByTitle('Klik untuk melihat catatan rilis & log pembaruan aplikasi').click();
    const dialog = page.getByRole('dialog', { name: 'Catatan Rilis & Log Pembaruan' });
    await dialog.getByText('Versi 1.2.17', { exact: true }).waitFor();
    await dialog.getByText('Versi Terpasang Saat Ini').waitFor();
    await dialog.getByText('14 Desember 2026').waitFor();
    assert.equal(await dialog.getByRole('button', { name: /^v1\.2\.17/ }).getAttribute('aria-pressed'), 'true');
    await page.screenshot({ path: screenshotPath('changelog-history.png') });
    await dialog.getByRole('button', { name: 'TUTUP', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
  });

  it('shows the notes once after an update, until they are acknowledged', async () => {
    await page.evaluate(() => window.localStorage.setItem('kps_last_seen_version', '1.2.16'));
    await openKiosk(page, server.url);
    const whatsNew = page.getByRole('dialog', { name: 'Pembaruan Berhasil Dipasang! 🎉' });
    await whatsNew.getByText('Kiosk Kerovana Sulvaki SEP kini aktif di versi v1.2.17.').waitFor();
    // Leaving through the history view acknowledges nothing.
    await whatsNew.getByRole('button', { name: 'Lihat riwayat rilis sebelumnya' }).click();
    await page.getByRole('dialog', { name: 'Catatan Rilis & Log Pembaruan' }).getByRole('button', { name: 'TUTUP', exact: true }).click();
    assert.equal(await lastSeen(), '1.2.16');

    await openKiosk(page, server.url);
    await whatsNew.getByRole('button', { name: 'MENGERTI & LANJUTKAN' }).click();
    assert.equal(await lastSeen(), '1.2.17');
    await openKiosk(page, server.url);
    await page.getByText('Selamat Datang Di Kerovana Pasien Sulvaki').waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);
  });
});
