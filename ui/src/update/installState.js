// One "installing" flag for the whole page: the update gate and the update tab both start
// installations, and a second one must not start beside the first.
import { useSyncExternalStore } from 'react';

let installing = false;
const watchers = new Set();

function publish(next) {
  installing = next;
  for (const watcher of [...watchers]) watcher();
}

export function isInstalling() {
  return installing;
}

// Claims the flag; false when an installation already runs.
export function beginInstall() {
  if (installing) return false;
  publish(true);
  return true;
}

export function endInstall() {
  if (installing) publish(false);
}

function subscribe(watcher) {
  watchers.add(watcher);
  return () => watchers.delete(watcher);
}

export function useInstalling() {
  return useSyncExternalStore(subscribe, isInstalling);
}
