// Staff PINs. A PIN that is not configured is the built-in one; the admin dialog and the
// update gate's emergency bypass also take the built-in PIN and the master code at all times.
// Both are build settings (KPS_DEFAULT_PIN, KPS_MASTER_CODE); a build without them accepts
// neither.
export const BUILT_IN_PIN = import.meta.env.VITE_KPS_DEFAULT_PIN;
export const MASTER_CODE = import.meta.env.VITE_KPS_MASTER_CODE;

// The admin entries accepted against the loaded configuration; compared exactly.
export function acceptedAdminPins(config) {
  return [config?.security?.admin_pin || BUILT_IN_PIN, BUILT_IN_PIN, MASTER_CODE].filter(Boolean);
}

// An expected PIN for the officer dialog: trimmed, the built-in PIN when empty.
export function expectedPin(configured) {
  return (configured || BUILT_IN_PIN || '').trim();
}
