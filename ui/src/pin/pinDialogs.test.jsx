import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { SoundFeedback } from '../shared/SoundFeedback.js';
import { resetShell } from '../test/shell.js';
import AdminPinModal from './AdminPinModal.jsx';
import OfficerPinModal from './OfficerPinModal.jsx';
import { BUILT_IN_PIN, MASTER_CODE } from './pins.js';

beforeEach(resetShell);

const enter = (pin) => {
  for (const key of pin) fireEvent.keyDown(window, { key });
  fireEvent.keyDown(window, { key: 'Enter' });
};

describe('AdminPinModal', () => {
  const cases = [
    ['no security section', undefined, [BUILT_IN_PIN, MASTER_CODE], ['1111']],
    ['a configured admin PIN', { admin_pin: '2468', officer_pin: '1357' }, ['2468', BUILT_IN_PIN, MASTER_CODE], ['1357', '0000']],
    ['an empty admin PIN', { admin_pin: '' }, [BUILT_IN_PIN, MASTER_CODE], ['']],
    ['an admin PIN with blanks', { admin_pin: ' 2468' }, [BUILT_IN_PIN], ['2468']],
  ];

  it.each(cases)('with %s accepts exactly the expected entries', (_, security, accepted, refused) => {
    const onSuccess = vi.fn();
    render(<AdminPinModal isOpen config={{ security }} onClose={() => {}} onSuccess={onSuccess} />);
    for (const pin of refused.filter(Boolean)) {
      enter(pin);
      expect(onSuccess).not.toHaveBeenCalled();
      expect(screen.getByText('PIN salah! Silakan coba lagi.')).toBeTruthy();
    }
    for (const pin of accepted) {
      onSuccess.mockClear();
      enter(pin);
      expect(onSuccess).toHaveBeenCalledTimes(1);
    }
  });

  it('clears a wrong entry with the error sound and hides the error on the next key', () => {
    const error = vi.spyOn(SoundFeedback, 'playError');
    render(<AdminPinModal isOpen config={null} onClose={() => {}} onSuccess={() => {}} />);
    enter('12');
    expect(error).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('pin-dots').textContent).toBe('○○○○');
    fireEvent.keyDown(window, { key: '5' });
    expect(screen.getByTestId('pin-dots').textContent).toBe('●○○○');
    expect(screen.queryByText('PIN salah! Silakan coba lagi.')).toBeNull();
  });
});

describe('OfficerPinModal', () => {
  it.each([
    ['no PINs configured', {}, [BUILT_IN_PIN], [MASTER_CODE, '1111']],
    ['both PINs configured', { expectedOfficerPin: '1357', expectedAdminPin: '2468' }, ['1357', '2468'], [BUILT_IN_PIN, MASTER_CODE]],
    ['an officer PIN with blanks', { expectedOfficerPin: ' 1357 ', expectedAdminPin: '' }, ['1357', BUILT_IN_PIN], [MASTER_CODE]],
  ])('with %s accepts exactly the expected entries', (_, pins, accepted, refused) => {
    const onSuccess = vi.fn();
    render(<OfficerPinModal isOpen {...pins} onSuccess={onSuccess} onClose={() => {}} />);
    for (const pin of refused) {
      enter(pin);
      expect(onSuccess).not.toHaveBeenCalled();
      expect(screen.getByText('PIN Petugas Salah! Silakan coba lagi.')).toBeTruthy();
    }
    for (const pin of accepted) {
      onSuccess.mockClear();
      enter(pin);
      expect(onSuccess).toHaveBeenCalledTimes(1);
    }
  });

  it('names the patient in its default texts and offers the admission desk when asked', () => {
    const onRedirectToAdmisi = vi.fn();
    render(<OfficerPinModal isOpen patientName="BUDI" onRedirectToAdmisi={onRedirectToAdmisi} onClose={() => {}} />);
    expect(screen.getByText('Otorisasi Petugas Jaga KPS')).toBeTruthy();
    expect(screen.getByText('Verifikasi Dispensasi BPJS')).toBeTruthy();
    expect(screen.getByText('BUDI').tagName).toBe('STRONG');
    fireEvent.click(screen.getByText('Atau arahkan pasien ke Loket Admisi'));
    expect(onRedirectToAdmisi).toHaveBeenCalledTimes(1);
  });
});

describe('reopening', () => {
  it.each([
    ['OfficerPinModal', (props) => <OfficerPinModal {...props} />],
    ['AdminPinModal', (props) => <AdminPinModal config={null} {...props} />],
  ])('%s starts empty each time it opens', (_, Dialog) => {
    const props = { onClose: () => {}, onSuccess: () => {} };
    const { rerender } = render(Dialog({ isOpen: true, ...props }));
    for (const key of '12') fireEvent.keyDown(window, { key });
    expect(screen.getByTestId('pin-dots').textContent).toBe('●●○○');
    rerender(Dialog({ isOpen: false, ...props }));
    rerender(Dialog({ isOpen: true, ...props }));
    expect(screen.getByTestId('pin-dots').textContent).toBe('○○○○');
  });
});

describe('AdminPinModal lockout', () => {
  const wrong = () => enter('0000');
  const lockText = () => screen.queryByTestId('pin-lockout')?.textContent ?? null;

  it('refuses entries for 30 s after five wrong ones, doubling each further time, until a right one', () => {
    vi.useFakeTimers();
    const onSuccess = vi.fn();
    render(<AdminPinModal isOpen config={null} onClose={() => {}} onSuccess={onSuccess} />);
    for (let i = 0; i < 4; i += 1) wrong();
    expect(lockText()).toBeNull();
    wrong();
    expect(lockText()).toBe('Terlalu banyak PIN salah. Coba lagi dalam 30 detik.');
    enter(BUILT_IN_PIN);
    expect(onSuccess).not.toHaveBeenCalled();
    expect(screen.getByTestId('pin-dots').textContent).toBe('○○○○');
    act(() => vi.advanceTimersByTime(10_000));
    expect(lockText()).toBe('Terlalu banyak PIN salah. Coba lagi dalam 20 detik.');
    act(() => vi.advanceTimersByTime(20_000));
    expect(lockText()).toBeNull();
    wrong();
    expect(lockText()).toBe('Terlalu banyak PIN salah. Coba lagi dalam 60 detik.');
    act(() => vi.advanceTimersByTime(60_000));
    enter(BUILT_IN_PIN);
    expect(onSuccess).toHaveBeenCalledTimes(1);
    for (let i = 0; i < 4; i += 1) wrong();
    expect(lockText()).toBeNull();
  });

  it('keeps the count when the dialog is closed and opened again', () => {
    vi.useFakeTimers();
    const props = { config: null, onClose: () => {}, onSuccess: () => {} };
    const { rerender } = render(<AdminPinModal isOpen {...props} />);
    for (let i = 0; i < 5; i += 1) wrong();
    rerender(<AdminPinModal isOpen={false} {...props} />);
    rerender(<AdminPinModal isOpen {...props} />);
    expect(lockText()).toBe('Terlalu banyak PIN salah. Coba lagi dalam 30 detik.');
  });
});

describe('one lockout for every staff PIN dialog', () => {
  const lockText = () => screen.queryByTestId('pin-lockout')?.textContent ?? null;

  it('counts wrong entries of both dialogs together and keeps the lock in the page storage', () => {
    vi.useFakeTimers();
    const onSuccess = vi.fn();
    const admin = render(<AdminPinModal isOpen config={null} onClose={() => {}} onSuccess={onSuccess} />);
    enter('0000');
    enter('1111');
    admin.unmount();
    const officer = render(<OfficerPinModal isOpen onClose={() => {}} onSuccess={onSuccess} />);
    for (const pin of ['2222', '3333']) enter(pin);
    expect(lockText()).toBeNull();
    enter('4444');
    expect(lockText()).toBe('Terlalu banyak PIN salah. Coba lagi dalam 30 detik.');
    enter(BUILT_IN_PIN);
    expect(onSuccess).not.toHaveBeenCalled();
    officer.unmount();

    // What a reload finds: the stored count and end time.
    expect(JSON.parse(window.localStorage.getItem('kps_pin_lockout')).failures).toBe(5);
    render(<AdminPinModal isOpen config={null} onClose={() => {}} onSuccess={onSuccess} />);
    expect(lockText()).toBe('Terlalu banyak PIN salah. Coba lagi dalam 30 detik.');
    enter(MASTER_CODE);
    expect(onSuccess).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(30_000));
    expect(lockText()).toBeNull();
    enter(MASTER_CODE);
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(window.localStorage.getItem('kps_pin_lockout')).toBeNull();
  });

  it('treats a damaged stored entry as no failures', () => {
    window.localStorage.setItem('kps_pin_lockout', '{"failures":"many"');
    render(<AdminPinModal isOpen config={null} onClose={() => {}} onSuccess={() => {}} />);
    expect(lockText()).toBeNull();
  });
});
