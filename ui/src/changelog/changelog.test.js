import { beforeEach, describe, expect, it, vi } from 'vitest';

import { appVersion } from '../app/version.js';
import {
  CHANGELOG,
  compareVersions,
  findChangelogEntry,
  formatChangelogDate,
  initialEntry,
  orderChangelog,
} from './changelog.js';
import { LAST_SEEN_KEY, hasUnseenVersion, markVersionSeen } from './lastSeen.js';

describe('change-log ordering', () => {
  it.each([
    ['1.2.17', '1.2.9', 1],
    ['1.2.9', '1.2.17', -1],
    ['v1.3', '1.2.99', 1],
    ['1.2', '1.2.0', 0],
    ['2.0.0', '10.0.0', -1],
  ])('%s against %s', (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });

  it('puts the newest first, numerically, whatever order the file holds', () => {
    const list = [{ version: '1.1.0' }, { version: '1.2.10' }, { version: '1.2.9' }, { version: '1.10.0' }];
    expect(orderChangelog(list).map((entry) => entry.version)).toEqual(['1.10.0', '1.2.10', '1.2.9', '1.1.0']);
  });

  it('ships entries in the release-note schema, the running version first', () => {
    expect(CHANGELOG[0].version).toBe(appVersion);
    for (const entry of CHANGELOG) {
      expect(entry.version).toMatch(/^\d+\.\d+\.\d+$/);
      expect(entry.date).toMatch(/^\d{4}-\d{2}-\d{2}$/);
      expect(entry.sections.length).toBeGreaterThan(0);
      const items = entry.sections.flatMap((section) => section.items);
      expect(entry.rawNotes).toBe(items.map((item) => `• ${item}`).join('\n'));
    }
  });
});

describe('finding entries', () => {
  const LIST = [{ version: '1.2.17' }, { version: '1.2.16' }];
  it.each([
    ['v1.2.16', '1.2.16'],
    [' 1.2.17 ', '1.2.17'],
    ['vv1.2.17', undefined],
    ['1.2.5', undefined],
  ])('%j finds %s', (text, version) => {
    expect(findChangelogEntry(text, LIST)?.version).toBe(version);
  });

  it('opens "whats-new" on the running version, falling back to the newest, and "history" on the newest', () => {
    expect(initialEntry('whats-new', [{ version: '9.9.9' }, { version: appVersion }]).version).toBe(appVersion);
    expect(initialEntry('whats-new', [{ version: '9.9.9' }, { version: '0.1.0' }]).version).toBe('9.9.9');
    expect(initialEntry('history', [{ version: '9.9.9' }, { version: appVersion }]).version).toBe('9.9.9');
    expect(initialEntry('history', [])).toBeUndefined();
  });

  it.each([
    ['2026-12-14', '14 Desember 2026'],
    ['2026-01-05', '5 Januari 2026'],
    ['2026-02-30', '2026-02-30'],
    ['kemarin', 'kemarin'],
  ])('the date %s reads %s', (date, shown) => {
    expect(formatChangelogDate(date)).toBe(shown);
  });
});

describe('the acknowledged version', () => {
  beforeEach(() => window.localStorage.clear());

  it('records the running version on a first start and shows nothing', () => {
    expect(hasUnseenVersion()).toBe(false);
    expect(window.localStorage.getItem(LAST_SEEN_KEY)).toBe(appVersion);
    expect(hasUnseenVersion()).toBe(false);
  });

  it.each(['1.2.16', '9.0.0'])('shows the notes after a change from %s until they are acknowledged', (stored) => {
    window.localStorage.setItem(LAST_SEEN_KEY, stored);
    expect(hasUnseenVersion()).toBe(true);
    markVersionSeen();
    expect(hasUnseenVersion()).toBe(false);
  });

  it('shows nothing when storage fails', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(hasUnseenVersion()).toBe(false);
    vi.restoreAllMocks();
  });
});
