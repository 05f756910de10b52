import { reasonText } from '../shared/reasonText.js';

// The frame's Auto-Warmup texts.
export const WARMUP_PIN_TEXTS = {
  title: 'Pemanasan Layanan Biometrik',
  badgeText: 'Otorisasi Khusus Petugas',
  description:
    'Masukkan PIN Petugas untuk membuka dan melakukan login otomatis pada aplikasi FRISTA dan Sidik Jari (After.exe) BPJS Kesehatan.',
};
export const WARMUP_BUSY_TEXT = 'MEMBUKA & LOGIN OTOMATIS LAYANAN BIOMETRIK BPJS...';

// The warm-up button shows only when the configuration enables a biometric method.
export function warmupOffered(config) {
  const biometric = config?.biometric;
  return Boolean(biometric) && biometric.methods !== 'none';
}

// The sound and alert for a warm-up's result lists.
export function warmupVerdict(result) {
  const succeeded = Array.isArray(result?.succeeded) ? result.succeeded : [];
  const failed = Array.isArray(result?.failed) ? result.failed : [];
  const parts = [];
  if (succeeded.length > 0) parts.push(`Berhasil: ${succeeded.join(', ')}.`);
  if (failed.length > 0) parts.push(`Kendala: ${failed.join('; ')}.`);
  if (succeeded.length === 0 && failed.length === 0) parts.push('Tidak ada metode biometrik yang diaktifkan.');
  const message = parts.join(' ');
  if (failed.length > 0) {
    return {
      sound: 'error',
      type: succeeded.length > 0 ? 'warning' : 'error',
      title: 'Warmup Membutuhkan Perhatian',
      message,
    };
  }
  if (succeeded.length > 0) return { sound: 'success', type: 'success', title: 'Warmup Berhasil', message };
  return { sound: null, type: 'info', title: 'Tidak Ada Metode Warmup', message };
}

// The alert for a warm-up call that was rejected.
export function warmupFailure(rejection) {
  return {
    sound: 'error',
    type: 'error',
    title: 'Auto-Warmup Mengalami Kendala',
    message: `Gagal memanaskan layanan biometrik: ${reasonText(rejection)}. Pastikan aplikasi BPJS terpasang dan kredensial terisi di pengaturan.`,
  };
}
