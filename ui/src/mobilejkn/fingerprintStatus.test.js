import { describe, expect, it, vi } from 'vitest';

import { ageInYears, parseFingerprintStatus } from './fingerprintStatus.js';

describe('parseFingerprintStatus', () => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  it.each([
    ['kode "1" in the response object', { response: { kode: '1', status: 'OK' } }, true, 'OK'],
    ['numeric kode 1', { response: { kode: 1 } }, true, 'Peserta telah melakukan validasi biometrik hari ini'],
    ['a nested response', { response: { response: { code: '1', message: 'terverifikasi' } } }, true, 'terverifikasi'],
    ['a text with "telah validasi"', { response: 'Peserta telah validasi hari ini' }, true, 'Peserta telah validasi hari ini'],
    ['a text holding the JSON kode', { response: '{"kode":"1"}' }, true, '{"kode":"1"}'],
    [
      'kode 0 with a status',
      { response: { kode: '0', status: 'Peserta belum finger' } },
      false,
      'Peserta belum finger',
    ],
    ['kode 0 without a status', { response: { kode: '0', status: '' } }, false, 'Peserta belum melakukan validasi sidik jari hari ini'],
    ['"sudah validasi" in the status', { response: { kode: '0', status: 'Sudah Validasi' } }, true, 'Sudah Validasi'],
    ['the words anywhere in the reply', { metaData: { message: 'Peserta telah melakukan finger' }, response: { kode: '0' } }, true, 'Peserta telah melakukan validasi biometrik hari ini'],
    ['no reply', undefined, false, 'Peserta belum melakukan validasi sidik jari hari ini'],
  ])('%s', (_, reply, isValid, message) => {
    expect(parseFingerprintStatus(reply)).toEqual({ isValid, message });
  });
});

describe('ageInYears', () => {
  const on = new Date(2026, 11, 30);
  it.each([
    ['2010-12-31', 15],
    ['2009-12-30', 17],
    ['2009-12-31', 16],
    ['1990-05-12', 36],
    ['', 0],
    [undefined, 0],
    ['2010/12/31', 0],
    ['12-2010', 0],
    [' 2000-01-01 ', 26],
  ])('%j on 2026-12-30 is %s', (birth, age) => {
    expect(ageInYears(birth, on)).toBe(age);
  });

  it('reads parts that are not numbers as no age, which is never under 17', () => {
    expect(ageInYears('abcd-ef-gh', on)).toBeNaN();
    expect(ageInYears('abcd-ef-gh', on) < 17).toBe(false);
  });
});
