import { CheckCircle2, Fingerprint, Loader2, ScanFace } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import Backdrop from '../shared/Backdrop.jsx';

// Shown while the insurer is polled for the verification made in FRISTA or the fingerprint
// application, and for a moment after it was seen.
export default function BiometricWaitOverlay({
  isOpen,
  biometricType,
  biometricCountdown,
  biometricSuccessDetected,
  onCancel,
  onSwitchToFingerprint,
}) {
  if (!isOpen) return null;
  const frista = biometricType === 'frista';
  const Icon = frista ? ScanFace : Fingerprint;
  return (
    <Backdrop label="Menunggu validasi biometrik">
      <div className="flex w-full max-w-lg animate-fade-in flex-col items-center rounded-3xl bg-white px-8 py-10 text-center shadow-2xl">
        {biometricSuccessDetected ? (
          <>
            <CheckCircle2 className="mb-4 h-16 w-16 text-emerald-700" aria-hidden="true" />
            <span className="mb-2 rounded-full bg-emerald-50 px-3 py-1 text-sm font-bold text-emerald-700">
              TERVERIFIKASI BPJS
            </span>
            <h2 className="text-2xl font-black text-slate-900">VALIDASI BIOMETRIK BERHASIL!</h2>
            <p className="mt-2 text-sm text-slate-600">
              Status validasi terkonfirmasi di server BPJS. Sedang otomatis memproses pendaftaran &amp; cetak SEP...
            </p>
            <p className="mt-4 flex items-center gap-2 text-sm font-bold text-emerald-700">
              <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
              Menerbitkan SEP &amp; Mencetak Tiket...
            </p>
          </>
        ) : (
          <>
            <Icon className="mb-4 h-16 w-16 text-sky-700" aria-hidden="true" />
            <span className="mb-2 rounded-full bg-sky-50 px-3 py-1 text-sm font-bold text-sky-700">
              {frista ? 'MENUNGGU SCAN WAJAH (FRISTA)' : 'MENUNGGU SCAN SIDIK JARI'}
            </span>
            <h2 className="text-2xl font-black text-slate-900">Silakan Tempelkan Jari / Wajah</h2>
            <p className="mt-2 text-sm text-slate-600">
              {frista
                ? 'Aplikasi FRISTA (Wajah) telah dibuka di layar. Tempelkan jari pada sensor untuk verifikasi.'
                : 'Aplikasi Sidik Jari telah dibuka di layar. Tempelkan jari pada sensor untuk verifikasi.'}
            </p>
            <p className="mt-5 flex items-center gap-2 text-sm font-semibold text-slate-600">
              <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
              Mendeteksi status otomatis...
              <span data-testid="biometric-countdown" className="font-mono tabular-nums">{`${biometricCountdown}s`}</span>
            </p>
            {frista && onSwitchToFingerprint && (
              <button
                type="button"
                onClick={onSwitchToFingerprint}
                className="mt-5 min-h-12 w-full rounded-2xl border border-sky-300 bg-sky-50 py-3 text-sm font-bold text-sky-700"
              >
                Kamera Kendala? Beralih ke Sidik Jari (Fingerprint)
              </button>
            )}
            <button
              type="button"
              onClick={() => {
                onCancel();
                KioskApi.focusKioskWindow();
              }}
              className="mt-3 min-h-12 w-full rounded-2xl border border-slate-300 bg-white py-3 text-sm font-bold text-slate-700"
            >
              Batalkan &amp; Kembali ke Layar KPS
            </button>
          </>
        )}
      </div>
    </Backdrop>
  );
}
