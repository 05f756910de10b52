// The technician's plain config.json, offered as a file the kiosk window saves into the user's
// download folder. A blob address is used: the window refuses to navigate to data: addresses.
export const EXPORT_CONFIRM_TEXT =
  '⚠️ Berkas config.json memuat SELURUH kata sandi database, kunci BPJS, kata sandi petugas biometrik dan PIN dalam teks biasa (tidak terenkripsi). Simpan hanya di media yang aman dan hapus setelah disalin. Lanjutkan ekspor?';

export function configFileText(config) {
  return JSON.stringify(config, null, 2);
}

export function downloadConfigFile(config) {
  const url = URL.createObjectURL(new Blob([configFileText(config)], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = 'config.json';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The window reads the blob after the click returns.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
