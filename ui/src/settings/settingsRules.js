// Pure rules of the settings screen and its panels.
import { PRODUCTION_ANTREAN_URL, PRODUCTION_VCLAIM_URL, UPDATE_MANIFEST_URL } from '../app/buildSettings.js';
import { BUILT_IN_PIN } from '../pin/pins.js';

const blank = (text) => typeof text !== 'string' || text.trim() === '';

// The configuration read on opening, with missing sections filled in before it becomes the
// working copy; everything else is taken as read.
export function completeConfig(config) {
  const done = { ...config };
  done.menus ??= { antrian_admisi: true, checkin_umum: true, checkin_mobilejkn: true, satusehat: true };
  done.updater ??= { enabled: true, server_url: UPDATE_MANIFEST_URL, auto_check: true, force_update: true };
  done.security ??= { admin_pin: BUILT_IN_PIN, officer_pin: BUILT_IN_PIN };
  const bpjs = done.bpjs ?? { cons_id: '', secret_key: '', user_key: '' };
  done.bpjs = {
    ...bpjs,
    base_url_vclaim: blank(bpjs.base_url_vclaim) ? PRODUCTION_VCLAIM_URL : bpjs.base_url_vclaim,
    base_url_antrean: blank(bpjs.base_url_antrean) ? PRODUCTION_ANTREAN_URL : bpjs.base_url_antrean,
  };
  done.excluded_poli ??= [];
  return done;
}

export const DEFAULT_DB_PORT = 3306;
export const PORT_RANGE_TEXT = 'Port harus angka 1 sampai 65535. Nilai ini tidak disimpan.';

// The port field's text as a port: whole part of the number; empty, unreadable or 0 gives 3306;
// anything else outside 1–65535 is refused, since the backend could not take it.
export function portFromField(text) {
  const number = String(text ?? '').trim() === '' ? Number.NaN : Math.trunc(Number(text));
  if (Number.isNaN(number) || number === 0) return { port: DEFAULT_DB_PORT };
  if (number < 1 || number > 65535) return { error: PORT_RANGE_TEXT };
  return { port: number };
}

export const LOGO_MAX_SIDE = 320;
export const SVG_LOGO_MAX_BYTES = 200 * 1024;
export const SVG_TOO_LARGE_TEXT =
  'Logo SVG lebih dari 200 KB ditolak: logo disimpan utuh di konfigurasi. Pilih berkas yang lebih kecil atau PNG/JPEG.';

// The size a picked raster logo is drawn at: fitted into 320 × 320, never enlarged.
export function scaledLogoSize(width, height, max = LOGO_MAX_SIDE) {
  if (width <= max && height <= max) return { width, height };
  if (width > height) return { width: max, height: Math.round((height * max) / width) };
  return { width: Math.round((width * max) / height), height: max };
}

export const ALL_MENUS_ON = { antrian_admisi: true, checkin_umum: true, checkin_mobilejkn: true, satusehat: true };

// The menus after a press on `key`; a missing key counts as off.
export function toggleMenu(menus, key) {
  const current = menus ?? ALL_MENUS_ON;
  return { ...current, [key]: !current[key] };
}

// The excluded clinics after a press on `code`: removed when listed, appended otherwise.
export function toggleExcludedPoli(list, code) {
  const current = list ?? [];
  return current.includes(code) ? current.filter((entry) => entry !== code) : [...current, code];
}

// Clinics whose code or name contains the search text (lower-cased, blanks kept); all of them
// when the search is blank.
export function filterPoli(rows, search) {
  if (search.trim() === '') return rows;
  const wanted = search.toLowerCase();
  return rows.filter(
    (row) => String(row.kd_poli ?? '').toLowerCase().includes(wanted) || String(row.nm_poli ?? '').toLowerCase().includes(wanted),
  );
}

export function poliChipLabel(rows, code) {
  const row = rows.find((entry) => entry.kd_poli === code);
  return row ? `${row.nm_poli} (${code})` : code;
}

// A PIN field keeps only its first four digits.
export function pinFromField(text) {
  return String(text ?? '').replace(/\D/g, '').slice(0, 4);
}

export function withPin(config, key, value) {
  const security = config.security ?? { admin_pin: BUILT_IN_PIN, officer_pin: BUILT_IN_PIN };
  return { ...config, security: { ...security, [key]: value } };
}
