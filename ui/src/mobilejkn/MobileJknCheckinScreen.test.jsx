import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { answerCommands, resetShell, sentCommands } from '../test/shell.js';
import MobileJknCheckinScreen from './MobileJknCheckinScreen.jsx';
import { todayLocalDate } from './visitData.js';

beforeEach(() => {
  resetShell();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

const booking = (fields) => ({
  no_rawat: '2026/12/14/000001',
  norm: '000001',
  nomorkartu: '0001234567890',
  nama: 'SITI AMINAH',
  tgl_lahir: '1980-01-01',
  nohp: '081234567890',
  status_daftar: 'Lama',
  is_mjkn: true,
  tanggalperiksa: todayLocalDate(),
  kodedokter: '12345',
  namadokter: 'dr. Andi',
  kodepoli: 'INT',
  namapoli: 'Penyakit Dalam',
  nomorreferensi: '0301R0011226K000001',
  jeniskunjungan: '3. Kontrol',
  status: 'Belum',
  no_sep: '',
  ...fields,
});
const VALID = { response: { kode: '1', status: 'Peserta sudah validasi' } };
const NOT_VALID = { response: { kode: '0', status: 'Belum finger' } };
const TICKET = { no_rawat: '2026/12/14/000001', no_sep: '0301R0011226V000009', nm_pasien: 'SITI AMINAH' };
const CONFIG = { hospital: { name: 'RSU KEROVANA', location: 'kps', phone: '0245551234' }, biometric: { methods: 'both' } };

const search = (text) => {
  for (const key of text) fireEvent.keyDown(window, { key });
  fireEvent.keyDown(window, { key: 'Enter' });
};
const calls = (cmd) => sentCommands().filter((c) => c.cmd === cmd);

// Replies that the test hands out itself, in the order asked.
function deferred() {
  const pending = [];
  const ask = () => new Promise((resolve, reject) => pending.push({ resolve, reject }));
  return { ask, pending };
}

describe('MobileJknCheckinScreen', () => {
  it('checks in a valid participant with one call however often confirm is tapped', async () => {
    let finish;
    answerCommands({
      get_app_config: CONFIG,
      search_booking_mobilejkn: [booking({})],
      check_bpjs_fingerprint: VALID,
      focus_kiosk_window_cmd: null,
      process_checkin_mobilejkn: () => new Promise((resolve) => (finish = resolve)),
    });
    render(<MobileJknCheckinScreen onBackToHome={() => {}} />);
    search('000001');
    expect(await screen.findByText('Sidik Jari Valid (BPJS)')).toBeTruthy();
    const confirm = screen.getByRole('button', { name: /CHECK-IN & SEP/ });
    fireEvent.click(confirm);
    fireEvent.click(confirm);
    await waitFor(() => expect(calls('process_checkin_mobilejkn')).toHaveLength(1));
    const { payload } = calls('process_checkin_mobilejkn')[0].args;
    expect(payload.request.t_sep).toMatchObject({ diagAwal: 'Z09.0', noTelp: '081234567890' });
    expect(payload.no_rawat).toBe('2026/12/14/000001');
    await act(async () => finish(TICKET));
    expect(await screen.findByText('PEMBUATAN SEP BERHASIL!')).toBeTruthy();
    expect(calls('process_checkin_mobilejkn')).toHaveLength(1);
  });

  it("drops booking A's late status reply once booking B is selected", async () => {
    const fingerprint = deferred();
    answerCommands({
      get_app_config: CONFIG,
      search_booking_mobilejkn: ({ identifier }) => [
        booking(identifier === 'A' ? { nama: 'PASIEN A', nomorkartu: '1111111111111' } : { nama: 'PASIEN B', nomorkartu: '2222222222222' }),
      ],
      check_bpjs_fingerprint: fingerprint.ask,
    });
    render(<MobileJknCheckinScreen onBackToHome={() => {}} />);
    search('A');
    await screen.findByText('PASIEN A');
    search('B');
    await screen.findByText('PASIEN B');
    await act(async () => fingerprint.pending[0].resolve(VALID)); // A's answer, late
    expect(screen.queryByText('Sidik Jari Valid (BPJS)')).toBeNull();
    expect(screen.getByText('Memverifikasi Sidik Jari BPJS...')).toBeTruthy();
    await act(async () => fingerprint.pending[1].resolve(NOT_VALID));
    expect(await screen.findByText('VALIDASI BIOMETRIK BPJS')).toBeTruthy();
    expect(calls('check_bpjs_fingerprint').map((c) => c.args.noKartu)).toEqual(['1111111111111', '2222222222222']);
  });

  it("keeps booking A's late referral out of booking B's card and request", async () => {
    const referral = deferred();
    answerCommands({
      get_app_config: CONFIG,
      search_booking_mobilejkn: ({ identifier }) => [
        booking({
          nama: `PASIEN ${identifier}`,
          no_rawat: `RAWAT-${identifier}`,
          jeniskunjungan: '1. Rujukan FKTP',
          nomorreferensi: `REF-${identifier}`,
        }),
      ],
      search_rujukan_bpjs: ({ identifier }) => (identifier === 'REF-A' ? referral.ask() : new Error('201: tidak ada')),
      check_bpjs_fingerprint: VALID,
      focus_kiosk_window_cmd: null,
      process_checkin_mobilejkn: TICKET,
    });
    render(<MobileJknCheckinScreen onBackToHome={() => {}} />);
    search('A');
    await screen.findByText('PASIEN A');
    fireEvent.keyDown(window, { key: 'Escape' });
    search('B');
    await screen.findByText('PASIEN B');
    await act(async () =>
      referral.pending[0].resolve({ response: { rujukan: { noKunjungan: 'REF-A', diagnosa: { kode: 'J06', nama: 'ISPA' } } } }),
    );
    expect(screen.queryByText(/J06/)).toBeNull();
    fireEvent.click(await screen.findByRole('button', { name: /CHECK-IN & SEP/ }));
    await waitFor(() => expect(calls('process_checkin_mobilejkn')).toHaveLength(1));
    const tSep = calls('process_checkin_mobilejkn')[0].args.payload.request.t_sep;
    expect(tSep.rujukan.noRujukan).toBe('REF-B');
    expect(tSep.diagAwal).toBe('');
  });

  it('ignores a poll reply that arrives after the wait was cancelled', async () => {
    const poll = deferred();
    let polls = 0;
    answerCommands({
      get_app_config: CONFIG,
      search_booking_mobilejkn: [booking({})],
      check_bpjs_fingerprint: () => (polls++ === 0 ? NOT_VALID : poll.ask()),
      launch_biometric_cmd: null,
      focus_kiosk_window_cmd: null,
      process_checkin_mobilejkn: TICKET,
    });
    render(<MobileJknCheckinScreen onBackToHome={() => {}} />);
    search('000001');
    await screen.findByText('VALIDASI BIOMETRIK BPJS');
    fireEvent.click(screen.getByText('PENGENALAN WAJAH (FRISTA)'));
    expect(await screen.findByText('MENUNGGU SCAN WAJAH (FRISTA)')).toBeTruthy();
    await waitFor(() => expect(poll.pending).toHaveLength(1));
    fireEvent.click(screen.getByText('Batalkan & Kembali ke Layar KPS'));
    await act(async () => poll.pending[0].resolve(VALID));
    // Time for a late answer to show what it must not; one later still goes unseen on a loaded
    // machine, but the pause cannot fail the test.
    await act(() => new Promise((resolve) => setTimeout(resolve, 1700)));
    expect(screen.queryByText('VALIDASI BIOMETRIK BERHASIL!')).toBeNull();
    expect(calls('process_checkin_mobilejkn')).toHaveLength(0);
    expect(screen.getByText('Belum Validasi Sidik Jari Hari Ini')).toBeTruthy();
  });

  it('polls until the insurer reports the verification, then issues the SEP', async () => {
    const replies = [NOT_VALID, NOT_VALID, NOT_VALID, VALID];
    answerCommands({
      get_app_config: { ...CONFIG, hospital: { ...CONFIG.hospital, location: 'admisi' } },
      search_booking_mobilejkn: [booking({ jeniskunjungan: '1. Rujukan FKTP', nomorreferensi: 'R1' })],
      search_rujukan_bpjs: { response: { rujukan: { noKunjungan: 'R1', diagnosa: { kode: 'I10', nama: 'Hipertensi' } } } },
      check_bpjs_fingerprint: () => replies.shift() ?? VALID,
      launch_biometric_cmd: null,
      focus_kiosk_window_cmd: null,
      process_checkin_mobilejkn: TICKET,
    });
    render(<MobileJknCheckinScreen onBackToHome={() => {}} />);
    search('000001');
    await screen.findByText('VALIDASI BIOMETRIK BPJS');
    expect(await screen.findByText('I10 Hipertensi')).toBeTruthy();
    fireEvent.click(screen.getByText('SIDIK JARI (FINGERPRINT)')); // open at the admission desk
    expect(await screen.findByText('VALIDASI BIOMETRIK BERHASIL!')).toBeTruthy();
    expect(await screen.findByText('PEMBUATAN SEP BERHASIL!')).toBeTruthy();
    expect(calls('launch_biometric_cmd')[0].args).toEqual({ jenis: 'fingerprint', noKartu: '0001234567890' });
    expect(calls('process_checkin_mobilejkn')[0].args.payload.request.t_sep.diagAwal).toBe('I10');
  });

  it.each([
    ['a new patient at the kiosk', [booking({ status_daftar: 'Baru' })], {}, 'Pasien Baru Wajib ke Loket Admisi'],
    ['an excluded clinic', [booking({})], { excluded_poli: ['INT'] }, 'Pelayanan Dialihkan ke Loket Khusus'],
    ['a cancelled booking today', [booking({ status: 'batal' })], {}, 'Status Pendaftaran Dibatalkan (Batal)'],
  ])('refuses %s before any biometric step', async (_, bookings, extra, title) => {
    answerCommands({ get_app_config: { ...CONFIG, ...extra }, search_booking_mobilejkn: bookings });
    render(<MobileJknCheckinScreen onBackToHome={() => {}} />);
    search('000001');
    expect(await screen.findByText(title)).toBeTruthy();
    expect(calls('check_bpjs_fingerprint')).toHaveLength(0);
  });

  it('renders database texts as text, never as markup', async () => {
    answerCommands({
      get_app_config: CONFIG,
      search_booking_mobilejkn: [booking({ nama: '<img src=x onerror=alert(1)>', tgl_lahir: '' })],
    });
    render(<MobileJknCheckinScreen onBackToHome={() => {}} />);
    search('000001');
    expect(await screen.findByText('<img src=x onerror=alert(1)>')).toBeTruthy();
    expect(document.querySelector('img[src="x"]')).toBeNull();
    expect(screen.getByText('Bebas Validasi Biometrik (< 17 Tahun)')).toBeTruthy();
  });

  it('gives up after 60 s, brings the kiosk to the front and unlocks the fingerprint option', async () => {
    answerCommands({
      get_app_config: CONFIG,
      search_booking_mobilejkn: [booking({})],
      check_bpjs_fingerprint: NOT_VALID,
      launch_biometric_cmd: null,
      focus_kiosk_window_cmd: null,
    });
    render(<MobileJknCheckinScreen onBackToHome={() => {}} />);
    search('000001');
    await screen.findByText('TERKUNCI (COBA FRISTA DULU)');
    vi.useFakeTimers();
    fireEvent.click(screen.getByText('PENGENALAN WAJAH (FRISTA)'));
    await act(async () => {});
    expect(screen.getByTestId('biometric-countdown').textContent).toBe('60s');
    for (let second = 0; second < 60; second += 1) {
      await act(async () => vi.advanceTimersByTime(1000));
    }
    expect(screen.getByText('Waktu Validasi Habis')).toBeTruthy();
    expect(screen.getByText('CADANGAN (TERBUKA)')).toBeTruthy();
    expect(calls('focus_kiosk_window_cmd').length).toBeGreaterThan(0);
    // One status request at a time, the first 1.2 s after the launch: 50 in 60 s at most.
    expect(calls('check_bpjs_fingerprint').length - 1).toBeLessThanOrEqual(50);
  });
});

