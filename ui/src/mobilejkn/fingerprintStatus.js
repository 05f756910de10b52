// Reading the insurer's biometric status reply and the age rule that exempts children.

const VALID_WORDS = ['telah melakukan', 'telah validasi', 'sudah validasi'];
const VALID_IN_WHOLE = ['"kode":"1"', '"kode":1', 'telah melakukan', 'telah validasi'];

const present = (value) => value !== undefined && value !== null;
const firstText = (...values) => {
  const found = values.find(present);
  return found === undefined ? '' : String(found);
};

// The status behind a `check_bpjs_fingerprint` reply, whatever shape the insurer gave it.
export function parseFingerprintStatus(reply) {
  console.log('[FRONTEND FP] Parsing response:', reply);
  const body = reply?.response?.response ?? reply?.response ?? reply;
  let code = '';
  let text = '';
  if (body && typeof body === 'object') {
    code = firstText(body.kode, body.code, body.response?.kode);
    text = firstText(body.status, body.message, body.response?.status);
  } else if (typeof body === 'string') {
    text = body;
    if (VALID_IN_WHOLE.some((w) => body.includes(w))) code = '1';
  }
  const whole = JSON.stringify(reply ?? {}).toLowerCase();
  const lower = text.toLowerCase();
  const isValid =
    code === '1' || VALID_WORDS.some((w) => lower.includes(w)) || VALID_IN_WHOLE.some((w) => whole.includes(w));
  const fallback = isValid
    ? 'Peserta telah melakukan validasi biometrik hari ini'
    : 'Peserta belum melakukan validasi sidik jari hari ini';
  return { isValid, message: text || fallback };
}

// Whole years of age today from "YYYY-MM-DD". No date, or another shape, is 0; parts that are
// not numbers give NaN, which is never below 17.
export function ageInYears(birthDate, now = new Date()) {
  if (!birthDate) return 0;
  const parts = String(birthDate).trim().split('-');
  if (parts.length !== 3) return 0;
  const [year, month, day] = parts.map((part) => (part.trim() === '' ? NaN : Number(part)));
  if (![year, month, day].every(Number.isFinite)) return NaN;
  let age = now.getFullYear() - year;
  const thisMonth = now.getMonth() + 1;
  if (thisMonth < month || (thisMonth === month && now.getDate() < day)) age -= 1;
  return age;
}

export const BIOMETRIC_AGE = 17;

export function isUnder17(birthDate, now = new Date()) {
  return ageInYears(birthDate, now) < BIOMETRIC_AGE;
}
