import { describe, expect, it } from 'vitest';

import {
  classifyBookings,
  excludedClinicAlert,
  isExcludedClinic,
  newPatientAlert,
  noBookingAlert,
} from './bookingChecks.js';

const TODAY = '2026-12-14';
const booking = (fields) => ({
  nama: 'BUDI',
  norm: '000001',
  no_rawat: '2026/12/14/000001',
  tanggalperiksa: TODAY,
  status: 'Belum',
  no_sep: '',
  namapoli: 'Poli Penyakit Dalam',
  kodepoli: 'INT',
  namadokter: 'dr. Andi',
  kodedokter: '12345',
  ...fields,
});

describe('classifyBookings', () => {
  it.each([
    ['the first active booking without an SEP', [booking({ no_sep: '0301R0011226V000001' }), booking({ no_rawat: 'B' })], 'B'],
    ['an active booking before a cancelled one', [booking({ status: 'BATAL', no_rawat: 'A' }), booking({ no_rawat: 'B' })], 'B'],
    ['a booking without a status', [booking({ status: undefined, no_rawat: 'C' })], 'C'],
    ['a blank SEP number', [booking({ no_sep: '   ', no_rawat: 'D' })], 'D'],
    ["today's booking after another day's", [booking({ tanggalperiksa: '2026-12-13' }), booking({ no_rawat: 'E' })], 'E'],
  ])('selects %s', (_, bookings, noRawat) => {
    expect(classifyBookings(bookings, TODAY).candidate.no_rawat).toBe(noRawat);
  });

  it.each([
    [
      'every active booking has an SEP',
      [
        booking({ no_sep: 'SEP-1', namapoli: '', namadokter: '' }),
        booking({ no_sep: 'SEP-2', no_rawat: 'B' }),
      ],
      'info',
      'Pasien Sudah Memiliki SEP',
      'Pasien BUDI (RM: 000001)\nSUDAH MEMILIKI SEP RESMI pada hari ini (2026-12-14).\n\nNo. SEP: SEP-1\n' +
        'No. Rawat: 2026/12/14/000001\nPoli Tujuan: INT\nDokter: 12345\n\n' +
        'Silakan langsung menuju ke ruang tunggu poliklinik tujuan Anda.',
    ],
    [
      "all of today's bookings cancelled, any case",
      [booking({ status: 'Batal' }), booking({ status: 'BATAL', no_rawat: 'B' })],
      'warning',
      'Status Pendaftaran Dibatalkan (Batal)',
      'Pendaftaran pasien BUDI (No. RM: 000001, No. Rawat: 2026/12/14/000001) untuk hari ini berstatus DIBATALKAN (Batal).\n\n' +
        'Pasien dengan status batal tidak dapat menggunakan mesin kerovana sulvaki.\n\n' +
        'Jika Anda ingin mendapatkan pelayanan hari ini, silakan melakukan pendaftaran kembali melalui aplikasi Mobile JKN atau melapor ke Loket Admisi / Pendaftaran.',
    ],
    [
      'a cancelled booking of another day',
      [booking({ tanggalperiksa: '2026-12-15', status: 'Dibatalkan' })],
      'error',
      'Booking Dibatalkan',
      'Data booking Mobile JKN untuk pasien BUDI (RM: 000001) tercatat BATAL di sistem SIMRS.',
    ],
    [
      'a booking of another day',
      [booking({ tanggalperiksa: '2026-12-15' }), booking({ tanggalperiksa: '2026-12-16', status: 'Batal' })],
      'warning',
      'Tanggal Kunjungan Tidak Sesuai',
      'Data booking untuk pasien BUDI (RM: 000001) terdaftar untuk tanggal:\n📅 2026-12-15 (Bukan Hari Ini).\n\n' +
        'Check-in Mobile JKN sulvaki hanya dapat dilakukan pada tanggal pelayanan.',
    ],
  ])('refuses when %s', (_, bookings, type, title, message) => {
    expect(classifyBookings(bookings, TODAY)).toEqual({ alert: { type, title, message } });
  });
});

describe('noBookingAlert', () => {
  it.each([
    [
      'a BPJS patient by payer code',
      { nm_pasien: 'SITI', no_rkm_medis: '000001', kd_pj: 'BPJ', png_jawab: 'X' },
      'warning',
      'Silakan Daftar via Aplikasi Mobile JKN',
      'Halo SITI (No. RM: 000001),\n\nAnda terdaftar sebagai PASIEN BPJS di RSU KEROVANA, namun BELUM MEMILIKI PENDAFTARAN ANTREAN untuk hari ini.\n\n' +
        '📲 SILAKAN MENDAFTAR DAHULU MELALUI APLIKASI MOBILE JKN (m-JKN) agar Anda dapat langsung Check-in & Cetak SEP sulvaki tanpa perlu antre ke Loket Admisi.\n\n' +
        'Atau jika Anda membutuhkan bantuan pendaftaran langsung oleh petugas, silakan menuju ke Loket Admisi / Pendaftaran.',
    ],
    [
      'a BPJS patient by payer name',
      { nm_pasien: 'SITI', no_rkm_medis: '000003', kd_pj: 'PBI', png_jawab: 'bpjs pbi' },
      'warning',
      'Silakan Daftar via Aplikasi Mobile JKN',
      expect.stringContaining('Halo SITI (No. RM: 000003),'),
    ],
    [
      'any other patient',
      { nm_pasien: 'ANI', no_rkm_medis: '000002', kd_pj: 'UMU', png_jawab: 'UMUM' },
      'warning',
      'Pasien Belum Terdaftar Antrean Hari Ini',
      'Pasien ANI (No. RM: 000002) tercatat aktif dalam master data pasien SIMRS, namun BELUM MEMILIKI PENDAFTARAN ANTREAN periksa untuk hari ini.\n\n' +
        'Silakan menuju ke Loket Admisi / Pendaftaran untuk melakukan registrasi dan pemilihan poli tujuan.',
    ],
    [
      'no patient',
      null,
      'error',
      'Data Pasien / Booking Tidak Ditemukan',
      'Nomor "no. 999" tidak ditemukan pada data antrean Mobile JKN maupun master pasien SIMRS.\n\n' +
        'Jika Anda pasien baru atau belum melakukan booking, silakan menuju ke Loket Admisi / Pendaftaran.',
    ],
  ])('%s', (_, patient, type, title, message) => {
    expect(noBookingAlert(patient, 'no. 999', 'RSU KEROVANA')).toEqual({ type, title, message });
  });
});

describe('refusals of a candidate', () => {
  it('sends a new patient to the admission desk, naming the hospital', () => {
    expect(newPatientAlert(booking({}), 'RSU KEROVANA')).toEqual({
      type: 'warning',
      title: 'Pasien Baru Wajib ke Loket Admisi',
      message:
        'Pasien BUDI (RM: 000001) terdaftar sebagai PASIEN BARU.\n\n' +
        'Sesuai prosedur, pasien baru wajib melakukan verifikasi berkas dan registrasi awal di Loket Admisi / Pendaftaran RSU KEROVANA.\n\n' +
        'Silakan menuju ke loket pendaftaran / admisi.',
    });
  });

  it.each([
    [{ excluded_poli: ['INT'] }, booking({}), true],
    [{ excluded_poli: ['ANA'] }, booking({}), false],
    [{}, booking({}), false],
    [{ excluded_poli: [''] }, booking({ kodepoli: undefined }), true],
  ])('%j excludes %j: %s', (config, candidate, excluded) => {
    expect(isExcludedClinic(candidate, config)).toBe(excluded);
  });

  it('names the clinic, else its code, in the excluded-clinic warning', () => {
    expect(excludedClinicAlert(booking({ namapoli: '' }), 'RSU KEROVANA')).toEqual({
      type: 'warning',
      title: 'Pelayanan Dialihkan ke Loket Khusus',
      message:
        'Pendaftaran pemeriksaan untuk INT tidak dapat diproses melalui Kerovana Sulvaki.\n\n' +
        'Sesuai kebijakan pelayanan RSU KEROVANA, pemeriksaan ini memerlukan verifikasi berkas pengantar dokter dan penjadwalan khusus oleh petugas.\n\n' +
        '👉 Silakan langsung menuju ke Loket Pendaftaran / Petugas INT.',
    });
  });
});
