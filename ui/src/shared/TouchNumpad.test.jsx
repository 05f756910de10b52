import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { answerCommands, resetShell } from '../test/shell.js';
import { SoundFeedback } from './SoundFeedback.js';
import TouchNumpad from './TouchNumpad.jsx';

beforeEach(resetShell);

// A parent that owns the value, as every screen does.
function Keypad({ initial = '', onSubmit = () => {}, ...props }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <output data-testid="value">{value}</output>
      <input data-testid="other-field" />
      <TouchNumpad value={value} onChange={setValue} onSubmit={onSubmit} submitLabel="CARI" {...props} />
    </>
  );
}

const value = () => screen.getByTestId('value').textContent;
const typeKeys = (keys) => keys.forEach((key) => fireEvent.keyDown(window, { key }));
const pasteEvent = (text) => {
  const event = new Event('paste', { bubbles: true, cancelable: true });
  event.clipboardData = { getData: () => text };
  act(() => {
    window.dispatchEvent(event);
  });
  return event;
};

describe('TouchNumpad', () => {
  it('edits with the on-screen keys and holds at maxLength, still clicking', () => {
    const click = vi.spyOn(SoundFeedback, 'playClick');
    render(<Keypad maxLength={3} isAdmisi={false} />);
    vi.useFakeTimers();
    for (const digit of ['1', '2', '3', '4']) {
      fireEvent.click(screen.getByRole('button', { name: digit }));
      vi.advanceTimersByTime(100);
    }
    expect(value()).toBe('123');
    expect(click).toHaveBeenCalledTimes(4);
    fireEvent.click(screen.getByRole('button', { name: /Batal 1/ }));
    expect(value()).toBe('12');
    fireEvent.click(screen.getByRole('button', { name: 'Hapus' }));
    expect(value()).toBe('');
  });

  it('takes typed keys in upper case, ignores other keys and keys aimed at text fields', () => {
    render(<Keypad isAdmisi={false} />);
    typeKeys(['a', '-', '7', '/', ' ', '.', 'Tab', 'ArrowLeft']);
    expect(value()).toBe('A-7/');
    fireEvent.keyDown(screen.getByTestId('other-field'), { key: '9' });
    fireEvent.keyDown(window, { key: '5', ctrlKey: true });
    expect(value()).toBe('A-7/');
    typeKeys(['Backspace']);
    expect(value()).toBe('A-7');
    typeKeys(['Escape']);
    expect(value()).toBe('');
  });

  it('keeps every character of a scanner burst and clicks only for the first', () => {
    const click = vi.spyOn(SoundFeedback, 'playClick');
    const onSubmit = vi.fn();
    render(<Keypad isAdmisi={false} onSubmit={onSubmit} />);
    // A scanner types faster than any gap a loaded test machine might add: freeze the clock.
    vi.useFakeTimers();
    typeKeys([...'0001234567890', 'Enter']);
    expect(value()).toBe('0001234567890');
    expect(click).toHaveBeenCalledTimes(1);
    expect(onSubmit).toHaveBeenCalledWith('0001234567890');
  });

  it('submits the trimmed value with a chime, and nothing when empty or disabled', () => {
    const success = vi.spyOn(SoundFeedback, 'playSuccess');
    const onSubmit = vi.fn();
    const { rerender } = render(<Keypad isAdmisi={false} onSubmit={onSubmit} />);
    typeKeys(['Enter']);
    expect(screen.getByRole('button', { name: 'CARI' }).disabled).toBe(true);
    rerender(<Keypad isAdmisi={false} onSubmit={onSubmit} submitDisabled />);
    typeKeys(['4', 'Enter']);
    expect(onSubmit).not.toHaveBeenCalled();
    expect(success).not.toHaveBeenCalled();
  });

  it('ignores the physical keyboard while disabled but keeps the on-screen keys', () => {
    render(<Keypad isAdmisi={false} disabled />);
    typeKeys(['1', '2']);
    expect(value()).toBe('');
    fireEvent.click(screen.getByRole('button', { name: '8' }));
    expect(value()).toBe('8');
  });

  it('pastes at the admission desk: cleaned, replacing from 6 characters, submitted after a line break', () => {
    vi.useFakeTimers();
    const onSubmit = vi.fn();
    render(<Keypad isAdmisi onSubmit={onSubmit} initial="12" maxLength={10} />);
    expect(screen.getByText('Mode Admisi: Keyboard & Paste Aktif')).toBeTruthy();

    expect(pasteEvent('ab-3/').defaultPrevented).toBe(true);
    expect(value()).toBe('12AB-3/');
    act(() => vi.advanceTimersByTime(300));
    pasteEvent('x y z 1 2 3 ok');
    expect(value()).toBe('XYZ123OK');
    pasteEvent('999999'); // within 250 ms of the last paste
    expect(value()).toBe('XYZ123OK');
    act(() => vi.advanceTimersByTime(300));
    pasteEvent('0001112223334444\n');
    expect(value()).toBe('0001112223');
    expect(onSubmit).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(60));
    expect(onSubmit).toHaveBeenCalledWith('0001112223');
  });

  it('offers no paste outside the admission desk, as read from the configuration', async () => {
    answerCommands({ get_app_config: { hospital: { location: 'kps' } } });
    render(<Keypad />);
    await act(async () => {});
    expect(screen.queryByText('Tempel (Ctrl+V)')).toBeNull();
    expect(pasteEvent('123456').defaultPrevented).toBe(false);
    expect(value()).toBe('');
  });

  it('turns paste on when the configuration places the kiosk at the admission desk', async () => {
    answerCommands({ get_app_config: { hospital: { location: ' Admisi ' } } });
    render(<Keypad />);
    expect(await screen.findByText('Tempel (Ctrl+V)')).toBeTruthy();
    pasteEvent('123456');
    expect(value()).toBe('123456');
  });

  it('drops the pending submit of a scanned line when the keypad goes away', () => {
    vi.useFakeTimers();
    const onSubmit = vi.fn();
    const { unmount } = render(<Keypad isAdmisi onSubmit={onSubmit} />);
    pasteEvent('0001234567890\r\n');
    unmount();
    act(() => vi.advanceTimersByTime(100));
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it('lets only the topmost keypad take keys and paste, and hands them back when it goes', () => {
    const under = vi.fn();
    const top = vi.fn();
    function TwoKeypads({ dialogOpen }) {
      const [a, setA] = useState('');
      const [b, setB] = useState('');
      return (
        <>
          <output data-testid="under">{a}</output>
          <TouchNumpad value={a} onChange={setA} onSubmit={under} submitLabel="CARI" isAdmisi />
          {dialogOpen && (
            <>
              <output data-testid="top">{b}</output>
              <TouchNumpad value={b} onChange={setB} onSubmit={top} submitLabel="PIN" isAdmisi />
            </>
          )}
        </>
      );
    }
    const { rerender } = render(<TwoKeypads dialogOpen />);
    typeKeys(['1', '2', '3', '4', 'Enter']);
    pasteEvent('777777');
    expect(screen.getByTestId('top').textContent).toBe('777777');
    expect(top).toHaveBeenCalledWith('1234');
    expect(screen.getByTestId('under').textContent).toBe('');
    expect(under).not.toHaveBeenCalled();
    rerender(<TwoKeypads dialogOpen={false} />);
    typeKeys(['9', 'Enter']);
    expect(under).toHaveBeenCalledWith('9');
  });
});
