import { describe, expect, it } from 'vitest';

import {
  PORT_RANGE_TEXT,
  completeConfig,
  filterPoli,
  pinFromField,
  poliChipLabel,
  portFromField,
  scaledLogoSize,
  toggleExcludedPoli,
  toggleMenu,
} from './settingsRules.js';

const VCLAIM = `${import.meta.env.VITE_KPS_INSURER_HOST}/vclaim-rest`;
const ANTREAN = `${import.meta.env.VITE_KPS_INSURER_HOST}/antreanrs`;

describe('completing the configuration read on opening', () => {
  it('fills missing sections with their defaults and keeps everything else as read', () => {
    const read = { database: { host: 'db' }, hospital: { name: 'RS' }, satusehat: { port_web: '81' }, sep_pdf_dir: '' };
    const done = completeConfig(read);
    expect(done.menus).toEqual({ antrian_admisi: true, checkin_umum: true, checkin_mobilejkn: true, satusehat: true });
    expect(done.updater).toEqual({
      enabled: true,
      server_url: import.meta.env.VITE_KPS_UPDATE_MANIFEST_URL,
      auto_check: true,
      force_update: true,
    });
    expect(done.security).toEqual({ admin_pin: '5807', officer_pin: '5807' });
    expect(done.bpjs).toEqual({ cons_id: '', secret_key: '', user_key: '', base_url_vclaim: VCLAIM, base_url_antrean: ANTREAN });
    expect(done.excluded_poli).toEqual([]);
    expect(done.database).toBe(read.database);
    expect(done.satusehat).toBe(read.satusehat);
    expect(done.biometric).toBeUndefined();
    expect(read.menus).toBeUndefined();
  });

  it.each([
    ['   ', VCLAIM],
    ['', VCLAIM],
    [undefined, VCLAIM],
    ['https://dvlp.example/vclaim', 'https://dvlp.example/vclaim'],
  ])('a VClaim base of %j opens as %s', (stored, shown) => {
    const done = completeConfig({ bpjs: { cons_id: 'c', base_url_vclaim: stored, base_url_antrean: 'x' } });
    expect(done.bpjs).toEqual({ cons_id: 'c', base_url_vclaim: shown, base_url_antrean: 'x' });
  });

  it('keeps sections that are present, even when empty of switches', () => {
    const done = completeConfig({ menus: { satusehat: false }, updater: { enabled: false }, security: { admin_pin: '' }, excluded_poli: ['RAD'] });
    expect(done.menus).toEqual({ satusehat: false });
    expect(done.updater).toEqual({ enabled: false });
    expect(done.security).toEqual({ admin_pin: '' });
    expect(done.excluded_poli).toEqual(['RAD']);
  });
});

describe('database port field', () => {
  it.each([
    ['3307', { port: 3307 }],
    ['12.7', { port: 12 }],
    ['1', { port: 1 }],
    ['65535', { port: 65535 }],
    ['', { port: 3306 }],
    ['  ', { port: 3306 }],
    ['0', { port: 3306 }],
    ['abc', { port: 3306 }],
    ['70000', { error: PORT_RANGE_TEXT }],
    ['65536', { error: PORT_RANGE_TEXT }],
    ['-1', { error: PORT_RANGE_TEXT }],
  ])('%j gives %j', (text, expected) => {
    expect(portFromField(text)).toEqual(expected);
  });
});

describe('logo size', () => {
  it.each([
    [1000, 333, 320, 107],
    [400, 400, 320, 320],
    [200, 100, 200, 100],
    [333, 1000, 107, 320],
    [320, 320, 320, 320],
    [321, 10, 320, 10],
    [640, 1, 320, 1],
    [3, 960, 1, 320],
  ])('%i × %i is drawn at %i × %i', (width, height, newWidth, newHeight) => {
    expect(scaledLogoSize(width, height)).toEqual({ width: newWidth, height: newHeight });
  });
});

describe('menu and clinic editing', () => {
  it('stores a complete menu object on the first press when none is stored', () => {
    expect(toggleMenu(undefined, 'satusehat')).toEqual({
      antrian_admisi: true,
      checkin_umum: true,
      checkin_mobilejkn: true,
      satusehat: false,
    });
    expect(toggleMenu({ satusehat: false }, 'checkin_umum')).toEqual({ satusehat: false, checkin_umum: true });
  });

  it('adds clinics at the end and removes every copy', () => {
    let list = toggleExcludedPoli(undefined, 'RAD');
    list = toggleExcludedPoli(list, 'ANA');
    expect(list).toEqual(['RAD', 'ANA']);
    expect(toggleExcludedPoli(list, 'RAD')).toEqual(['ANA']);
    expect(toggleExcludedPoli(['X', 'ANA', 'X'], 'X')).toEqual(['ANA']);
  });

  const ROWS = [
    { kd_poli: 'ANA', nm_poli: 'POLI ANAK' },
    { kd_poli: 'GIG', nm_poli: 'POLI GIGI' },
    { kd_poli: 'RAD', nm_poli: 'RADIOLOGI' },
  ];
  it.each([
    ['gigi', ['GIG']],
    ['rad', ['RAD']],
    ['   ', ['ANA', 'GIG', 'RAD']],
    ['', ['ANA', 'GIG', 'RAD']],
    [' poli', []],
    ['poli ', ['ANA', 'GIG']],
    ['xyz', []],
  ])('search %j lists %j', (search, codes) => {
    expect(filterPoli(ROWS, search).map((row) => row.kd_poli)).toEqual(codes);
  });

  it('labels a chip by the clinic name when the clinic is listed', () => {
    expect(poliChipLabel(ROWS, 'RAD')).toBe('RADIOLOGI (RAD)');
    expect(poliChipLabel(ROWS, 'OLD')).toBe('OLD');
  });
});

describe('PIN field', () => {
  it.each([
    ['12ab', '12'],
    ['12345', '1234'],
    ['a1b2c3d4e5', '1234'],
    ['', ''],
  ])('%j stores %j', (typed, stored) => {
    expect(pinFromField(typed)).toBe(stored);
  });
});
