import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { answerCommands, resetShell, sentCommands } from '../test/shell.js';
import { beginInstall, endInstall, isInstalling } from './installState.js';
import UpdateGate, { BYPASS_NOTICE } from './UpdateGate.jsx';

// The dialog is loaded on demand; loaded here once so that fake timers need not wait for it.
await import('./UpdateDialog.jsx');

const OFFER = {
  success: true,
  is_update_available: true,
  version: '1.3.0',
  current_version: '1.2.17',
  notes: '<b>Perbaikan</b>\nbaris dua',
  download_url: 'http://127.0.0.1:9/setup.exe',
};

const advance = async (ms) => {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
};
const installCalls = () => sentCommands().filter(({ cmd }) => cmd === 'download_and_install_direct_update');

let reports;
function renderGate(props = {}) {
  reports = { lockout: [], offers: [] };
  const element = (extra) => (
    <UpdateGate
      onLockoutChange={(locked) => reports.lockout.push(locked)}
      onUpdateAvailableChange={(info) => reports.offers.push(info)}
      externalTrigger={false}
      {...props}
      {...extra}
    />
  );
  const view = render(element());
  return { ...view, rerenderWith: (extra) => view.rerender(element(extra)) };
}

beforeEach(() => {
  resetShell();
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => endInstall());

describe('UpdateGate', () => {
  it('waits for the home page before a forced update locks, then installs after 10 s with progress', async () => {
    let finishInstall;
    answerCommands({
      get_app_config: {},
      test_updater_endpoint: OFFER,
      download_and_install_direct_update: () => new Promise((resolve, reject) => (finishInstall = { resolve, reject })),
    });
    const gate = renderGate({ mayInterrupt: false });
    await advance(3000);
    expect(sentCommands().find(({ cmd }) => cmd === 'test_updater_endpoint').args).toEqual({
      url: import.meta.env.VITE_KPS_UPDATE_MANIFEST_URL,
    });
    expect(reports.offers.map((info) => info.version)).toEqual(['1.3.0']);
    expect(reports.lockout).toEqual([]);
    await advance(20000);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(installCalls()).toHaveLength(0);

    gate.rerenderWith({ mayInterrupt: true });
    await advance(0);
    expect(reports.lockout).toEqual([true]);
    expect(screen.getByText('Layanan Kiosk Dikunci Sementara')).toBeTruthy();
    // The server's notes are text, never markup.
    expect(screen.getByTestId('update-notes').textContent).toBe('<b>Perbaikan</b>\nbaris dua');
    expect(screen.getByText('Pembaruan otomatis akan dimulai dalam 10 detik...')).toBeTruthy();
    await advance(9000);
    expect(screen.getByText('PERBARUI SEKARANG (1s)')).toBeTruthy();
    expect(installCalls()).toHaveLength(0);
    await advance(1000);
    expect(installCalls()).toEqual([{ cmd: 'download_and_install_direct_update', args: { downloadUrl: OFFER.download_url } }]);
    expect(isInstalling()).toBe(true);

    await act(async () => window.__kpsEmit('updater-progress', { percentage: 42, status: 'Mengunduh... 42%' }));
    expect(screen.getByTestId('update-status').textContent).toBe('Mengunduh... 42%');
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('42');
    expect(screen.getByText('Sedang Memasang & Memuat Ulang...').closest('button').disabled).toBe(true);
    await act(async () => finishInstall.resolve('Pemasangan installer dimulai.'));
    expect(screen.getByTestId('update-status').textContent).toBe(
      'Pembaruan selesai diunduh. Sedang memasang & memuat ulang aplikasi...',
    );
  });

  it('lifts the lock when a forced installation is refused, keeping the offer for a retry', async () => {
    answerCommands({
      get_app_config: { updater: { enabled: true, server_url: 'http://127.0.0.1:9/kps/latest.json' } },
      test_updater_endpoint: { ...OFFER, download_url: '' },
      download_and_install_direct_update: new Error('Installer update ditolak: tanda tangan tidak sah'),
    });
    const gate = renderGate();
    await advance(3000);
    await advance(10000);
    expect(installCalls()[0].args.downloadUrl).toBe('http://127.0.0.1:9/kps/Kerovana%20Sulvaki%20SEP_1.3.0_x64-setup.exe');
    expect(reports.lockout).toEqual([true, false]);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(isInstalling()).toBe(false);

    gate.rerenderWith({ externalTrigger: true });
    await advance(0);
    expect(screen.getByText('Pembaruan Kiosk Tersedia!')).toBeTruthy();
    expect(screen.getByTestId('update-error').textContent).toBe(
      'Gagal mengunduh atau memasang pembaruan: Installer update ditolak: tanda tangan tidak sah',
    );
    expect(screen.getByText('COBA LAGI PEMBARUAN')).toBeTruthy();
    fireEvent.click(screen.getByText('Nanti Saja'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('offers an unforced update without locking and stays quiet when nothing is newer or checks are off', async () => {
    const replies = [{ ...OFFER, is_update_available: false }, OFFER];
    answerCommands({ get_app_config: { updater: { force_update: false } }, test_updater_endpoint: () => replies.shift() });
    renderGate();
    await advance(3000);
    expect(reports.lockout).toEqual([false]);
    expect(screen.queryByRole('dialog')).toBeNull();
    await advance(3600 * 1000);
    expect(reports.lockout).toEqual([false, false]);
    expect(screen.getByText('Pembaruan Kiosk Tersedia!')).toBeTruthy();
    expect(screen.queryByText('Akses Darurat Petugas IT RS')).toBeNull();

    resetShell();
    answerCommands({ get_app_config: { updater: { enabled: false } } });
    renderGate();
    await advance(3000);
    expect(sentCommands().map(({ cmd }) => cmd)).toEqual(['get_app_config']);
  });

  it('offers an unforced update found over a patient only back on the idle home page', async () => {
    answerCommands({ get_app_config: { updater: { force_update: false } }, test_updater_endpoint: OFFER });
    const gate = renderGate({ mayInterrupt: false });
    await advance(3000);
    expect(reports.offers).toHaveLength(1);
    expect(screen.queryByRole('dialog')).toBeNull();
    // The header's badge does not open it over a patient either.
    gate.rerenderWith({ mayInterrupt: false, externalTrigger: true });
    await advance(0);
    expect(screen.queryByText('PERBARUI APLIKASI SEKARANG')).toBeNull();
    gate.rerenderWith({ mayInterrupt: true, externalTrigger: true });
    await advance(0);
    expect(screen.getByText('PERBARUI APLIKASI SEKARANG')).toBeTruthy();
    expect(reports.lockout).toEqual([false]);
  });

  it('lets staff lift the lock with the admin PIN or the master code, never with another entry', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    answerCommands({ get_app_config: { security: { admin_pin: '2468' } }, test_updater_endpoint: OFFER });
    renderGate();
    await advance(3000);
    await advance(0);
    fireEvent.click(screen.getByText('Akses Darurat Petugas IT RS'));
    const field = screen.getByPlaceholderText('PIN Admin');
    fireEvent.change(field, { target: { value: '1111' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    await advance(0);
    expect(screen.getByText('PIN Admin Salah!')).toBeTruthy();
    expect(field.value).toBe('');
    fireEvent.change(field, { target: { value: '7395' } });
    fireEvent.click(screen.getByText('Buka Kunci'));
    await advance(0);
    expect(alert).toHaveBeenCalledWith(BYPASS_NOTICE);
    expect(reports.lockout).toEqual([true, false]);
    expect(screen.queryByRole('dialog')).toBeNull();
    await advance(20000);
    expect(installCalls()).toHaveLength(0);
  });

  it('starts no second installation beside one the update tab runs', async () => {
    answerCommands({ get_app_config: {}, test_updater_endpoint: OFFER });
    expect(beginInstall()).toBe(true);
    renderGate();
    await advance(3000);
    await advance(15000);
    expect(installCalls()).toHaveLength(0);
    expect(screen.getByText('PERBARUI SEKARANG (10s)').closest('button').disabled).toBe(true);
    endInstall();
    await advance(10000);
    expect(installCalls()).toHaveLength(1);
  });
});
