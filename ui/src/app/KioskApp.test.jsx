import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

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

  it('stays home when a tile names a screen the kiosk does not have yet', async () => {
    await showWith(undefined);
    fireEvent.click(screen.getByText('AKTIVASI SATUSEHAT'));
    expect(screen.getByText('SISTEM SIAP DIGUNAKAN')).toBeTruthy();
    expect(tileIds()).toHaveLength(4);
  });
});
