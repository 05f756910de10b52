// Pure rules of the update gate and the update tab.
import { UPDATE_MANIFEST_URL } from '../app/buildSettings.js';

export const DEFAULT_NOTES = 'Pembaruan sistem Kiosk Kerovana Sulvaki SEP';
export const FORCED_COUNTDOWN_SECONDS = 10;

// The manifest the kiosk asks: the configured address, else the built-in one.
export function manifestAddress(config) {
  return config?.updater?.server_url || UPDATE_MANIFEST_URL;
}

// The installer beside a manifest: its first "/latest.json" becomes the release's setup file;
// an address without it stays as it is.
export function installerAddress(manifestUrl, version) {
  return manifestUrl.replace('/latest.json', `/Kerovana%20Sulvaki%20SEP_${version}_x64-setup.exe`);
}

// A found update locks the kiosk unless the configuration says otherwise.
export function isForcedUpdate(config) {
  return config?.updater?.force_update !== false;
}

// The automatic checks run unless the configuration switches them off.
export function checksEnabled(config) {
  return config?.updater?.enabled !== false;
}

// What the gate keeps of a check's reply that offers an update.
export function updateInfoFrom(reply, manifestUrl) {
  return {
    version: reply.version,
    current_version: reply.current_version,
    notes: reply.notes || DEFAULT_NOTES,
    download_url: reply.download_url || installerAddress(manifestUrl, reply.version),
  };
}

// One tick of a one-second countdown: the next value, and whether this tick ends it.
export function countdownTick(seconds) {
  if (seconds > 1) return { seconds: seconds - 1, done: false };
  return { seconds: 0, done: true };
}

// The percentage and text an "updater-progress" payload shows.
export function progressFrom(payload) {
  return { percentage: payload?.percentage || 0, status: payload?.status || 'Mengunduh...' };
}
