import { describe, expect, it } from 'vitest';

import { FALLBACK_KODE_PPK, KONTROL_PPK_PREFIXES } from './jknSettings.js';
import {
  buildMobileJknCheckinPayload,
  isAntarRsVisit,
  isKontrolVisit,
  normalizeBookingIdentifier,
  normalizeSepPhone,
  todayLocalDate,
} from './visitData.js';

const base64 = (text) => Buffer.from(text, 'utf8').toString('base64');
const qr = base64(JSON.stringify({ nokapst: '0001234567890', tglperiksa: '2026-12-14', kodepoli: 'INT' }));
const hospital = KONTROL_PPK_PREFIXES[0];
const letter = `${hospital}1226K000123`;

describe('normalizeBookingIdentifier', () => {
  it.each([
    ['no. 0004567', '0004567'],
    ['NO 98', '98'],
    ['  No.123 ', '123'],
    ['No.  0301R0011226K000123', '0301R0011226K000123'],
    ['abc-12/x', 'abc-12/x'],
    ['NOMOR', 'NOMOR'],
    [qr, '0001234567890'],
    [`No. ${qr}`, '0001234567890'],
    ['A'.repeat(40), 'A'.repeat(40)],
    ['x'.repeat(39) + '!', 'x'.repeat(39) + '!'],
    [base64(JSON.stringify({ nokapst: '' })) + 'AAAA', base64(JSON.stringify({ nokapst: '' })) + 'AAAA'],
    [base64(JSON.stringify({ other: '0001234567890', padding: 'xxxxxxxx' })), base64(JSON.stringify({ other: '0001234567890', padding: 'xxxxxxxx' }))],
    ['', ''],
  ])('%j -> %j', (input, expected) => {
    expect(normalizeBookingIdentifier(input)).toBe(expected);
  });
});

describe('visit kinds', () => {
  it.each([
    [{ jeniskunjungan: '3. Kontrol' }, true, false],
    [{ jeniskunjungan: 'KONTROL ulang' }, true, false],
    [{ jeniskunjungan: '1. Rujukan FKTP', nomorreferensi: letter }, true, false],
    [{ jeniskunjungan: '1. Rujukan FKTP', nomorreferensi: letter.toLowerCase() }, false, false],
    [{ jeniskunjungan: '1', nomorreferensi: `${letter}0` }, false, false],
    [{ jeniskunjungan: '1', nomorreferensi: `9999X999${letter.slice(8)}` }, false, false],
    [{ jeniskunjungan: '4. Rujukan Antar RS' }, false, true],
    [{ jeniskunjungan: 'rujukan antar rs' }, false, true],
    [{ jeniskunjungan: '2. Rujukan Internal' }, false, false],
    [{}, false, false],
  ])('%j: control %s, inter-hospital %s', (booking, kontrol, antarRs) => {
    expect(isKontrolVisit(booking)).toBe(kontrol);
    expect(isAntarRsVisit(booking)).toBe(antarRs);
  });
});

describe('normalizeSepPhone', () => {
  it.each([
    ['+62 812-3456-7890', 'FB', '081234567890'],
    ['812345678', 'FB', '0812345678'],
    ['1234567', 'FB', 'FB'],
    ['00628123456789012', 'FB', '0812345678901'],
    ['081234567890', 'FB', '081234567890'],
    ['08123456789012345', 'FB', '0812345678901'],
    ['', 'FB', 'FB'],
    [undefined, '021 555', '021 555'],
    ['telp: -', 'FB', 'FB'],
  ])('%j (fallback %j) -> %j', (phone, fallback, expected) => {
    expect(normalizeSepPhone(phone, fallback)).toBe(expected);
  });
});

describe('buildMobileJknCheckinPayload', () => {
  const booking = {
    no_rawat: '2026/12/14/000001',
    norm: '000001',
    nomorkartu: '0001234567890',
    nohp: '',
    no_tlp: '+62 812 3456 7890',
    tanggalperiksa: '2026-12-14',
    kodedokter: '12345',
    kodepoli: 'INT',
    nomorreferensi: '0301U0011226P000001',
    jeniskunjungan: '1. Rujukan FKTP',
  };
  const detail = {
    noRujukan: 'R-1',
    tglRujukan: '2026-11-30',
    ppkRujukan: '0301U001',
    diagAwal: 'I10',
    namaDiagAwal: 'Hipertensi',
    asalRujukan: '1',
    noTelepon: '',
  };

  it('fills an ordinary visit from the referral, keys in their fixed order', () => {
    const payload = buildMobileJknCheckinPayload({ booking, rujukanDetail: detail, hospitalPhone: '0245551234' });
    expect(Object.keys(payload)).toEqual(['request', 'kdPoliRS', 'kdDokterRS', 'norm', 'no_rawat']);
    expect(Object.keys(payload.request.t_sep)).toEqual([
      'noKartu', 'tglSep', 'ppkPelayanan', 'jnsPelayanan', 'klsRawat', 'noMR', 'rujukan', 'catatan', 'diagAwal',
      'poli', 'cob', 'katarak', 'jaminan', 'tujuanKunj', 'flagProcedure', 'kdPenunjang', 'assesmentPel', 'skdp',
      'dpjpLayan', 'noTelp', 'user',
    ]);
    expect(payload).toEqual({
      request: {
        t_sep: {
          noKartu: '0001234567890',
          tglSep: '2026-12-14',
          ppkPelayanan: FALLBACK_KODE_PPK,
          jnsPelayanan: '2',
          klsRawat: { klsRawatHak: '', klsRawatNaik: '', pembiayaan: '', penanggungJawab: '' },
          noMR: '000001',
          rujukan: { asalRujukan: '1', tglRujukan: '2026-11-30', noRujukan: 'R-1', ppkRujukan: '0301U001' },
          catatan: '-',
          diagAwal: 'I10',
          poli: { tujuan: 'INT', eksekutif: '0' },
          cob: { cob: '0' },
          katarak: { katarak: '0' },
          jaminan: { lakaLantas: '0' },
          tujuanKunj: '0',
          flagProcedure: '',
          kdPenunjang: '',
          assesmentPel: '',
          skdp: { noSurat: '', kodeDPJP: '' },
          dpjpLayan: '12345',
          noTelp: '081234567890',
          user: 'WKJavkxgzb',
        },
      },
      kdPoliRS: 'INT',
      kdDokterRS: '12345',
      norm: '000001',
      no_rawat: '2026/12/14/000001',
    });
  });

  it.each([
    [
      'a control visit',
      { ...booking, jeniskunjungan: '3. Kontrol', nomorreferensi: letter },
      detail,
      {
        catatan: 'KONTROL ULANG POLIKLINIK',
        diagAwal: 'Z09.0',
        tujuanKunj: '2',
        assesmentPel: '5',
        skdp: { noSurat: letter, kodeDPJP: '12345' },
      },
    ],
    [
      'an inter-hospital visit whose referral says first level',
      { ...booking, jeniskunjungan: '4. Rujukan Antar RS' },
      detail,
      { rujukan: { asalRujukan: '2', tglRujukan: '2026-11-30', noRujukan: 'R-1', ppkRujukan: '0301U001' } },
    ],
    [
      'a visit without referral data',
      booking,
      null,
      {
        diagAwal: '',
        rujukan: {
          asalRujukan: '1',
          tglRujukan: '2026-12-14',
          noRujukan: '0301U0011226P000001',
          ppkRujukan: FALLBACK_KODE_PPK,
        },
      },
    ],
    ['a referral phone first', booking, { ...detail, noTelepon: '0857 1111 2222' }, { noTelp: '085711112222' }],
    ['the hospital phone when no phone is usable', { ...booking, no_tlp: '12' }, detail, { noTelp: '0245551234' }],
  ])('%s', (_, visit, rujukanDetail, expected) => {
    const tSep = buildMobileJknCheckinPayload({ booking: visit, rujukanDetail, hospitalPhone: '0245551234' }).request.t_sep;
    expect(tSep).toMatchObject(expected);
  });
});

describe('todayLocalDate', () => {
  it.each([
    [new Date(2026, 0, 5, 23, 59), '2026-01-05'],
    [new Date(2026, 11, 31, 0, 0), '2026-12-31'],
  ])('%s -> %s', (date, expected) => {
    expect(todayLocalDate(date)).toBe(expected);
  });
});
