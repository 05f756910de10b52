// The release notes compiled into the page (loaded with the change-log dialog, not at start-up).
import { appVersion } from '../app/version.js';
import entries from './changelog.json';

// Numeric parts of a version text ("v1.2.17" → [1, 2, 17]); parts that are not numbers count 0.
function versionParts(version) {
  return String(version ?? '')
    .trim()
    .replace(/^v/, '')
    .split('.')
    .map((part) => Number.parseInt(part, 10) || 0);
}

// Negative when `a` is older than `b`, positive when newer, 0 when equal.
export function compareVersions(a, b) {
  const left = versionParts(a);
  const right = versionParts(b);
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const diff = (left[i] ?? 0) - (right[i] ?? 0);
    if (diff !== 0) return diff;
  }
  return 0;
}

// Newest first; entries of equal version keep their order.
export function orderChangelog(list) {
  return [...list].sort((a, b) => compareVersions(b.version, a.version));
}

export const CHANGELOG = orderChangelog(entries);

// The entry of a version text, after one leading "v" and surrounding blanks are removed.
export function findChangelogEntry(text, list = CHANGELOG) {
  const wanted = String(text ?? '').trim().replace(/^v/, '').trim();
  return list.find((entry) => entry.version === wanted);
}

// The entry a dialog opens on: the running version's in "whats-new" (the newest when the list
// has none for it), the newest in "history".
export function initialEntry(mode, list = CHANGELOG) {
  if (mode === 'whats-new') return findChangelogEntry(appVersion, list) ?? list[0];
  return list[0];
}

const LONG_DATE = new Intl.DateTimeFormat('id-ID', {
  day: 'numeric',
  month: 'long',
  year: 'numeric',
  timeZone: 'UTC',
});

// "2026-12-14" → "14 Desember 2026"; a text that is not a calendar date is shown as stored.
export function formatChangelogDate(date) {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date ?? '')) return date;
  const parsed = new Date(`${date}T00:00:00Z`);
  if (Number.isNaN(parsed.getTime()) || parsed.toISOString().slice(0, 10) !== date) return date;
  return LONG_DATE.format(parsed);
}
