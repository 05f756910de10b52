// The referral behind a booking, as the page keeps it (`RujukanDetail`), fetched from the
// insurer through the backend. Never fails: any failure gives null.
import { KioskApi } from '../api/KioskApi.js';

const present = (value) => value !== undefined && value !== null && value !== '';
const firstPresent = (...values) => values.find(present);
const textOr = (value, fallback = '') => (present(value) ? String(value) : fallback);

// Searches the reference among the referrals of first-level facilities ("1") or of hospitals
// ("2"). When that fails and a card is known, the card is searched, then the reference with the
// other facility type; without a card nothing is retried.
async function searchReferral(reference, card, isFkrtl) {
  const primary = isFkrtl ? '2' : '1';
  const other = isFkrtl ? '1' : '2';
  try {
    return await KioskApi.searchRujukanBpjs(reference, primary);
  } catch {
    if (!card) return null;
    try {
      return await KioskApi.searchRujukanBpjs(card, primary);
    } catch {
      return KioskApi.searchRujukanBpjs(reference, other);
    }
  }
}

// The referral of a reply: `response.rujukan`, else `response`, else `rujukan`.
function referralOf(reply) {
  const response = reply?.response;
  return firstPresent(response?.rujukan, response, reply?.rujukan) ?? null;
}

export function rujukanDetailFrom(rujukan, reference, fallbackDate = '') {
  const provider = rujukan.provPerujuk ?? {};
  const diagnosis = rujukan.diagnosa ?? {};
  const peserta = rujukan.peserta ?? {};
  return {
    noRujukan: textOr(rujukan.noKunjungan, textOr(reference)),
    tglRujukan: textOr(rujukan.tglKunjungan, fallbackDate),
    ppkRujukan: textOr(provider.kode),
    diagAwal: textOr(diagnosis.kode),
    namaDiagAwal: textOr(diagnosis.nama),
    asalRujukan: textOr(provider.nama).toLowerCase().includes('rs') ? '2' : '1',
    noTelepon: textOr(firstPresent(peserta.mr?.noTelepon, peserta.noTelepon)),
  };
}

export async function fetchRujukanDetail(reference, card, isFkrtl = false, fallbackDate = '') {
  if (!reference) return null;
  try {
    const reply = await searchReferral(reference, card, isFkrtl);
    const rujukan = referralOf(reply);
    if (!rujukan || typeof rujukan !== 'object') return null;
    return rujukanDetailFrom(rujukan, reference, fallbackDate);
  } catch (error) {
    console.warn('[BPJS-HELPER] Gagal mengambil data rujukan BPJS:', error);
    return null;
  }
}
