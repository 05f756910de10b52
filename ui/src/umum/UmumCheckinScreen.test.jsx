import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { answerCommands, resetShell, sentCommands } from '../test/shell.js';
import UmumCheckinScreen from './UmumCheckinScreen.jsx';

beforeEach(resetShell);

const booking = (no, poli) => ({
  no_booking: no,
  no_rkm_medis: '000002',
  nm_pasien: 'ANI',
  png_jawab: 'UMUM',
  nm_poli: poli,
  nm_dokter: 'dr. Andi',
  kd_dokter: 'D001',
  kd_poli: 'INT',
});
const typeAndSearch = (text) => {
  for (const key of text) fireEvent.keyDown(window, { key });
  fireEvent.keyDown(window, { key: 'Enter' });
};
const calls = (cmd) => sentCommands().filter((c) => c.cmd === cmd);

describe('UmumCheckinScreen', () => {
  it('lists two bookings, picks one, returns to the list with Batal', async () => {
    answerCommands({ get_app_config: {}, search_booking_umum: [booking('B1', 'Poli Dalam'), booking('B2', 'Poli Anak')] });
    render(<UmumCheckinScreen onBackToHome={() => {}} />);
    typeAndSearch('000002');
    expect(await screen.findByText('PILIH POLIKLINIK TUJUAN:')).toBeTruthy();
    fireEvent.click(screen.getByText('Poli Anak'));
    expect(screen.getByText('Kode: B2')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Batal' }));
    expect(screen.getByText('PILIH POLIKLINIK TUJUAN:')).toBeTruthy();
  });

  it('registers once however often the patient taps or scans while the check-in runs', async () => {
    let finish;
    answerCommands({
      get_app_config: {},
      focus_kiosk_window_cmd: null,
      search_booking_umum: [booking('B1', 'Poli Dalam')],
      process_checkin_umum: () => new Promise((resolve) => (finish = resolve)),
    });
    render(<UmumCheckinScreen onBackToHome={() => {}} />);
    typeAndSearch('000002');
    const proceed = await screen.findByRole('button', { name: 'PROSES CHECK-IN' });
    fireEvent.click(proceed);
    fireEvent.click(proceed);
    typeAndSearch('000003');
    expect(screen.queryByTestId('idle-countdown')).toBeNull();
    expect(calls('process_checkin_umum')).toEqual([
      { cmd: 'process_checkin_umum', args: { noRkmMedis: '000002', kdDokter: 'D001', kdPoli: 'INT' } },
    ]);
    expect(calls('search_booking_umum')).toHaveLength(1);
    await act(async () => finish({ no_rawat: '2026/12/14/000009', nm_pasien: 'ANI', no_sep: '' }));
    expect(await screen.findByText('REGISTRASI BERHASIL!')).toBeTruthy();
  });

  it.each([
    [
      'no booking',
      [],
      'Data Tidak Ditemukan',
      'Tidak ditemukan booking registrasi aktif untuk No. RM/Booking "12AB" pada hari ini.',
    ],
    ['a database failure', new Error('Gagal koneksi'), 'Gagal Mencari Data', 'Terjadi kesalahan saat mencari data booking di database SIMRS.'],
  ])('answers %s with an alert and clears the entry', async (_, reply, title, text) => {
    answerCommands({ get_app_config: {}, search_booking_umum: reply });
    render(<UmumCheckinScreen onBackToHome={() => {}} />);
    typeAndSearch('12ab');
    expect(await screen.findByText(title)).toBeTruthy();
    expect(screen.getByText(new RegExp(text.replace(/[.()"/]/g, '.')))).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'MENGERTI' }));
    expect(screen.getByTestId('umum-input').textContent).toBe('_ _ _ _ _ _');
  });

  it('shows the backend text of a failed check-in and keeps the booking', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    answerCommands({
      get_app_config: {},
      search_booking_umum: [booking('B1', 'Poli Dalam')],
      process_checkin_umum: new Error('Gagal menyimpan registrasi: <b>x</b>'),
    });
    render(<UmumCheckinScreen onBackToHome={() => {}} />);
    typeAndSearch('000002');
    fireEvent.click(await screen.findByRole('button', { name: 'PROSES CHECK-IN' }));
    expect(await screen.findByText('Check-in Gagal')).toBeTruthy();
    expect(screen.getByText('Gagal menyimpan registrasi: <b>x</b>')).toBeTruthy();
    expect(screen.getByText('Kode: B1')).toBeTruthy();
  });
});
