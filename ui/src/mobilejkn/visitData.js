// Pure functions of the Mobile JKN check-in: the search identifier, the kind of visit, the SEP
// phone number and the check-in payload the backend pipeline reads.
import { FALLBACK_KODE_PPK, FALLBACK_PHONE_NUMBER, KONTROL_PPK_PREFIXES } from './jknSettings.js';

const QR_MIN_LENGTH = 26;
const CONTROL_LETTER_LENGTH = 19;
const SEP_USER = 'WKJavkxgzb';

// A card number hidden in a Mobile JKN QR code: standard Base64 of a JSON object with `nokapst`.
function cardInQrCode(text) {
  try {
    if (!/^[A-Za-z0-9+/]+={0,2}$/.test(text)) return null;
    const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const object = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
    const card = object && typeof object === 'object' ? object.nokapst : null;
    if (card === undefined || card === null || card === '') return null;
    return String(card);
  } catch {
    return null;
  }
}

// What a participant typed or scanned, as the booking search takes it: without a leading
// "No." label, and a Mobile JKN QR code read as its card number. Case and inner characters stay.
export function normalizeBookingIdentifier(text) {
  let identifier = String(text ?? '').trim();
  const upper = identifier.toUpperCase();
  if (upper.startsWith('NO. ')) identifier = identifier.slice(4).trim();
  else if (upper.startsWith('NO.') || upper.startsWith('NO ')) identifier = identifier.slice(3).trim();
  if (identifier.length >= QR_MIN_LENGTH) return cardInQrCode(identifier) ?? identifier;
  return identifier;
}

const lowerText = (value) => (typeof value === 'string' ? value.toLowerCase() : '');
const textOf = (value) => (typeof value === 'string' ? value : '');

// A control letter of this hospital: 19 characters, one of its provider codes in front and a
// capital "K" in it.
export function isControlLetterNumber(reference, prefixes = KONTROL_PPK_PREFIXES) {
  const text = textOf(reference);
  return (
    text.length === CONTROL_LETTER_LENGTH &&
    prefixes.some((prefix) => text.startsWith(prefix)) &&
    text.includes('K')
  );
}

export function isKontrolVisit(booking, prefixes = KONTROL_PPK_PREFIXES) {
  const kind = textOf(booking?.jeniskunjungan);
  return (
    lowerText(kind).includes('kontrol') ||
    kind.startsWith('3') ||
    isControlLetterNumber(booking?.nomorreferensi, prefixes)
  );
}

export function isAntarRsVisit(booking) {
  const kind = textOf(booking?.jeniskunjungan);
  return lowerText(kind).includes('antar rs') || kind.startsWith('4');
}

// A phone number as the insurer takes it: digits only, a leading 0 instead of the country code,
// 10 to 13 digits; anything that cannot be made so gives the fallback unchanged.
export function normalizeSepPhone(phone, fallback = FALLBACK_PHONE_NUMBER) {
  if (phone === undefined || phone === null || phone === '') return fallback;
  let digits = String(phone).replace(/\D/g, '');
  if (digits.startsWith('62') && digits.length >= 11) digits = `0${digits.slice(2)}`;
  else if (digits.startsWith('0062') && digits.length >= 13) digits = `0${digits.slice(4)}`;
  else if (digits !== '' && !digits.startsWith('0') && digits.length >= 9) digits = `0${digits}`;
  if (digits.length >= 10 && digits.length <= 13) return digits;
  if (digits.length > 13 && digits.startsWith('0')) return digits.slice(0, 13);
  return fallback;
}

const orElse = (value, fallback) => (value === undefined || value === null || value === '' ? fallback : value);

// The first usable phone of the referral, the booking's mobile number and its other number.
function sepPhone(booking, detail, hospitalPhone) {
  const candidate = orElse(detail?.noTelepon, orElse(booking.nohp, booking.no_tlp));
  return normalizeSepPhone(candidate, hospitalPhone);
}

// The check-in payload of `process_checkin_mobilejkn`: the insurer's SEP insert shape plus the
// hospital's own keys. Every key is present; texts stay empty when their sources are.
export function buildMobileJknCheckinPayload({
  booking,
  rujukanDetail = null,
  hospitalPhone = FALLBACK_PHONE_NUMBER,
  ppkCode = FALLBACK_KODE_PPK,
}) {
  const b = booking ?? {};
  const detail = rujukanDetail ?? {};
  const kontrol = isKontrolVisit(b);
  const text = (value) => orElse(value, '');
  return {
    request: {
      t_sep: {
        noKartu: text(b.nomorkartu),
        tglSep: text(b.tanggalperiksa),
        ppkPelayanan: text(ppkCode),
        jnsPelayanan: '2',
        klsRawat: { klsRawatHak: '', klsRawatNaik: '', pembiayaan: '', penanggungJawab: '' },
        noMR: text(b.norm),
        rujukan: {
          asalRujukan: isAntarRsVisit(b) ? '2' : orElse(detail.asalRujukan, '1'),
          tglRujukan: text(orElse(detail.tglRujukan, b.tanggalperiksa)),
          noRujukan: text(orElse(detail.noRujukan, b.nomorreferensi)),
          ppkRujukan: text(orElse(detail.ppkRujukan, ppkCode)),
        },
        catatan: kontrol ? 'KONTROL ULANG POLIKLINIK' : '-',
        diagAwal: kontrol ? 'Z09.0' : text(detail.diagAwal),
        poli: { tujuan: text(b.kodepoli), eksekutif: '0' },
        cob: { cob: '0' },
        katarak: { katarak: '0' },
        jaminan: { lakaLantas: '0' },
        tujuanKunj: kontrol ? '2' : '0',
        flagProcedure: '',
        kdPenunjang: '',
        assesmentPel: kontrol ? '5' : '',
        skdp: {
          noSurat: kontrol ? text(b.nomorreferensi) : '',
          kodeDPJP: kontrol ? text(b.kodedokter) : '',
        },
        dpjpLayan: text(b.kodedokter),
        noTelp: text(sepPhone(b, detail, hospitalPhone)),
        user: SEP_USER,
      },
    },
    kdPoliRS: text(b.kodepoli),
    kdDokterRS: text(b.kodedokter),
    norm: text(b.norm),
    no_rawat: text(b.no_rawat),
  };
}

// The local calendar date as YYYY-MM-DD.
export function todayLocalDate(date = new Date()) {
  const two = (n) => String(n).padStart(2, '0');
  return `${String(date.getFullYear()).padStart(4, '0')}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}
