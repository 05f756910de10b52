// The browser-test harness: the built page served by kps-page-server (the real dispatcher behind
// POST /invoke/<command>) and Debian's Chromium driven by playwright-core. An init script puts a
// shim where the kiosk window's "kps" message handler would be, so the page code runs unchanged.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { chromium } from 'playwright-core';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through ctest`);
  return value;
}

export const artifactsDir = process.env.KPS_E2E_ARTIFACTS ?? join(tmpdir(), 'kps-e2e');

// A fresh home for the backend so that it reads no configuration of this machine: its own
// application-data folder, no volumes to import a technician's file from, and a working folder
// without one. Web requests to anything but the loopback address (the built-in update manifest,
// the insurer's default addresses) go to a proxy address where nothing listens, so they fail at
// once and never leave the machine.
const NOWHERE = 'http://127.0.0.1:9';

// The bound of every wait for a page state or a started program (see launchKioskBrowser).
export const WAIT_BOUND_MS = 180_000;
export function isolatedEnv(home) {
  return {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    APPDATA: join(home, 'AppData'),
    KPS_VOLUME_ROOTS: join(home, 'no-volumes'),
    http_proxy: NOWHERE,
    https_proxy: NOWHERE,
    HTTPS_PROXY: NOWHERE,
    no_proxy: '127.0.0.1,localhost',
    NO_PROXY: '127.0.0.1,localhost',
  };
}

// `devUpdaterKey`: the server is built with the development updater key (its secret is
// tests/fixtures/updater/dev.key), as a kiosk that accepts test installers; the kiosk's own build
// has no key and refuses every installer.
export async function startPageServer({ devUpdaterKey = false } = {}) {
  const home = mkdtempSync(join(tmpdir(), 'kps-e2e-home-'));
  const env = isolatedEnv(home);
  const program = required(devUpdaterKey ? 'KPS_PAGE_SERVER_DEV_KEY' : 'KPS_PAGE_SERVER');
  const server = spawn(program, [required('KPS_UI_DIST')], {
    env,
    cwd: home,
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: server.stdout });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('kps-page-server never announced its address')), WAIT_BOUND_MS);
    server.once('exit', (code) => reject(new Error(`kps-page-server exited early with code ${code}`)));
    lines.once('line', (line) => {
      clearTimeout(timer);
      const match = /^KPS_PAGE_SERVER (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(line);
      if (match) resolve(match[1]);
      else reject(new Error(`unexpected first line from kps-page-server: ${line}`));
    });
  });
  return {
    url,
    home,
    // Runs the real dispatcher once more, outside the browser and with the same configuration
    // folder, as the reference for a call's answer.
    invokeDirectly(command, args = {}) {
      const run = spawnSync(required('KPS_INVOKE'), [command, JSON.stringify(args)], { env, cwd: home, encoding: 'utf8' });
      return JSON.parse(run.stdout.trim());
    },
    // Resolves with the server's exit code once it has ended by itself (a started update
    // installer ends the kiosk).
    exited: new Promise((resolve) => server.once('exit', (code) => resolve(code))),
    async stop() {
      if (server.exitCode === null && server.signalCode === null) {
        const exited = new Promise((resolve) => server.once('exit', resolve));
        server.stdin.end(); // the server stops when its standard input closes
        const timer = setTimeout(() => server.kill('SIGKILL'), 10_000);
        await exited;
        clearTimeout(timer);
      }
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// Stands in for the kiosk window's message handler: each page call is posted to the test server;
// a rejection is an Error carrying the backend's text, as in the kiosk window. Every call and its
// answer is recorded in window.__kpsCalls for the tests to read. Backend events are fetched from
// the server every 100 ms and before each reply is handed over, passed to the page's event entry
// as the kiosk window does, and recorded in window.__kpsEvents.
function shellShim() {
  window.__kpsCalls = [];
  window.__kpsEvents = [];
  let seen = 0;
  let delivering = Promise.resolve();
  // One fetch at a time, so that every event is delivered once and in order.
  const deliverEvents = () => {
    delivering = delivering.then(async () => {
      try {
        const response = await fetch(`/events?after=${seen}`);
        const { next, events } = await response.json();
        seen = next;
        for (const { event, payload } of events) {
          window.__kpsEvents.push({ event, payload });
          window.__kpsEmit?.(event, payload);
        }
      } catch {
        // The server is gone (an update installer ended it) or busy: try again later.
      }
    });
    return delivering;
  };
  const pollEvents = () => deliverEvents().then(() => setTimeout(pollEvents, 100));
  setTimeout(pollEvents, 100);
  window.webkit = {
    messageHandlers: {
      kps: {
        async postMessage(message) {
          const response = await fetch(`/invoke/${message.cmd}`, {
            method: 'POST',
            headers: { 'content-type': 'application/json' },
            body: JSON.stringify(message.args),
          });
          const answer = await response.json();
          // Events a command emitted reach the page before its reply, as in the kiosk window.
          await deliverEvents();
          window.__kpsCalls.push({ cmd: message.cmd, args: message.args, ...answer });
          if (Object.hasOwn(answer, 'error')) throw new Error(answer.error);
          return answer.ok;
        },
      },
    },
  };
}

export async function launchKioskBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'kps-e2e-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.KPS_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    viewport: { width: 1280, height: 800 },
    locale: 'id-ID',
  });
  await context.addInitScript(shellShim);
  // A wait ends when what it waits for shows; this bound only turns a page that never gets there
  // into a failure naming what it waited for, and is far beyond any loaded machine's delay.
  context.setDefaultTimeout(WAIT_BOUND_MS);
  let current = null;
  return {
    context,
    // A new page, in place of the one this gave out before, which is closed: a page left open
    // goes on polling the backend every 100 ms and running its screen's timers and frames beside
    // the test's own page.
    async newPage() {
      await current?.close();
      current = await context.newPage();
      return current;
    },
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Loads the page and waits until its start-up (configuration read and placement) is done.
export async function openKiosk(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.__kpsCalls.some((call) => call.cmd === 'set_kiosk_mode_cmd'));
}

export function screenshotPath(name) {
  mkdirSync(artifactsDir, { recursive: true });
  return join(artifactsDir, name);
}

// Stops the page's clock a moment ahead of its own time, so that from here on the page's time
// moves only when the test moves it. The clock only moves forward, and on a loaded machine
// that moment can have passed before the request arrives: each miss aims further ahead.
// Waits until the element's whole text is `text`. What a page timer changes shows once React has
// rendered it, a task after the timer ran, so a read straight after page.clock.runFor can still
// find the old text.
export async function textShown(locator, text) {
  const exactly = new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
  await locator.filter({ hasText: exactly }).waitFor();
}

export async function pauseClock(page) {
  for (let ahead = 1000; ; ahead *= 2) {
    const now = await page.evaluate(() => Date.now());
    try {
      await page.clock.pauseAt(now + ahead);
      return;
    } catch (error) {
      if (!String(error).includes('Cannot fast-forward to the past') || ahead >= 64_000) throw error;
    }
  }
}
