import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { SoundFeedback } from '../shared/SoundFeedback.js';
import { answerCommands, resetShell, sentCommands } from '../test/shell.js';
import KioskApp from './KioskApp.jsx';
import { isKioskPlacement } from './placement.js';

beforeEach(resetShell);

const kioskModeRequests = () =>
  sentCommands()
    .filter(({ cmd }) => cmd === 'set_kiosk_mode_cmd')
    .map(({ args }) => args.enable);

const tileIds = () => [...document.querySelectorAll('[data-tile]')].map((tile) => tile.dataset.tile);

describe('placement', () => {
  it.each([
    [{ hospital: { location: ' KPS ' } }, true],
    [{ hospital: { location: 'kps' } }, true],
    [{ hospital: { location: '' } }, true],
    [{ hospital: {} }, true],
    [{}, true],
    [null, true],
    [{ hospital: { location: 'admisi' } }, false],
    [{ hospital: { location: 'lobby-2' } }, false],
    [{ hospital: { location: '   ' } }, false],
  ])('%j is kiosk placement: %s', (config, kiosk) => {
    expect(isKioskPlacement(config)).toBe(kiosk);
  });
});

describe('KioskApp start-up', () => {
  it('loads the configuration, shows it and applies its placement', async () => {
    answerCommands({
      get_app_config: { hospital: { name: 'RSUD Sulvaki', location: 'admisi' } },
      set_kiosk_mode_cmd: null,
    });
    render(<KioskApp />);
    expect(await screen.findByText('RSUD Sulvaki')).toBeTruthy();
    await waitFor(() => expect(kioskModeRequests()).toEqual([false]));
    expect(sentCommands()[0]).toEqual({ cmd: 'get_app_config', args: {} });
  });

  it('starts in kiosk placement on the fallback configuration when the read fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    answerCommands({ get_app_config: new Error('broken file'), set_kiosk_mode_cmd: new Error('no window') });
    render(<KioskApp />);
    expect(await screen.findByText('RUMAH SAKIT UMUM')).toBeTruthy();
    await waitFor(() => expect(kioskModeRequests()).toEqual([true]));
    await waitFor(() => expect(warn).toHaveBeenCalledWith('Gagal mengatur mode kiosk:', 'no window'));
    expect(tileIds()).toEqual(['antrian-admisi', 'checkin-umum', 'checkin-mobilejkn', 'satusehat']);
  });

  it('toggles the placement with F11, starting from kiosk before the configuration arrives', async () => {
    let deliverConfig;
    answerCommands({
      get_app_config: () => new Promise((resolve) => (deliverConfig = resolve)),
      set_kiosk_mode_cmd: null,
    });
    render(<KioskApp />);
    const f11 = fireEvent.keyDown(window, { key: 'F11', cancelable: true });
    expect(f11).toBe(false); // the browser's own F11 action is suppressed
    await waitFor(() => expect(kioskModeRequests()).toEqual([false]));

    await act(async () => deliverConfig({ hospital: { location: 'admisi' } }));
    await waitFor(() => expect(kioskModeRequests()).toEqual([false, false]));
    fireEvent.keyDown(window, { key: 'F11' });
    fireEvent.keyDown(window, { key: 'F11' });
    await waitFor(() => expect(kioskModeRequests()).toEqual([false, false, true, false]));
  });
});

describe('home tiles', () => {
  const showWith = async (menus) => {
    answerCommands({ get_app_config: { hospital: { name: 'RS Tiles' }, menus }, set_kiosk_mode_cmd: null });
    render(<KioskApp />);
    await screen.findByText('RS Tiles');
  };

  it('shows no tile when every flag is off, but keeps the greeting', async () => {
    await showWith({ antrian_admisi: false, checkin_umum: false, checkin_mobilejkn: false, satusehat: false });
    expect(tileIds()).toEqual([]);
    expect(screen.getByText('Selamat Datang Di Kerovana Pasien Sulvaki')).toBeTruthy();
  });

  it('keeps the fixed order whichever tiles are hidden, with a grid for their number', async () => {
    await showWith({ antrian_admisi: false, checkin_umum: true, satusehat: true });
    expect(tileIds()).toEqual(['checkin-umum', 'checkin-mobilejkn', 'satusehat']);
    expect(screen.getByTestId('home-tiles').className).toContain('md:grid-cols-3');
  });

  it('centres a single tile', async () => {
    await showWith({ antrian_admisi: false, checkin_umum: false, checkin_mobilejkn: false, satusehat: true });
    expect(tileIds()).toEqual(['satusehat']);
    expect(screen.getByTestId('home-tiles').className).toContain('mx-auto');
  });

  it.each([
    ['CHECK-IN UMUM', 'CHECK-IN PASIEN UMUM'],
    ['CHECK-IN MOBILE JKN', 'Petunjuk Check-in Mobile JKN'],
    ['AKTIVASI SATUSEHAT', 'AKTIVASI SATUSEHAT MOBILE'],
  ])('opens the screen of the tile %s when it is first chosen', async (tile, heading) => {
    await showWith(undefined);
    fireEvent.click(screen.getByText(tile));
    expect(await screen.findByText(heading)).toBeTruthy();
  });
});

describe('staff dialogs of the frame', () => {
  const start = async (config, replies = {}) => {
    answerCommands({ get_app_config: config, set_kiosk_mode_cmd: null, ...replies });
    render(<KioskApp />);
    await screen.findByText(config.hospital.name);
  };
  const typePin = (pin) => {
    for (const key of pin) fireEvent.keyDown(window, { key });
    fireEvent.keyDown(window, { key: 'Enter' });
  };

  it('opens the admin PIN dialog on the fifth press of the version button', async () => {
    await start({ hospital: { name: 'RS Admin' }, security: { admin_pin: '2468' } });
    const version = screen.getByTitle('Klik 5x untuk masuk ke menu Pengaturan Admin');
    for (let press = 0; press < 5; press += 1) fireEvent.click(version);
    expect(screen.getByText('MASUKKAN PIN ADMIN')).toBeTruthy();
    typePin('1357');
    expect(screen.getByText('PIN salah! Silakan coba lagi.')).toBeTruthy();
    typePin('2468');
    expect(screen.queryByText('MASUKKAN PIN ADMIN')).toBeNull();
  });

  it('keeps an admin PIN typed over a search screen out of the search beneath', async () => {
    await start(
      { hospital: { name: 'RS Admin' }, security: { admin_pin: '2468' } },
      { search_booking_mobilejkn: [], get_pasien_info: null },
    );
    fireEvent.click(screen.getByText('CHECK-IN MOBILE JKN'));
    await screen.findByText('Petunjuk Check-in Mobile JKN');
    const version = screen.getByTitle('Klik 5x untuk masuk ke menu Pengaturan Admin');
    for (let press = 0; press < 5; press += 1) fireEvent.click(version);
    typePin('1357');
    expect(screen.getByText('PIN salah! Silakan coba lagi.')).toBeTruthy();
    expect(screen.getByTestId('jkn-input').textContent).not.toContain('1357');
    expect(sentCommands().some(({ cmd }) => cmd === 'search_booking_mobilejkn')).toBe(false);
    expect(screen.queryByText(/1357/)).toBeNull();
  });

  it('offers Auto-Warmup only when a biometric method is enabled', async () => {
    await start({ hospital: { name: 'RS None' }, biometric: { methods: 'none' } });
    expect(screen.queryByText('Auto-Warmup')).toBeNull();
    cleanup();
    await start({ hospital: { name: 'RS Plain' } });
    expect(screen.queryByText('Auto-Warmup')).toBeNull();
    cleanup();
    await start({ hospital: { name: 'RS Both' }, biometric: { methods: 'both' } });
    expect(screen.getByText('Auto-Warmup')).toBeTruthy();
  });

  it.each([
    [{ succeeded: ['Sidik Jari'], failed: ['FRISTA: aplikasi tidak ditemukan'] }, 'playError', 'Warmup Membutuhkan Perhatian', 'Berhasil: Sidik Jari. Kendala: FRISTA: aplikasi tidak ditemukan.'],
    [{ succeeded: [], failed: ['Sidik Jari: kredensial belum diisi', 'FRISTA: x'] }, 'playError', 'Warmup Membutuhkan Perhatian', 'Kendala: Sidik Jari: kredensial belum diisi; FRISTA: x.'],
    [{ succeeded: ['Sidik Jari', 'FRISTA'], failed: [] }, 'playSuccess', 'Warmup Berhasil', 'Berhasil: Sidik Jari, FRISTA.'],
    [{ succeeded: [], failed: [] }, null, 'Tidak Ada Metode Warmup', 'Tidak ada metode biometrik yang diaktifkan.'],
    [new Error('runtime gone'), 'playError', 'Auto-Warmup Mengalami Kendala', 'Gagal memanaskan layanan biometrik: runtime gone. Pastikan aplikasi BPJS terpasang dan kredensial terisi di pengaturan.'],
  ])('runs the warm-up after the officer PIN and reports %j', async (reply, sound, title, message) => {
    const sounds = Object.fromEntries(
      ['playSuccess', 'playError'].map((name) => [name, vi.spyOn(SoundFeedback, name)]),
    );
    let finish;
    await start(
      { hospital: { name: 'RS Warm' }, biometric: { methods: 'both' }, security: { officer_pin: '1357' } },
      { warmup_biometrics_cmd: () => new Promise((resolve, reject) => (finish = () => (reply instanceof Error ? reject(reply) : resolve(reply)))) },
    );
    fireEvent.click(screen.getByText('Auto-Warmup'));
    expect(screen.getByText('Pemanasan Layanan Biometrik')).toBeTruthy();
    typePin('1357');
    expect(screen.queryByText('Pemanasan Layanan Biometrik')).toBeNull();
    expect(await screen.findByText('MEMBUKA & LOGIN OTOMATIS LAYANAN BIOMETRIK BPJS...')).toBeTruthy();
    Object.values(sounds).forEach((spy) => spy.mockClear());
    await act(async () => finish());
    expect(await screen.findByText(title)).toBeTruthy();
    expect(screen.getByText(message)).toBeTruthy();
    expect(screen.queryByText('MEMBUKA & LOGIN OTOMATIS LAYANAN BIOMETRIK BPJS...')).toBeNull();
    for (const [name, spy] of Object.entries(sounds)) {
      expect(spy).toHaveBeenCalledTimes(name === sound ? 1 : 0);
    }
    fireEvent.click(screen.getByText('MENGERTI'));
    expect(screen.queryByText(title)).toBeNull();
  });
});
