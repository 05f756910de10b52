import { fireEvent, render, screen } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { createTapGuard, installTapGuard, useTapGuardOnAppear } from './tapGuard.js';

describe('createTapGuard', () => {
  // Each case: presses as [ms, x, y], the first of which opens something; which are ignored.
  it.each([
    ['a double tap 150 ms and 10 px off', [[0, 100, 100], [150, 108, 106]], [false, true]],
    ['a touch 500 ms later on the same spot', [[0, 100, 100], [500, 100, 100]], [false, true]],
    ['a touch 600 ms later', [[0, 100, 100], [600, 100, 100]], [false, false]],
    ['a touch 120 ms later but 60 px away', [[0, 100, 100], [120, 160, 100]], [false, false]],
    ['a bouncing panel: each ignored touch keeps the guard up', [[0, 100, 100], [400, 104, 100], [900, 100, 96], [1500, 100, 100]], [false, true, true, false]],
  ])('%s', (_name, presses, expected) => {
    const guard = createTapGuard();
    const [[t, x, y], ...later] = presses;
    const ignored = [guard.ignores(t, x, y)];
    guard.arm();
    for (const [tl, xl, yl] of later) ignored.push(guard.ignores(tl, xl, yl));
    expect(ignored).toEqual(expected);
  });

  it('ignores nothing while nothing new has appeared: a key tapped twice quickly types twice', () => {
    const guard = createTapGuard();
    expect([guard.ignores(0, 50, 50), guard.ignores(90, 50, 50), guard.ignores(180, 52, 50)]).toEqual([false, false, false]);
    guard.arm();
    expect(guard.ignores(200, 52, 50)).toBe(true);
  });

  // Each case: after a tap at 0 ms on (100, 100), its click and keys in the order given, something
  // appears; whether a touch on the same spot at 150 ms and at 500 ms is ignored.
  it.each([
    ['keys after the click: the keys opened it', ['released', 'key'], [false, false]],
    ['keys between the press and its click: the tap opened it', ['key', 'released'], [true, true]],
    ['no key: the tap opened it', ['released'], [true, true]],
  ])('%s', (_name, steps, expected) => {
    const guard = createTapGuard();
    guard.ignores(0, 100, 100);
    for (const step of steps) guard[step]();
    guard.arm();
    expect([guard.ignores(150, 100, 100), guard.ignores(500, 100, 100)]).toEqual(expected);
  });

  it('lets what a tap opened keep its guard when keys open something more within its time', () => {
    const guard = createTapGuard();
    guard.ignores(0, 100, 100);
    guard.released();
    guard.arm();
    guard.key();
    guard.arm();
    expect([guard.ignores(300, 100, 100), guard.ignores(1000, 100, 100)]).toEqual([true, false]);
  });
});

// A tile that, when pressed, is replaced by a key at the same place, as a home tile by the
// keypad of the screen it opens.
function TileThenKey({ onKey }) {
  const [open, setOpen] = useState(false);
  return open ? <Key onKey={onKey} /> : <button onClick={() => setOpen(true)}>tile</button>;
}
function Key({ onKey }) {
  useTapGuardOnAppear();
  return <button onClick={onKey}>7</button>;
}

// A message that a scanner's Enter opens over the spot of the button that closed the last one.
function ScanThenMessage({ onClose }) {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const onKeyDown = (event) => event.key === 'Enter' && setOpen(true);
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
  return open ? <Key onKey={onClose} /> : <button onClick={() => {}}>close</button>;
}

describe('the tap guard on the page', () => {
  let remove;
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 11, 15, 8, 0, 0));
    remove = installTapGuard(window);
  });
  afterEach(() => remove());

  // The browser's sequence for one tap (jsdom has no PointerEvent: mouse events carry the type).
  const tap = (element, x, y) => {
    for (const type of ['pointerdown', 'mousedown', 'pointerup', 'mouseup']) {
      fireEvent(element, new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y }));
    }
    fireEvent.click(element, { clientX: x, clientY: y, detail: 1 });
  };

  it('keeps the second tap of a double tap, and a late bounce, off what the first tap opened', () => {
    const onKey = vi.fn();
    render(<TileThenKey onKey={onKey} />);
    tap(screen.getByText('tile'), 200, 300);
    vi.advanceTimersByTime(150);
    tap(screen.getByText('7'), 210, 300);
    vi.advanceTimersByTime(350);
    tap(screen.getByText('7'), 205, 304);
    expect(onKey).not.toHaveBeenCalled();
    // Keys arriving between an ignored press and its click (the kiosk window queues pointer and
    // keys apart) do not let the click through.
    fireEvent(screen.getByText('7'), new MouseEvent('pointerdown', { bubbles: true, clientX: 200, clientY: 300 }));
    fireEvent.keyDown(window, { key: 'D' });
    fireEvent.click(screen.getByText('7'), { clientX: 200, clientY: 300, detail: 1 });
    expect(onKey).not.toHaveBeenCalled();
    // A key press (a click with no pointer behind it) is never held back.
    fireEvent.click(screen.getByText('7'), { detail: 0 });
    expect(onKey).toHaveBeenCalledTimes(1);
    // Once the guard's time has passed, the same spot is a key again.
    vi.advanceTimersByTime(600);
    tap(screen.getByText('7'), 205, 304);
    expect(onKey).toHaveBeenCalledTimes(2);
  });

  it('takes a tap at once on what a scan opened right after the last tap', () => {
    const onClose = vi.fn();
    vi.advanceTimersByTime(10_000); // past the guard an earlier case left on the page
    render(<ScanThenMessage onClose={onClose} />);
    tap(screen.getByText('close'), 200, 300);
    vi.advanceTimersByTime(100);
    for (const key of ['0', '0', '8', 'Enter']) fireEvent.keyDown(window, { key });
    vi.advanceTimersByTime(100);
    tap(screen.getByText('7'), 200, 300);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
