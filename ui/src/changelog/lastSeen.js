// The page's one browser-storage key: the version whose release notes were last acknowledged on
// this machine.
import { appVersion } from '../app/version.js';

export const LAST_SEEN_KEY = 'kps_last_seen_version';

function storage() {
  return window.localStorage;
}

export function markVersionSeen() {
  try {
    storage().setItem(LAST_SEEN_KEY, appVersion);
  } catch {
    // Without storage nothing is remembered.
  }
}

// Whether this machine has not yet acknowledged the running version's notes. The first start
// (nothing stored) records the running version and shows nothing; a failing storage shows nothing.
export function hasUnseenVersion() {
  try {
    const seen = storage().getItem(LAST_SEEN_KEY);
    if (seen === null) {
      storage().setItem(LAST_SEEN_KEY, appVersion);
      return false;
    }
    return seen !== appVersion;
  } catch {
    return false;
  }
}
