import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { answerCommands, resetShell, sentCommands } from '../test/shell.js';
import { formatAge, formatGender } from './ticketText.js';
import TicketView from './TicketView.jsx';

beforeEach(resetShell);

const settle = () => act(async () => {});

const JKN_TICKET = {
  nama_rs: 'Rsud Sulvaki',
  alamat_rs: 'Jl. Merdeka No. 1',
  no_rawat: '2026/03/04/000123',
  no_reg: '007',
  tgl_registrasi: '2026-03-04',
  jam_reg: '09:05:07',
  no_rkm_medis: '000456',
  nm_pasien: 'Siti Aminah',
  tgl_lahir: null,
  jk: 'Pria',
  umur: '36 Th 2 Bl 2 Hr',
  poli: 'PENYAKIT DALAM',
  dokter: 'dr. Budi',
  penjab: 'BPJS Kesehatan',
  no_sep: '0301R0010326V000123',
  no_rujukan: '',
  diagnosa: 'I10',
};

const UMUM_TICKET = { ...JKN_TICKET, jk: 'W', no_sep: null, no_rujukan: '0301', penjab: 'UMUM', umur: ' ' };

function backend({ hospital, print = 'preview' } = {}) {
  answerCommands({
    focus_kiosk_window_cmd: null,
    get_app_config: hospital === undefined ? {} : { hospital },
    print_ticket_cmd: print,
  });
}

describe('ticket texts', () => {
  it.each([
    [null, '-'],
    ['', '-'],
    ['L', 'Laki-laki'],
    ['laki-laki', 'Laki-laki'],
    ['LAKI', 'Laki-laki'],
    ['Pria', 'Laki-laki'],
    ['P', 'Perempuan'],
    ['PEREMPUAN', 'Perempuan'],
    ['wanita', 'Perempuan'],
    ['W', 'W'],
    ['l', 'l'],
  ])('gender %j shows %j', (jk, shown) => {
    expect(formatGender(jk)).toBe(shown);
  });

  it.each([
    ['2000-03-31', new Date(2026, 4, 15), '26 Th 1 Bl 14 Hr'],
    ['2000-03-31', new Date(2026, 4, 1), '26 Th 1 Bl 0 Hr'],
    ['1990-12-20', new Date(2026, 0, 10), '35 Th 0 Bl 21 Hr'],
    ['2026-03-04', new Date(2026, 2, 4), '0 Th 0 Bl 0 Hr'],
  ])('birth date %s seen on %s is %s', (born, now, age) => {
    expect(formatAge('ignored', born, now)).toBe(age);
  });

  it.each([
    ['12 Th', '1990/01/02', '12 Th'],
    ['12 Th', '1990-01', '12 Th'],
    ['12 Th', '1990-xx-02', '12 Th'],
    ['12 Th', null, '12 Th'],
    ['  ', null, '-'],
    [null, undefined, '-'],
  ])('umur %j with birth date %j shows %j', (umur, born, shown) => {
    expect(formatAge(umur, born, new Date(2026, 0, 1))).toBe(shown);
  });
});

describe('TicketView', () => {
  it('shows an SEP receipt without the empty referral and asks for the window in front once', async () => {
    backend({ hospital: { auto_print_barcode: true, show_print_button: true } });
    render(<TicketView ticket={JKN_TICKET} onDone={() => {}} />);
    await settle();
    expect(screen.getByText('PEMBUATAN SEP BERHASIL!')).toBeTruthy();
    expect(screen.getByText('Silakan ambil tiket antrean cetak di bawah mesin.')).toBeTruthy();
    expect(screen.getByText('BUKTI REGISTRASI & SEP BPJS')).toBeTruthy();
    expect(screen.getByText('RSUD SULVAKI')).toBeTruthy();
    expect(screen.getByText('SITI AMINAH')).toBeTruthy();
    expect(screen.getByText('Laki-laki')).toBeTruthy();
    expect(screen.getByText('0301R0010326V000123')).toBeTruthy();
    expect(screen.queryByText('No. Rujukan')).toBeNull();
    expect(screen.queryByText('Tanggal Lahir')).toBeNull();
    expect(screen.queryByText('I10')).toBeNull();
    expect(screen.getByText('CETAK ULANG')).toBeTruthy();
    const qr = screen.getByTestId('receipt-qr');
    expect(qr.getAttribute('height')).toBe('96');
    expect(sentCommands().filter(({ cmd }) => cmd === 'focus_kiosk_window_cmd')).toHaveLength(1);
  });

  it('shows a self-pay receipt and, with printing off and no button, sends the patient on', async () => {
    backend({ hospital: { auto_print_barcode: false, show_print_button: false } });
    const done = vi.fn();
    render(<TicketView ticket={UMUM_TICKET} onDone={done} />);
    await settle();
    expect(screen.getByText('REGISTRASI BERHASIL!')).toBeTruthy();
    expect(screen.getByText('BUKTI REGISTRASI RAWAT JALAN')).toBeTruthy();
    expect(screen.queryByText('No. SEP BPJS')).toBeNull();
    expect(screen.getByText('W')).toBeTruthy();
    expect(screen.getByText('Data pendaftaran tersimpan. Silakan langsung menuju ruang tunggu poliklinik.')).toBeTruthy();
    expect(screen.queryByText('CETAK KARCIS')).toBeNull();
    expect(screen.queryByText('CETAK ULANG')).toBeNull();
    fireEvent.click(screen.getByText('SELESAI'));
    expect(done).toHaveBeenCalledTimes(1);
  });

  it('keeps its defaults when the configuration has no hospital section, and honours given properties', async () => {
    backend({ hospital: undefined });
    render(<TicketView ticket={UMUM_TICKET} onDone={() => {}} />);
    await settle();
    expect(screen.getByText('CETAK ULANG')).toBeTruthy();

    resetShell();
    backend({ hospital: { auto_print_barcode: true, show_print_button: false } });
    render(<TicketView ticket={UMUM_TICKET} onDone={() => {}} autoPrint={false} showPrintButton />);
    await settle();
    expect(sentCommands().some(({ cmd }) => cmd === 'get_app_config')).toBe(false);
    expect(screen.getByText('CETAK KARCIS')).toBeTruthy();
    expect(
      screen.getByText('Data pendaftaran tersimpan. Tekan "Cetak Karcis" jika membutuhkan struk fisik.'),
    ).toBeTruthy();
  });

  it('prints the ticket as it came and shows the outcome', async () => {
    vi.useFakeTimers();
    let outcome = 'preview';
    answerCommands({
      focus_kiosk_window_cmd: null,
      get_app_config: { hospital: { auto_print_barcode: false } },
      print_ticket_cmd: () => outcome,
    });
    render(<TicketView ticket={JKN_TICKET} onDone={() => {}} />);
    await settle();
    fireEvent.click(screen.getByText('CETAK KARCIS'));
    await settle();
    expect(sentCommands().find(({ cmd }) => cmd === 'print_ticket_cmd').args).toEqual({ data: JKN_TICKET });
    expect(screen.getByRole('status').textContent).toBe('Struk berhasil dikirim ke printer!');
    act(() => vi.advanceTimersByTime(3000));
    fireEvent.click(screen.getByText('CETAK KARCIS'));
    await settle();
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.getByRole('status').textContent).toBe('Struk berhasil dikirim ke printer!');
    act(() => vi.advanceTimersByTime(500));
    expect(screen.queryByRole('status')).toBeNull();

    outcome = new Error("Printer 'POS-58' tidak ditemukan di Windows.");
    fireEvent.click(screen.getByText('CETAK KARCIS'));
    await settle();
    act(() => vi.advanceTimersByTime(10_000));
    expect(screen.getByRole('status').textContent).toBe(
      "Gagal mencetak: Printer 'POS-58' tidak ditemukan di Windows.",
    );
    expect(screen.getByText('CETAK KARCIS').closest('button').disabled).toBe(false);
  });
});
