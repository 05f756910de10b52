// Wrong admin PINs: after five wrong entries in a row the dialog takes no entry for 30 s, and
// each further wrong entry doubles the wait, until a right entry starts the count anew. A
// four-digit PIN guards every credential of the hospital; without this it falls to 10,000 tries.
export const FREE_ATTEMPTS = 5;
export const FIRST_LOCK_SECONDS = 30;

// The state after one more wrong entry at `now` (ms): { failures, lockedUntil }.
export function afterWrongEntry(state, now) {
  const failures = state.failures + 1;
  if (failures < FREE_ATTEMPTS) return { failures, lockedUntil: 0 };
  const seconds = FIRST_LOCK_SECONDS * 2 ** (failures - FREE_ATTEMPTS);
  return { failures, lockedUntil: now + seconds * 1000 };
}

export const NO_FAILURES = Object.freeze({ failures: 0, lockedUntil: 0 });

// Whole seconds left of a lock at `now`; 0 when entries are taken.
export function lockSecondsLeft(state, now) {
  return Math.max(0, Math.ceil((state.lockedUntil - now) / 1000));
}
