// The update gate in Chromium against the real backend and a local update server on 127.0.0.1:
// a forced release locks the kiosk, installs itself after its countdown with progress shown,
// and the backend starts the signed installer; an installer with a bad signature is refused and
// the lock lifts while the badge stays.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { launchKioskBrowser, openKiosk, screenshotPath, startPageServer } from './harness.mjs';

const DEV_KEY = new URL('../fixtures/updater/dev.key', import.meta.url).pathname;

let server;
let browser;
let page;
let updates;
let work;
const marker = () => join(work, 'installer-ran');

function minisign(args) {
  const run = spawnSync('minisign', args, { input: '', encoding: 'utf8' });
  assert.equal(run.status, 0, `minisign ${args.join(' ')}: ${run.stderr}`);
}

// The installer: a script that records its arguments, padded so that its download takes a
// while and reports progress.
function makeInstaller(name, key) {
  const path = join(work, name);
  writeFileSync(path, `#!/bin/sh\necho "$@" > '${marker()}'\nexit 0\n${'#'.repeat(400 * 1024)}\n`);
  minisign(['-S', '-s', key, '-m', path]);
  return { body: readFileSync(path), signature: readFileSync(`${path}.minisig`) };
}

function manifest(folder) {
  return JSON.stringify({
    version: '9.9.9',
    notes: '<img src=x onerror="window.__injected=1">Perbaikan keamanan',
    pub_date: '2026-12-14T00:00:00Z',
    platforms: { 'linux-x86_64': { url: `${updates.url}/${folder}/setup.sh` } },
  });
}

// Serves /<folder>/latest.json, the installer in twenty pieces over about 4 s, and its signature.
function startUpdateServer(files) {
  const http = createServer(async (req, res) => {
    const body = files[req.url];
    if (!body) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-length': body.length });
    if (!req.url.endsWith('setup.sh')) {
      res.end(body);
      return;
    }
    const piece = Math.ceil(body.length / 20);
    for (let at = 0; at < body.length; at += piece) {
      res.write(body.subarray(at, at + piece));
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    res.end();
  });
  return new Promise((resolve) => {
    http.listen(0, '127.0.0.1', () => resolve({ http, url: `http://127.0.0.1:${http.address().port}` }));
  });
}

async function saveUpdater(folder) {
  const stored = server.invokeDirectly('get_app_config').ok;
  const config = {
    ...stored,
    updater: { enabled: true, server_url: `${updates.url}/${folder}/latest.json`, auto_check: true, force_update: true },
  };
  const answer = await page.evaluate(
    (next) => window.webkit.messageHandlers.kps.postMessage({ cmd: 'save_app_config', args: { config: next } }).then(() => 'ok', (e) => e.message),
    config,
  );
  assert.equal(answer, 'ok');
}

const mainLocked = () => page.getByTestId('main-area').getAttribute('aria-disabled');

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'kps-e2e-update-'));
  const files = {};
  updates = await startUpdateServer(files);
  const good = makeInstaller('good.sh', DEV_KEY);
  minisign(['-G', '-W', '-f', '-p', join(work, 'other.pub'), '-s', join(work, 'other.key')]);
  const forged = makeInstaller('forged.sh', join(work, 'other.key'));
  Object.assign(files, {
    '/good/latest.json': Buffer.from(manifest('good')),
    '/good/setup.sh': good.body,
    '/good/setup.sh.minisig': good.signature,
    '/forged/latest.json': Buffer.from(manifest('forged')),
    '/forged/setup.sh': forged.body,
    '/forged/setup.sh.minisig': forged.signature,
  });
  server = await startPageServer({ devUpdaterKey: true });
  browser = await launchKioskBrowser();
  page = await browser.newPage();
  await openKiosk(page, server.url);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  updates?.http.close();
  rmSync(work, { recursive: true, force: true });
});

describe('update gate against a local update server', () => {
  it('refuses an installer with a bad signature: the lock lifts and the badge stays', async () => {
    await saveUpdater('forged');
    await page.reload();
    const dialog = page.getByRole('dialog', { name: 'Layanan Kiosk Dikunci Sementara' });
    await dialog.waitFor();
    assert.equal(await mainLocked(), 'true');
    assert.equal(await page.getByTestId('update-notes').textContent(), '<img src=x onerror="window.__injected=1">Perbaikan keamanan');
    await dialog.getByText(/^Pembaruan otomatis akan dimulai dalam \d+ detik\.\.\.$/).waitFor();
    await page.screenshot({ path: screenshotPath('update-forced.png') });

    // Nobody presses anything: the countdown starts the installation, which the backend refuses.
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await mainLocked(), null);
    const badge = page.getByTitle('Klik untuk memasang update versi terbaru');
    assert.match(await badge.textContent(), /v9\.9\.9/);
    assert.ok(!existsSync(marker()), 'the refused installer did not run');

    await badge.click();
    const offer = page.getByRole('dialog', { name: 'Pembaruan Kiosk Tersedia!' });
    await offer.getByTestId('update-error').getByText(/^Gagal mengunduh atau memasang pembaruan: Installer update ditolak/).waitFor();
    await offer.getByRole('button', { name: 'COBA LAGI PEMBARUAN' }).waitFor();
    await offer.getByRole('button', { name: 'Nanti Saja' }).click();
    await page.locator('[data-tile]').first().click();
    assert.equal(await page.evaluate(() => window.__injected), undefined);
  });

  it('installs a signed forced release with progress, and the backend starts the installer and ends', async () => {
    await saveUpdater('good');
    await page.reload();
    const dialog = page.getByRole('dialog', { name: 'Layanan Kiosk Dikunci Sementara' });
    await dialog.waitFor();
    await dialog.getByRole('button', { name: /^PERBARUI SEKARANG \(\d+s\)$/ }).click();
    await dialog.getByTestId('update-status').getByText(/^Mengunduh\.\.\. \d+%$/).waitFor();
    await page.screenshot({ path: screenshotPath('update-progress.png') });
    await dialog.getByText('Pembaruan selesai diunduh. Sedang memasang & memuat ulang aplikasi...').waitFor();

    assert.equal(await server.exited, 0);
    assert.equal(readFileSync(marker(), 'utf8').trim(), '/S');
    const progress = (await page.evaluate(() => window.__kpsEvents)).map(({ payload }) => payload.status);
    assert.equal(progress[0], 'Memulai pengunduhan...');
    assert.ok(progress.some((status) => /^Mengunduh\.\.\. \d+%$/.test(status)), `progress events: ${progress}`);
    assert.equal(progress.at(-1), 'Pemasangan installer sedang berjalan...');
  });
});
