// Staff PINs. A PIN that is not configured is the built-in one; the admin dialog and the
// update gate's emergency bypass also take the built-in PIN and the master code at all times.
export const BUILT_IN_PIN = '5807';
export const MASTER_CODE = '7395';

// The admin entries accepted against the loaded configuration; compared exactly.
export function acceptedAdminPins(config) {
  return [config?.security?.admin_pin || BUILT_IN_PIN, BUILT_IN_PIN, MASTER_CODE];
}

// An expected PIN for the officer dialog: trimmed, the built-in PIN when empty.
export function expectedPin(configured) {
  return (configured || BUILT_IN_PIN).trim();
}
