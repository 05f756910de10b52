// Wrong staff PINs: after five wrong entries in a row every PIN dialog takes no entry for 30 s,
// and each further wrong entry doubles the wait, until a right entry starts the count anew. One
// count serves every dialog that takes the admin PIN or the built-in codes (admin, officer,
// warm-up, emergency bypass), and it is kept in the page's storage with the lock's end time so
// that neither switching dialogs nor reloading the page starts it again. A four-digit PIN guards
// every credential of the hospital; without this it falls to 10,000 tries.
import { useEffect, useReducer } from 'react';

export const FREE_ATTEMPTS = 5;
export const FIRST_LOCK_SECONDS = 30;
export const LOCKOUT_STORAGE_KEY = 'kps_pin_lockout';

export const NO_FAILURES = Object.freeze({ failures: 0, lockedUntil: 0 });

// The state after one more wrong entry at `now` (ms): { failures, lockedUntil }.
export function afterWrongEntry(state, now) {
  const failures = state.failures + 1;
  if (failures < FREE_ATTEMPTS) return { failures, lockedUntil: 0 };
  const seconds = FIRST_LOCK_SECONDS * 2 ** (failures - FREE_ATTEMPTS);
  return { failures, lockedUntil: now + seconds * 1000 };
}

// Whole seconds left of a lock at `now`; 0 when entries are taken.
export function lockSecondsLeft(state, now) {
  return Math.max(0, Math.ceil((state.lockedUntil - now) / 1000));
}

// Kept in memory too, for a page whose storage cannot be used.
let remembered = NO_FAILURES;
const watchers = new Set();

function parsed(text) {
  try {
    const { failures, lockedUntil } = JSON.parse(text);
    if (Number.isInteger(failures) && failures >= 0 && Number.isFinite(lockedUntil)) return { failures, lockedUntil };
  } catch {
    // A damaged entry counts as none.
  }
  return NO_FAILURES;
}

export function currentLockout() {
  try {
    const stored = window.localStorage.getItem(LOCKOUT_STORAGE_KEY);
    return stored === null ? NO_FAILURES : parsed(stored);
  } catch {
    return remembered;
  }
}

function store(next) {
  remembered = next;
  try {
    if (next.failures === 0) window.localStorage.removeItem(LOCKOUT_STORAGE_KEY);
    else window.localStorage.setItem(LOCKOUT_STORAGE_KEY, JSON.stringify(next));
  } catch {
    // Memory only.
  }
  for (const watcher of [...watchers]) watcher();
}

export function pinLockSecondsLeft(now = Date.now()) {
  return lockSecondsLeft(currentLockout(), now);
}

// Records a wrong entry; one made while locked is not counted (the dialogs refuse it earlier).
export function recordWrongPin(now = Date.now()) {
  const state = currentLockout();
  if (lockSecondsLeft(state, now) > 0) return;
  store(afterWrongEntry(state, now));
}

export function recordRightPin() {
  store(NO_FAILURES);
}

// The seconds left of the shared lock, kept current while a dialog shows it.
export function usePinLockout() {
  const [, refresh] = useReducer((count) => count + 1, 0);
  useEffect(() => {
    watchers.add(refresh);
    return () => watchers.delete(refresh);
  }, []);
  const left = pinLockSecondsLeft();
  const locked = left > 0;
  useEffect(() => {
    if (!locked) return undefined;
    const timer = setInterval(refresh, 250);
    return () => clearInterval(timer);
  }, [locked]);
  return left;
}

export const lockoutText = (seconds) => `Terlalu banyak PIN salah. Coba lagi dalam ${seconds} detik.`;
