// Clock texts for the locale "id-ID": "09.41.07" and "Senin, 14 Desember 2026".
const timeFormat = new Intl.DateTimeFormat('id-ID', {
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
});
const dateFormat = new Intl.DateTimeFormat('id-ID', {
  weekday: 'long',
  day: 'numeric',
  month: 'long',
  year: 'numeric',
});

export function clockTime(date) {
  return timeFormat.format(date);
}

export function clockDate(date) {
  return dateFormat.format(date);
}
