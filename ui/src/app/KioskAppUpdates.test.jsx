import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { answerCommands, resetShell, sentCommands } from '../test/shell.js';
import { endInstall } from '../update/installState.js';
import KioskApp from './KioskApp.jsx';

// Screens and dialogs loaded on demand, loaded here once so that fake timers need not wait.
await import('../update/UpdateDialog.jsx');
await import('../settings/SettingsScreen.jsx');

const advance = async (ms) => {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
};
const locked = () => screen.getByTestId('main-area').getAttribute('aria-disabled') === 'true';
const configReads = () => sentCommands().filter(({ cmd }) => cmd === 'get_app_config').length;

async function enterAdminPin() {
  const version = screen.getByTitle('Klik 5x untuk masuk ke menu Pengaturan Admin');
  for (let press = 0; press < 5; press += 1) fireEvent.click(version);
  for (const key of ['5', '8', '0', '7', 'Enter']) fireEvent.keyDown(window, { key });
  await advance(0);
}

beforeEach(() => {
  resetShell();
  endInstall();
  window.localStorage.clear();
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

describe('KioskApp with the update gate', () => {
  it('locks for a forced update only once the home page shows with no dialog open', async () => {
    answerCommands({
      get_app_config: { hospital: { name: 'RS' } },
      set_kiosk_mode_cmd: null,
      get_poliklinik_list_cmd: [],
      test_updater_endpoint: { success: true, is_update_available: true, version: '1.3.0', current_version: '1.2.17', notes: '', download_url: 'http://127.0.0.1:9/s' },
    });
    render(<KioskApp />);
    await advance(0);
    const version = screen.getByTitle('Klik 5x untuk masuk ke menu Pengaturan Admin');
    for (let press = 0; press < 5; press += 1) fireEvent.click(version);
    await advance(3000);
    expect(screen.getByText('Update Baru')).toBeTruthy();
    expect(locked()).toBe(false);
    expect(screen.queryByText('Layanan Kiosk Dikunci Sementara')).toBeNull();

    fireEvent.click(screen.getByLabelText('Tutup'));
    await advance(0);
    expect(locked()).toBe(true);
    expect(screen.getByText('Layanan Kiosk Dikunci Sementara')).toBeTruthy();
  });

  it('reloads the configuration when settings are left by the footer button', async () => {
    answerCommands({
      get_app_config: { hospital: { name: 'RS' }, updater: { enabled: false } },
      set_kiosk_mode_cmd: null,
      get_poliklinik_list_cmd: [],
    });
    render(<KioskApp />);
    await advance(0);
    await enterAdminPin();
    await advance(0);
    expect(screen.getByText('PENGATURAN SISTEM KIOSK')).toBeTruthy();
    const before = configReads();
    fireEvent.click(screen.getByText('KEMBALI KE BERANDA'));
    await advance(0);
    expect(configReads()).toBe(before + 1);
    expect(sentCommands().at(-1)).toEqual({ cmd: 'set_kiosk_mode_cmd', args: { enable: true } });
    expect(screen.getByText('Selamat Datang Di Kerovana Pasien Sulvaki')).toBeTruthy();
  });
});
