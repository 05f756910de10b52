// Texts of the on-screen receipt.

// "L", "laki…" and "pria" read as Laki-laki, "P", "perempuan…" and "wanita" as Perempuan (any
// letter case); other values are shown as they are, and no value as "-".
export function formatGender(jk) {
  if (!jk) return '-';
  const lower = jk.toLowerCase();
  if (jk === 'L' || lower.startsWith('laki') || lower === 'pria') return 'Laki-laki';
  if (jk === 'P' || lower.startsWith('perempuan') || lower === 'wanita') return 'Perempuan';
  return jk;
}

// The age at `now` from a birth date "YYYY-MM-DD" as "{years} Th {months} Bl {days} Hr"; a
// missing or unreadable date falls back to the ticket's own `umur`, else "-".
export function formatAge(umur, tglLahir, now = new Date()) {
  const parts = typeof tglLahir === 'string' && tglLahir.includes('-') ? tglLahir.split('-') : [];
  const numbers = parts.map((part) => (part.trim() === '' ? NaN : Number(part)));
  if (numbers.length === 3 && numbers.every(Number.isFinite)) {
    const [year, month, day] = numbers;
    let years = now.getFullYear() - year;
    let months = now.getMonth() + 1 - month;
    let days = now.getDate() - day;
    if (days < 0) {
      months -= 1;
      // Day 0 of the current month is the last day of the month before it.
      days += new Date(now.getFullYear(), now.getMonth(), 0).getDate();
    }
    if (months < 0) {
      years -= 1;
      months += 12;
    }
    return `${years} Th ${months} Bl ${days} Hr`;
  }
  if (typeof umur === 'string' && umur.trim() !== '') return umur;
  return '-';
}
