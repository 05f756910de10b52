// The kiosk page in Chromium against the real backend: frame, home tiles, gestures and the page
// bridge's round trip through the dispatcher.
import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';

import { launchKioskBrowser, pauseClock, screenshotPath, startPageServer, textShown } from './harness.mjs';

const TILES = [
  ['antrian-admisi', 'antrian_admisi', 'ANTREAN ADMISI'],
  ['checkin-umum', 'checkin_umum', 'CHECK-IN UMUM'],
  ['checkin-mobilejkn', 'checkin_mobilejkn', 'CHECK-IN MOBILE JKN'],
  ['satusehat', 'satusehat', 'AKTIVASI SATUSEHAT'],
];

let server;
let browser;
let page;

const calls = () => page.evaluate(() => window.__kpsCalls);
const versionButton = () => page.getByTitle('Klik 5x untuk masuk ke menu Pengaturan Admin');

// The page's timers run on Playwright's clock: a test that times a gesture pauses it and moves it
// on itself, so a slow machine cannot stretch the presses past the page's 3 s window.
before(async () => {
  server = await startPageServer();
  browser = await launchKioskBrowser();
  await browser.context.clock.install();
});

after(async () => {
  await browser?.close();
  await server?.stop();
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
  // Start-up is done once the placement request has been answered.
  await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
});

describe('kiosk page against the real dispatcher', () => {
  it('renders the frame and the home tiles of the configuration the backend answered', async () => {
    const [configCall] = await calls();
    assert.equal(configCall.cmd, 'get_app_config');
    assert.deepEqual(configCall.args, {});
    // The same call made directly against the dispatcher gives the same answer.
    const { cmd, args, ...answer } = configCall;
    assert.deepEqual(answer, server.invokeDirectly(cmd, args));

    // A rejected configuration read leaves the page on its built-in defaults.
    const config = answer.ok ?? { hospital: { name: 'RUMAH SAKIT UMUM', location: 'kps' } };
    await page.getByRole('heading', { level: 1, name: config.hospital?.name || 'KEROVANA PASIEN SULVAKI' }).waitFor();
    assert.equal(await versionButton().textContent(), 'v1.2.17 (KIOSK)');
    await page.getByText('SISTEM SIAP DIGUNAKAN').waitFor();
    await page.getByText('Selamat Datang Di Kerovana Pasien Sulvaki').waitFor();

    const expected = TILES.filter(([, flag]) => config.menus?.[flag] !== false);
    const shown = await page.locator('[data-tile]').evaluateAll((tiles) => tiles.map((tile) => tile.dataset.tile));
    assert.deepEqual(shown, expected.map(([id]) => id));
    for (const [, , title] of expected) await page.getByText(title, { exact: true }).waitFor();

    // Every pictogram and the self-hosted fonts load from the page's own assets.
    await page.evaluate(() => document.fonts.ready);
    const images = await page.locator('img').evaluateAll((all) => all.map((img) => [img.getAttribute('src'), img.complete && img.naturalWidth > 0]));
    for (const [src, loaded] of images) assert.ok(loaded, `image ${src} did not load`);
    const loadedFonts = await page.evaluate(() => [...document.fonts].filter((font) => font.status === 'loaded').map((font) => font.family.replaceAll('"', '')));
    assert.ok(loadedFonts.includes('Inter'), `Inter not loaded, loaded: ${loadedFonts}`);

    const placement = (await calls()).find((call) => call.cmd === 'set_kiosk_mode_cmd');
    const kiosk = (config.hospital?.location || 'kps').trim().toLowerCase() === 'kps';
    assert.deepEqual(placement.args, { enable: kiosk });

    await page.screenshot({ path: screenshotPath('home.png') });
  });

  it('ticks the header clock every second', async () => {
    await pauseClock(page);
    const clock = page.getByTestId('clock-time');
    const first = await clock.textContent();
    assert.match(first, /^\d{2}\.\d{2}\.\d{2}$/);
    await page.clock.runFor(1000);
    await clock.filter({ hasNotText: first }).waitFor();
  });

  it('opens the admin PIN dialog after five presses on the version button', async () => {
    await pauseClock(page);
    for (let press = 0; press < 4; press += 1) await versionButton().click();
    assert.equal(await versionButton().textContent(), 'v1.2.17 (1x)');
    await versionButton().click();
    assert.equal(await versionButton().textContent(), 'v1.2.17 (KIOSK)');
    const dialog = page.getByRole('dialog', { name: 'MASUKKAN PIN ADMIN' });
    await dialog.waitFor();

    for (const digit of '1234') await dialog.getByRole('button', { name: digit, exact: true }).click();
    assert.equal(await page.getByTestId('pin-dots').textContent(), '●●●●');
    await page.screenshot({ path: screenshotPath('admin-pin.png') });
    await dialog.getByRole('button', { name: 'VERIFIKASI PIN' }).click();
    await dialog.getByText('PIN salah! Silakan coba lagi.').waitFor();
    assert.equal(await page.getByTestId('pin-dots').textContent(), '○○○○');

    // The master code is accepted whatever PIN is configured.
    await page.keyboard.type('7395');
    await page.keyboard.press('Enter');
    await dialog.waitFor({ state: 'detached' });
  });

  it('starts the press count again 3 s after the first press, so spread presses open nothing', async () => {
    await pauseClock(page);
    await versionButton().click();
    await versionButton().click();
    assert.equal(await versionButton().textContent(), 'v1.2.17 (3x)');
    await page.clock.runFor(2999);
    await versionButton().click();
    assert.equal(await versionButton().textContent(), 'v1.2.17 (2x)');
    await page.clock.runFor(1);
    await textShown(versionButton(), 'v1.2.17 (KIOSK)');

    // Five presses a second apart: every third second the count starts again.
    for (let press = 0; press < 5; press += 1) {
      await versionButton().click();
      await page.clock.runFor(1000);
    }
    assert.equal(await page.getByRole('dialog', { name: 'MASUKKAN PIN ADMIN' }).count(), 0);
  });

  it('asks the backend to toggle the placement on F11', async () => {
    const before = (await calls()).filter((call) => call.cmd === 'set_kiosk_mode_cmd').length;
    await page.keyboard.press('F11');
    await page.waitForFunction((count) => window.__kpsCalls.filter((call) => call.cmd === 'set_kiosk_mode_cmd').length > count, before);
    const requests = (await calls()).filter((call) => call.cmd === 'set_kiosk_mode_cmd');
    assert.equal(requests.at(-1).args.enable, !requests[0].args.enable);
  });

  it('hands a backend rejection to the page as an error carrying the plain text', async () => {
    const text = await page.evaluate(() =>
      window.webkit.messageHandlers.kps.postMessage({ cmd: 'no_such_command', args: {} }).then(
        () => 'resolved',
        (error) => error.message,
      ),
    );
    assert.equal(text, 'Command no_such_command not found');
    assert.deepEqual(server.invokeDirectly('no_such_command'), { error: text });
  });

  it('answers unknown paths with the page itself', async () => {
    const response = await page.request.get(new URL('/no/such/page', server.url).href);
    assert.equal(response.status(), 200);
    assert.match(await response.text(), /<div id="root"><\/div>/);
  });
});
