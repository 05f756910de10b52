import { describe, expect, it } from 'vitest';

import { countdownTick, installerAddress, isForcedUpdate, manifestAddress, updateInfoFrom } from './updateRules.js';

const BUILT_IN = import.meta.env.VITE_KPS_UPDATE_MANIFEST_URL;

describe('forced countdown', () => {
  it.each([
    [10, 9, false],
    [2, 1, false],
    [1, 0, true],
    [0, 0, true],
  ])('a tick at %i gives %i (ends: %s)', (seconds, next, done) => {
    expect(countdownTick(seconds)).toEqual({ seconds: next, done });
  });

  it('installs after ten ticks from 10', () => {
    let state = { seconds: 10, done: false };
    let ticks = 0;
    while (!state.done) {
      state = countdownTick(state.seconds);
      ticks += 1;
    }
    expect(ticks).toBe(10);
  });
});

describe('update addresses', () => {
  it.each([
    [{ updater: { server_url: 'http://10.0.0.5/latest.json' } }, 'http://10.0.0.5/latest.json'],
    [{ updater: { server_url: '' } }, BUILT_IN],
    [{}, BUILT_IN],
  ])('%j asks %s', (config, address) => {
    expect(manifestAddress(config)).toBe(address);
  });

  it.each([
    ['http://h/kps/latest.json', 'http://h/kps/Kerovana%20Sulvaki%20SEP_1.3.0_x64-setup.exe'],
    ['http://h/latest.json/latest.json', 'http://h/Kerovana%20Sulvaki%20SEP_1.3.0_x64-setup.exe/latest.json'],
    ['http://h/manifest', 'http://h/manifest'],
  ])('the installer beside %s is %s', (manifest, installer) => {
    expect(installerAddress(manifest, '1.3.0')).toBe(installer);
  });

  it('fills empty notes and installer address of an offer', () => {
    const reply = { version: '1.3.0', current_version: '1.2.17', notes: '', download_url: '' };
    expect(updateInfoFrom(reply, 'http://h/latest.json')).toEqual({
      version: '1.3.0',
      current_version: '1.2.17',
      notes: 'Pembaruan sistem Kiosk Kerovana Sulvaki SEP',
      download_url: 'http://h/Kerovana%20Sulvaki%20SEP_1.3.0_x64-setup.exe',
    });
  });

  it.each([
    [{}, true],
    [{ updater: {} }, true],
    [{ updater: { force_update: true } }, true],
    [{ updater: { force_update: false } }, false],
  ])('%j is forced: %s', (config, forced) => {
    expect(isForcedUpdate(config)).toBe(forced);
  });
});
