// Hospital-specific values of the Mobile JKN check-in, fixed at build time (CMake cache:
// KPS_FALLBACK_KODE_PPK, KPS_KONTROL_PPK_PREFIXES as a comma list, KPS_FALLBACK_PHONE_NUMBER), so
// that the page and the backend agree.
const env = import.meta.env;

// The hospital's own 8-character provider code at the insurer.
export const FALLBACK_KODE_PPK = env.VITE_KPS_FALLBACK_KODE_PPK ?? '';

// The provider codes with which the hospital's control letters begin.
export const KONTROL_PPK_PREFIXES = (env.VITE_KPS_KONTROL_PPK_PREFIXES ?? '')
  .split(',')
  .map((code) => code.trim())
  .filter(Boolean);

// The last-resort phone number of an SEP; empty unless the operator sets one.
export const FALLBACK_PHONE_NUMBER = env.VITE_KPS_FALLBACK_PHONE_NUMBER ?? '';
