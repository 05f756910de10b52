import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { SoundFeedback } from '../shared/SoundFeedback.js';
import { resetShell } from '../test/shell.js';
import AdminPinModal from './AdminPinModal.jsx';
import OfficerPinModal from './OfficerPinModal.jsx';

beforeEach(resetShell);

const enter = (pin) => {
  for (const key of pin) fireEvent.keyDown(window, { key });
  fireEvent.keyDown(window, { key: 'Enter' });
};

describe('AdminPinModal', () => {
  const cases = [
    ['no security section', undefined, ['5807', '7395'], ['1111']],
    ['a configured admin PIN', { admin_pin: '2468', officer_pin: '1357' }, ['2468', '5807', '7395'], ['1357', '0000']],
    ['an empty admin PIN', { admin_pin: '' }, ['5807', '7395'], ['']],
    ['an admin PIN with blanks', { admin_pin: ' 2468' }, ['5807'], ['2468']],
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
    ['no PINs configured', {}, ['5807'], ['7395', '1111']],
    ['both PINs configured', { expectedOfficerPin: '1357', expectedAdminPin: '2468' }, ['1357', '2468'], ['5807', '7395']],
    ['an officer PIN with blanks', { expectedOfficerPin: ' 1357 ', expectedAdminPin: '' }, ['1357', '5807'], ['7395']],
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
