import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import IdleCountdown from '../shared/IdleCountdown.jsx';
import { resetShell } from '../test/shell.js';
import KioskFooter from './KioskFooter.jsx';
import KioskHeader from './KioskHeader.jsx';
import KioskLayout from './KioskLayout.jsx';

beforeEach(resetShell);

const versionButton = () => screen.getByTitle('Klik 5x untuk masuk ke menu Pengaturan Admin');
const advance = (ms) => act(() => vi.advanceTimersByTime(ms));

describe('version button gesture', () => {
  it('opens the admin dialog on the fifth press within 3 s and counts down on its label', () => {
    vi.useFakeTimers();
    const onOpenAdmin = vi.fn();
    render(<KioskFooter currentPage="home" onOpenAdmin={onOpenAdmin} />);
    expect(versionButton().textContent).toBe('v1.2.17 (KIOSK)');
    for (let press = 1; press <= 4; press += 1) {
      fireEvent.click(versionButton());
      advance(500);
    }
    expect(versionButton().textContent).toBe('v1.2.17 (1x)');
    expect(onOpenAdmin).not.toHaveBeenCalled();
    fireEvent.click(versionButton());
    expect(onOpenAdmin).toHaveBeenCalledTimes(1);
    expect(versionButton().textContent).toBe('v1.2.17 (KIOSK)');
  });

  it('starts again when the reset of the first press falls before the fifth', () => {
    vi.useFakeTimers();
    const onOpenAdmin = vi.fn();
    render(<KioskFooter currentPage="home" onOpenAdmin={onOpenAdmin} />);
    // Presses at 0, 1.0, 2.0 and 2.9 s; the first press's reset fires at 3.0 s.
    fireEvent.click(versionButton());
    for (const gap of [1000, 1000, 900]) {
      advance(gap);
      fireEvent.click(versionButton());
    }
    expect(versionButton().textContent).toBe('v1.2.17 (1x)');
    advance(200);
    expect(versionButton().textContent).toBe('v1.2.17 (KIOSK)');
    fireEvent.click(versionButton());
    expect(onOpenAdmin).not.toHaveBeenCalled();
    expect(versionButton().textContent).toBe('v1.2.17 (4x)');
  });

  it('shows the back button and the warm-up button only where they belong', () => {
    const onNavigate = vi.fn();
    const { rerender } = render(
      <KioskFooter currentPage="home" onNavigate={onNavigate} onOpenWarmup={() => {}} />,
    );
    expect(screen.getByText('SISTEM SIAP DIGUNAKAN')).toBeTruthy();
    expect(screen.getByText('Auto-Warmup')).toBeTruthy();
    expect(screen.queryByText('KEMBALI KE BERANDA')).toBeNull();

    rerender(<KioskFooter currentPage="satusehat" onNavigate={onNavigate} onOpenWarmup={() => {}} />);
    expect(screen.queryByText('Auto-Warmup')).toBeNull();
    fireEvent.click(screen.getByText('KEMBALI KE BERANDA'));
    expect(onNavigate).toHaveBeenCalledWith('home');

    rerender(<KioskFooter currentPage="home" onNavigate={onNavigate} />);
    expect(screen.queryByText('Auto-Warmup')).toBeNull();
  });
});

describe('update lockout', () => {
  it('blocks the main area and the footer actions but keeps counting presses and the header', () => {
    vi.useFakeTimers();
    const onNavigate = vi.fn();
    const onOpenAdmin = vi.fn();
    const onOpenChangelog = vi.fn();
    render(
      <KioskLayout
        currentPage="satusehat"
        lockedOut
        onNavigate={onNavigate}
        onOpenAdmin={onOpenAdmin}
        onOpenChangelog={onOpenChangelog}
      >
        <p>screen</p>
      </KioskLayout>,
    );
    const main = screen.getByTestId('main-area');
    expect(main.className).toContain('pointer-events-none');
    expect(main.className).toContain('opacity-40');
    expect(main.getAttribute('aria-disabled')).toBe('true');

    fireEvent.click(screen.getByText('KEMBALI KE BERANDA'));
    for (let press = 0; press < 4; press += 1) fireEvent.click(versionButton());
    expect(versionButton().textContent).toBe('v1.2.17 (1x)');
    fireEvent.click(versionButton());
    expect(onNavigate).not.toHaveBeenCalled();
    expect(onOpenAdmin).not.toHaveBeenCalled();

    fireEvent.click(screen.getByText('KPS SULVAKI v1.2.17'));
    expect(onOpenChangelog).toHaveBeenCalledTimes(1);
  });

  it('lets everything through when not locked', () => {
    const onNavigate = vi.fn();
    render(
      <KioskLayout currentPage="satusehat" onNavigate={onNavigate}>
        <p>screen</p>
      </KioskLayout>,
    );
    expect(screen.getByTestId('main-area').className).not.toContain('pointer-events-none');
    fireEvent.click(screen.getByText('KEMBALI KE BERANDA'));
    expect(onNavigate).toHaveBeenCalledWith('home');
  });
});

describe('IdleCountdown', () => {
  it('counts down, turns red at 15 s and calls onTimeout once at the end', () => {
    vi.useFakeTimers();
    const onTimeout = vi.fn();
    render(<IdleCountdown onTimeout={onTimeout} />);
    const shown = () => screen.getByTestId('idle-countdown');
    expect(shown().textContent).toBe('Sisa Waktu:60s');
    advance(44_000);
    expect(shown().textContent).toBe('Sisa Waktu:16s');
    expect(shown().dataset.urgent).toBeUndefined();
    advance(1000);
    expect(shown().dataset.urgent).toBe('true');
    advance(14_000);
    expect(shown().textContent).toBe('Sisa Waktu:1s');
    expect(onTimeout).not.toHaveBeenCalled();
    advance(1000);
    expect(shown().textContent).toBe('Sisa Waktu:0s');
    expect(onTimeout).toHaveBeenCalledTimes(1);
    advance(10_000);
    expect(onTimeout).toHaveBeenCalledTimes(1);
  });

  it('starts again from 60 s on a key or pointer press anywhere', () => {
    vi.useFakeTimers();
    const onTimeout = vi.fn();
    render(<IdleCountdown onTimeout={onTimeout} />);
    advance(57_000);
    expect(screen.getByTestId('idle-countdown').textContent).toBe('Sisa Waktu:3s');
    fireEvent.keyDown(window, { key: 'a' });
    expect(screen.getByTestId('idle-countdown').textContent).toBe('Sisa Waktu:60s');
    advance(30_000);
    fireEvent.pointerDown(document.body);
    advance(59_000);
    expect(onTimeout).not.toHaveBeenCalled();
    advance(1000);
    expect(onTimeout).toHaveBeenCalledTimes(1);
  });

  it('shows and counts nothing while inactive, and restarts at 60 s when activated', () => {
    vi.useFakeTimers();
    const onTimeout = vi.fn();
    const { rerender } = render(<IdleCountdown onTimeout={onTimeout} isActive={false} />);
    expect(screen.queryByTestId('idle-countdown')).toBeNull();
    advance(120_000);
    expect(onTimeout).not.toHaveBeenCalled();
    rerender(<IdleCountdown onTimeout={onTimeout} isActive />);
    expect(screen.getByTestId('idle-countdown').textContent).toBe('Sisa Waktu:60s');
    advance(60_000);
    expect(onTimeout).toHaveBeenCalledTimes(1);
  });
});

describe('KioskHeader', () => {
  it('ticks its clock every second in the id-ID format', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 11, 14, 9, 41, 58));
    render(<KioskHeader config={null} />);
    expect(screen.getByTestId('clock-time').textContent).toBe('09.41.58');
    expect(screen.getByTestId('clock-date').textContent).toBe('Senin, 14 Desember 2026');
    advance(1000);
    expect(screen.getByTestId('clock-time').textContent).toBe('09.41.59');
  });

  it('names the kiosk and falls back from a broken logo to the built-in one, then an icon', () => {
    const { rerender } = render(<KioskHeader config={{ hospital: { logo: '/custom.png' } }} />);
    expect(screen.getByText('KEROVANA PASIEN SULVAKI')).toBeTruthy();
    expect(screen.getByText('Sistem Pelayanan Registrasi & Cetak SEP Pasien Sulvaki')).toBeTruthy();
    const logo = screen.getByAltText('Logo RS');
    expect(logo.getAttribute('src')).toBe('/custom.png');
    fireEvent.error(logo);
    expect(screen.getByAltText('Logo RS').getAttribute('src')).toBe('/logo-hospital.png');
    fireEvent.error(screen.getByAltText('Logo RS'));
    expect(screen.queryByAltText('Logo RS')).toBeNull();
    expect(document.querySelector('svg[aria-label="Logo RS"]')).not.toBeNull();

    rerender(<KioskHeader config={{ hospital: { name: 'RSU Sehat', logo: '/other.png' } }} />);
    expect(screen.getByAltText('RSU Sehat').getAttribute('src')).toBe('/other.png');
  });

  it('shows the update badge once an update is known', () => {
    const onOpenUpdateModal = vi.fn();
    const { rerender } = render(<KioskHeader config={null} onOpenUpdateModal={onOpenUpdateModal} />);
    expect(screen.queryByText('Update Baru')).toBeNull();
    rerender(<KioskHeader config={null} updateAvailable={{ version: '1.3.0' }} onOpenUpdateModal={onOpenUpdateModal} />);
    expect(screen.getByText('v1.3.0')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Klik untuk memasang update versi terbaru'));
    expect(onOpenUpdateModal).toHaveBeenCalledTimes(1);
  });
});
