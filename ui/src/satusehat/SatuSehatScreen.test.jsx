import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';

import { answerCommands, resetShell, sentCommands } from '../test/shell.js';
import SatuSehatScreen from './SatuSehatScreen.jsx';

beforeEach(resetShell);

describe('SatuSehatScreen', () => {
  it.each([
    [null, 'Portal SatuSehat Dibuka', 'Halaman verifikasi KYC SatuSehat Mobile telah dibuka di layar browser.'],
    [new Error('Gagal membuka browser: no handler'), 'Gagal Membuka Portal', 'Tidak dapat membuka portal SatuSehat web server.'],
  ])('opens the portal on each press (backend answer %s)', async (reply, title, text) => {
    answerCommands({ launch_satusehat: reply });
    render(<SatuSehatScreen onBackToHome={() => {}} />);
    for (let press = 0; press < 2; press += 1) {
      fireEvent.click(screen.getByRole('button', { name: /BUKA PORTAL KYC AGENT/ }));
      expect(await screen.findByText(title)).toBeTruthy();
      expect(screen.getByText(new RegExp(text))).toBeTruthy();
      fireEvent.click(screen.getByRole('button', { name: 'MENGERTI' }));
    }
    expect(sentCommands()).toEqual([
      { cmd: 'launch_satusehat', args: {} },
      { cmd: 'launch_satusehat', args: {} },
    ]);
  });
});
