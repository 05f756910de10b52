import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { SoundFeedback } from '../shared/SoundFeedback.js';
import { answerCommands, resetShell, sentCommands } from '../test/shell.js';
import AdmissionQueueScreen from './AdmissionQueueScreen.jsx';

beforeEach(() => {
  resetShell();
  vi.useFakeTimers();
});

// Lets pending replies settle, then moves the clock on.
const advance = async (ms) => {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
};
const countCalls = () => sentCommands().filter(({ cmd }) => cmd === 'get_total_antrian_loket_cmd');
const takeCalls = () => sentCommands().filter(({ cmd }) => cmd === 'ambil_antrian_loket_cmd');
const waitingShown = () => screen.getByTestId('waiting-count').textContent;

const TICKET = {
  nomor_antrian: 'A-012',
  total_menunggu: 7,
  created_at: '2026-03-04T09:05:07+07:00',
  tanggal_format: 'Wednesday, 04 March 2026',
  jam_format: '09:05',
};

describe('AdmissionQueueScreen', () => {
  it('polls the waiting count at once and every 4 s, keeping the last count on a failure', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const replies = [3, new Error('Gagal terhubung'), 5];
    answerCommands({ get_total_antrian_loket_cmd: () => replies.shift() ?? 5 });
    render(<AdmissionQueueScreen onBackToHome={() => {}} />);
    await advance(0);
    expect(waitingShown()).toBe('3');
    await advance(4000);
    expect(countCalls()).toHaveLength(2);
    expect(waitingShown()).toBe('3');
    expect(warn).toHaveBeenCalledWith('Gagal mengambil total antrian loket:', 'Gagal terhubung');
    await advance(4000);
    expect(waitingShown()).toBe('5');

    const click = vi.spyOn(SoundFeedback, 'playClick');
    fireEvent.click(screen.getByTitle('Segarkan data antrean'));
    await advance(0);
    expect(countCalls()).toHaveLength(4);
    expect(click).not.toHaveBeenCalled();
  });

  it('takes one number per press while busy and shows it with its times', async () => {
    let deliver;
    answerCommands({
      get_total_antrian_loket_cmd: 2,
      ambil_antrian_loket_cmd: () => new Promise((resolve) => (deliver = resolve)),
    });
    const success = vi.spyOn(SoundFeedback, 'playSuccess');
    render(<AdmissionQueueScreen onBackToHome={() => {}} />);
    await advance(0);
    const take = screen.getByText('AMBIL ANTREAN').closest('button');
    fireEvent.click(take);
    fireEvent.click(take);
    await advance(0);
    expect(takeCalls()).toEqual([{ cmd: 'ambil_antrian_loket_cmd', args: {} }]);
    expect(screen.getByText('Memproses Tiket...')).toBeTruthy();
    expect(screen.getByText('Menghubungi printer & sistem antrean')).toBeTruthy();
    expect(screen.getByRole('dialog', { name: 'Mencetak nomor antrean loket pendaftaran...' })).toBeTruthy();
    expect(screen.getByText('Memproses Tiket...').closest('button').disabled).toBe(true);

    await act(async () => deliver(TICKET));
    expect(success).toHaveBeenCalledTimes(1);
    expect(screen.getByText('NOMOR ANTREAN BERHASIL DIAMBIL')).toBeTruthy();
    expect(screen.getByText('Silakan simpan struk kertas yang telah keluar dari printer')).toBeTruthy();
    expect(screen.getByTestId('nomor-antrian').textContent).toBe('A-012');
    expect(screen.getByText('Wednesday, 04 March 2026')).toBeTruthy();
    expect(screen.getByText('Pukul 09:05 WIB')).toBeTruthy();
    expect(screen.getByText('Sisa Menunggu: 7 orang')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows the fixed offline alert whatever the backend said, then allows another try', async () => {
    answerCommands({
      get_total_antrian_loket_cmd: 0,
      ambil_antrian_loket_cmd: new Error('Server Antrean: Loket tutup'),
    });
    const error = vi.spyOn(SoundFeedback, 'playError');
    render(<AdmissionQueueScreen onBackToHome={() => {}} />);
    fireEvent.click(screen.getByText('AMBIL ANTREAN'));
    await advance(0);
    expect(error).toHaveBeenCalledTimes(1);
    const alert = screen.getByRole('dialog', { name: 'Server Antrean Offline' });
    expect(alert.textContent).toContain(
      'Gagal mengambil nomor antrean.\n\nSilakan lapor ke petugas yang ada bahwa server antrian sedang offline.',
    );
    expect(alert.textContent).not.toContain('Loket tutup');
    fireEvent.click(screen.getByText('MENGERTI'));
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByText('AMBIL ANTREAN'));
    await advance(0);
    expect(takeCalls()).toHaveLength(2);
  });

  it('returns home after 60 idle seconds, in the take view and in the result view alike', async () => {
    answerCommands({ get_total_antrian_loket_cmd: 1, ambil_antrian_loket_cmd: TICKET });
    const home = vi.fn();
    const { unmount } = render(<AdmissionQueueScreen onBackToHome={home} />);
    await advance(59_000);
    expect(home).not.toHaveBeenCalled();
    await advance(1_000);
    expect(home).toHaveBeenCalledTimes(1);
    unmount();

    render(<AdmissionQueueScreen onBackToHome={home} />);
    fireEvent.click(screen.getByText('AMBIL ANTREAN'));
    await advance(0);
    expect(screen.getByTestId('nomor-antrian')).toBeTruthy();
    await advance(59_000);
    expect(home).toHaveBeenCalledTimes(1);
    await advance(1_000);
    expect(home).toHaveBeenCalledTimes(2);
    // The count keeps polling in the result view and replaces the ticket's count.
    expect(countCalls().length).toBeGreaterThan(15);
    fireEvent.click(screen.getByText('Selesai & Kembali ke Menu Utama'));
    expect(home).toHaveBeenCalledTimes(3);
  });
});
