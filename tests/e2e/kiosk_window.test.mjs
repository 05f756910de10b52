// The Mobile JKN road once in the real kiosk window (WebKitGTK) on a private Xvfb display: from
// the home tile to the receipt, against MariaDB, the insurer simulator and a spooler printer.
// X11 input cannot ask the page where things are, so Chromium measures the tile and the confirm
// button on the same page first, and the window is then driven by pointer and keyboard. The tile
// is double tapped, as patients do, and the second tap must not type on the screen it opened.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, openSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { bpjsSettings, createHospitalDatabase, startInsurerSim } from './checkin_services.mjs';
import { WAIT_BOUND_MS, isolatedEnv, launchKioskBrowser, screenshotPath, startPageServer } from './harness.mjs';
import { startTestPrinter } from './queue_services.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const demoRoutes = JSON.parse(readFileSync(join(here, '../../scripts/demo/insurer-fixtures.json'), 'utf8')).routes;
const demoRows = readFileSync(join(here, '../../scripts/demo/demo_data.sql'), 'utf8');
const TITLE = 'KEROVANA PASIEN SULVAKI';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through scripts/test`);
  return value;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The kiosk's exit code, or 'timeout' once the bound passed. The bound's timer is cleared at the
// exit, so it does not keep the test process alive after the test.
function exitOf(child) {
  if (child.exitCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve('timeout'), WAIT_BOUND_MS);
    child.once('exit', (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
}

async function until(what, probe, timeoutMs = WAIT_BOUND_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs} ms`);
    await sleep(200);
  }
}

// A display of this test's own, so no other test's window lies over the kiosk. Its number is
// asked for outright, from a range the other tests' servers do not reach: servers that pick the
// first free number themselves (-displayfd alone) at the same moment can take one number, and the
// loser's exit can take the winner's socket with it. A number already held makes Xvfb end at
// once, and the next one is tried.
async function startDisplay() {
  for (let attempt = 0; ; attempt += 1) {
    const asked = 300 + ((process.pid + attempt * 37) % 600);
    const xvfb = spawn('Xvfb', [`:${asked}`, '-displayfd', '1', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    const number = await new Promise((resolve) => {
      xvfb.once('exit', () => resolve(null));
      xvfb.stdout.once('data', (chunk) => resolve(String(chunk).trim()));
    });
    if (number === null) {
      if (attempt < 20) continue;
      throw new Error(`Xvfb did not start on any of 20 display numbers`);
    }
    return {
      name: `:${number}`,
      async stop() {
        if (xvfb.exitCode !== null) return;
        const exited = new Promise((resolve) => xvfb.once('exit', resolve));
        xvfb.kill('SIGTERM');
        await exited;
      },
    };
  }
}

let database;
let insurer;
let printer;
let display;
let work;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'kps-e2e-window-'));
  database = createHospitalDatabase(demoRows);
  [insurer, printer, display] = await Promise.all([
    startInsurerSim(demoRoutes),
    startTestPrinter('kps-e2e-window'),
    startDisplay(),
  ]);
});

after(async () => {
  await insurer?.stop();
  await printer?.stop();
  await display?.stop();
  database?.drop();
  rmSync(work, { recursive: true, force: true });
});

function configure(config) {
  config.database = database.settings;
  config.bpjs = bpjsSettings(insurer);
  config.hospital = { ...config.hospital, name: 'RSU KEROVANA E2E', location: 'kps', auto_print_barcode: true };
  config.printer_name = printer.name;
  config.sep_pdf_dir = join(work, 'sep');
  return config;
}

// Where the home tile, a digit key of the screen it opens that lies under it, and the booking
// card's confirm button are, measured in Chromium on the same page, configuration and booking
// (the check-in itself is left to the kiosk window).
async function measure() {
  const server = await startPageServer();
  const browser = await launchKioskBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
    const backend = (cmd, args = {}) =>
      page.evaluate(({ cmd, args }) => window.webkit.messageHandlers.kps.postMessage({ cmd, args }), { cmd, args });
    await backend('save_app_config', { config: configure(await backend('get_app_config')) });
    await page.reload();
    await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
    const centre = async (locator) => {
      const box = await locator.boundingBox();
      return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
    };
    const tileBox = await page.locator('[data-tile="checkin-mobilejkn"]').boundingBox();
    await page.locator('[data-tile="checkin-mobilejkn"]').click();
    await page.getByText('Petunjuk Check-in Mobile JKN').waitFor();
    const keys = await Promise.all([...'1234567890'].map((digit) => centre(page.getByRole('button', { name: digit, exact: true }))));
    const key = keys.find(([x, y]) => x > tileBox.x + 20 && x < tileBox.x + tileBox.width - 20 && y > tileBox.y && y < tileBox.y + tileBox.height);
    assert.ok(key, 'no digit key lies under the Mobile JKN tile');
    await page.keyboard.type('DEMO001');
    await page.keyboard.press('Enter');
    await page.getByText('Sidik Jari Valid (BPJS)').waitFor();
    const confirm = await centre(page.getByRole('button', { name: /CHECK-IN & SEP/ }));
    return { key, confirm };
  } finally {
    await browser.close();
    await server.stop();
  }
}

describe('Mobile JKN road in the kiosk window', () => {
  it('goes from the home tile to the receipt and the SEP', async () => {
    const { key, confirm } = await measure();
    await insurer.setRoutes(demoRoutes); // and forget the measurement's requests

    const home = join(work, 'home');
    mkdirSync(home);
    const env = {
      ...isolatedEnv(home),
      DISPLAY: display.name,
      XDG_CACHE_HOME: join(home, '.cache'),
      NO_AT_BRIDGE: '1',
    };
    const invoke = (command, args = {}) => {
      const run = spawnSync(required('KPS_INVOKE'), [command, JSON.stringify(args)], { env, cwd: home, encoding: 'utf8' });
      return JSON.parse(run.stdout.trim());
    };
    invoke('save_app_config', { config: configure(invoke('get_app_config').ok) });

    const log = openSync(join(work, 'kiosk.log'), 'w');
    const kiosk = spawn(required('KPS_KIOSK'), [], { env, cwd: home, stdio: ['ignore', log, log] });
    const xdotool = (...args) => spawnSync('xdotool', args, { env, encoding: 'utf8' });
    try {
      const win = await until('the kiosk window', () =>
        xdotool('search', '--all', '--pid', String(kiosk.pid), '--name', `^${TITLE}$`).stdout.trim().split('\n')[0],
      );
      // The first paint replaces the empty view's single colour.
      const probe = join(work, 'probe.png');
      await until('the first paint', () => {
        spawnSync('import', ['-window', 'root', probe], { env });
        return Number(spawnSync('identify', ['-format', '%k', probe], { encoding: 'utf8' }).stdout) > 2;
      });
      // Each configuration read is one log line; the screen reads it once it is shown, after its
      // keypad listens.
      const kioskLog = () => readFileSync(join(work, 'kiosk.log'), 'utf8');
      const configReads = () => kioskLog().split('Membaca konfigurasi aplikasi').length;
      // The start-up warm-up and the update gate's first check (3 s after start) read it too:
      // let them finish first, so that the next read is the screen's.
      await until('the start-up reads', () => kioskLog().includes('Hasil warmup') && kioskLog().includes('Menguji koneksi updater'));
      const readsAtHome = configReads();
      // A double tap on the tile, over a digit key of the screen it opens, 150 ms and 10 px apart,
      // and a bounce 350 ms later: none of them may reach the keypad.
      const [x, y] = key.map(String);
      xdotool(
        ...['mousemove', '--window', win, x, y, 'click', '1', 'sleep', '0.15'],
        ...['mousemove', '--window', win, String(key[0] + 10), y, 'click', '1', 'sleep', '0.35'],
        ...['mousemove', '--window', win, x, y, 'click', '1'],
      );
      await until('the Mobile JKN screen', () => configReads() > readsAtHome);
      // Typed through XTEST like a scanner's keys, into the window under the pointer.
      xdotool('type', '--delay', '30', 'DEMO001');
      xdotool('key', 'Return');
      const searched = await until('the search', () => /Mencari booking Mobile JKN untuk: (\S+)/.exec(kioskLog()));
      assert.equal(searched[1], 'DEMO001', 'a tap of the double tap reached the keypad');
      // The booking card is shown once its background fingerprint check is asked; its status box
      // keeps its height when the answer arrives, so the confirm button stays where it was measured.
      await until('the fingerprint check', () => kioskLog().includes('Response Fingerprint BPJS'));
      const focusRequests = () => kioskLog().split('Restore Foreground Focus').length;
      const focusBefore = focusRequests();
      const picture = () => {
        spawnSync('import', ['-window', 'root', probe], { env });
        return spawnSync('identify', ['-format', '%#', probe], { encoding: 'utf8' }).stdout;
      };
      const bookingPicture = picture();
      xdotool('mousemove', '--window', win, String(confirm[0]), String(confirm[1]), 'click', '1');

      const noRawat = database.rows("SELECT no_rawat FROM referensi_mobilejkn_bpjs WHERE nobooking = 'DEMO001'")[0][0];
      await until('the SEP record', () => database.rows(`SELECT no_sep FROM bridging_sep WHERE no_rawat = '${noRawat}'`).length > 0);
      const job = (await printer.nextJob()).toString('latin1');
      assert.ok(job.includes('DEWI LESTARI'), job.slice(0, 200));
      const pdf = await until('the SEP PDF', () =>
        readdirSync(join(work, 'sep'), { recursive: true }).find((name) => String(name).endsWith('.pdf')),
      );
      assert.ok(pdf);
      // The receipt view asks for the window's focus once it is in the page, after the check-in's
      // own request; then the screen no longer shows the booking card.
      await until('the receipt view', () => focusRequests() >= focusBefore + 2);
      await until('the receipt view paints', () => picture() !== bookingPicture);
      const shot = screenshotPath('kiosk-window-jkn-receipt.png');
      const taken = spawnSync('import', ['-window', 'root', shot], { env });
      assert.equal(taken.status, 0, String(taken.stderr));
      spawnSync(required('KPS_X11_CLOSE'), [win], { env });
      const code = await exitOf(kiosk);
      assert.equal(code, 0);
    } catch (error) {
      error.message += `\n--- kiosk output:\n${readFileSync(join(work, 'kiosk.log'), 'utf8').slice(-4000)}`;
      throw error;
    } finally {
      if (kiosk.exitCode === null) kiosk.kill('SIGKILL');
    }
  });
});
