import { Copy, Fingerprint, Lock, ScanFace, ShieldCheck } from 'lucide-react';

import Backdrop from '../shared/Backdrop.jsx';
import CloseButton from '../shared/CloseButton.jsx';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import { useCopiedFlag } from './useCopiedFlag.js';

const INFO_LINES = {
  none: 'Hubungi petugas admisi. Pengajuan dispensasi memerlukan otorisasi petugas.',
  fingerprint: 'Gunakan Sidik Jari. Pengajuan dispensasi memerlukan otorisasi petugas.',
  frista: 'Gunakan FRISTA. Pengajuan dispensasi memerlukan otorisasi petugas.',
};

function infoLine(methods, isAdmisi) {
  if (methods === 'both') {
    return isAdmisi
      ? 'Petugas dapat memilih FRISTA, Sidik Jari, atau Pengajuan Dispensasi.'
      : 'Gunakan FRISTA terlebih dahulu; Sidik Jari tersedia setelah FRISTA dicoba.';
  }
  return INFO_LINES[methods] ?? '';
}

function fingerprintBadge(methods, isAdmisi, unlocked) {
  if (methods === 'fingerprint') return 'METODE UTAMA';
  if (isAdmisi) return 'OPSI SIDIK JARI';
  return unlocked ? 'CADANGAN (TERBUKA)' : 'TERKUNCI (COBA FRISTA DULU)';
}

function OptionCard({ testId, icon: Icon, badge, title, text, action, locked = false, onClick }) {
  return (
    <button
      type="button"
      data-option={testId}
      onClick={onClick}
      className={`flex flex-col items-start rounded-2xl border-2 p-4 text-left transition tall:p-5 ${
        locked ? 'border-slate-200 bg-slate-50 opacity-60' : 'border-emerald-200 bg-white hover:border-emerald-400'
      }`}
    >
      <span className="mb-2 flex items-center gap-2">
        <Icon className="h-8 w-8 shrink-0 text-emerald-700" aria-hidden="true" />
        <span className="rounded-full bg-slate-100 px-2.5 py-1 text-sm font-bold text-slate-600">{badge}</span>
      </span>
      <span className="text-base font-black text-slate-900">{title}</span>
      <span className="mt-1 flex-1 text-sm text-slate-600">{text}</span>
      <span className={`mt-3 flex items-center gap-1 text-sm font-bold ${locked ? 'text-slate-600' : 'text-emerald-700'}`}>
        {locked && <Lock className="h-4 w-4" aria-hidden="true" />}
        {action}
      </span>
    </button>
  );
}

// The choice between FRISTA, the fingerprint application and an officer-authorised dispensation.
// At the lobby kiosk with both applications, the fingerprint card opens only after FRISTA was tried.
export default function BiometricMethodModal({
  isOpen,
  booking,
  hasTriedFrista,
  isAdmisi = false,
  methods,
  onClose,
  onSelectMethod,
  onRequestApproval,
  onShowWarning,
  onMarkFristaTried,
}) {
  const [copied, copy] = useCopiedFlag();
  if (!isOpen || !booking) return null;

  const fristaEnabled = methods === 'both' || methods === 'frista';
  const fingerprintEnabled = methods === 'both' || methods === 'fingerprint';
  const fingerprintUnlocked = fingerprintEnabled && (isAdmisi || !fristaEnabled || hasTriedFrista);

  const chooseFingerprint = () => {
    if (fingerprintUnlocked) {
      onSelectMethod('fingerprint');
      return;
    }
    SoundFeedback.playError();
    onShowWarning(
      'Wajib Verifikasi Wajah (FRISTA) Terlebih Dahulu',
      'Sesuai ketentuan BPJS Kesehatan, peserta wajib memprioritaskan verifikasi wajah (FRISTA) terlebih dahulu.\n\n' +
        'Silakan pilih tombol "PENGENALAN WAJAH (FRISTA)". Jika terjadi kendala pada kamera/wajah, pilihan Sidik Jari akan otomatis terbuka.',
    );
  };

  return (
    <Backdrop label="VALIDASI BIOMETRIK BPJS">
      <div className="relative flex max-h-full w-full max-w-4xl animate-fade-in flex-col rounded-3xl bg-white p-6 shadow-2xl tall:p-7">
        <CloseButton onClick={onClose} />
        {/* The way back stays at the dialog's foot; the choices above it fit a 700 px window. */}
        <div className="min-h-0 flex-1 overflow-y-auto">
          <h2 className="text-2xl font-black tracking-tight text-slate-900">VALIDASI BIOMETRIK BPJS</h2>
          <p className="pr-12 text-sm text-slate-600">{`Pilih metode verifikasi biometrik BPJS untuk ${booking.nama ?? ''}`}</p>
          {isAdmisi && (
            <div className="mt-3 flex flex-wrap items-center gap-3">
              <span className="rounded-full border border-sky-200 bg-sky-50 px-3 py-1 text-sm font-bold text-sky-700">
                🏥 Loket Admisi / Bebas Pilih
              </span>
              {booking.nomorkartu && (
                <button
                  type="button"
                  title="Salin No. Kartu BPJS ke Clipboard"
                  onClick={() => copy(booking.nomorkartu)}
                  className="flex items-center gap-1.5 min-h-12 rounded-xl bg-sky-700 px-3 py-1.5 text-sm font-bold text-white"
                >
                  <Copy className="h-4 w-4" aria-hidden="true" />
                  {copied ? 'No. Kartu Tersalin!' : `Copy No. Kartu (${booking.nomorkartu})`}
                </button>
              )}
            </div>
          )}
          {methods === 'none' && (
            <p className="mt-4 rounded-2xl bg-amber-50 px-4 py-3 text-sm text-amber-800">
              Tidak ada perangkat biometrik yang diaktifkan pada kerovana ini. Minta bantuan petugas untuk pemeriksaan dan
              otorisasi.
            </p>
          )}
          <div className="mt-4 grid gap-4 md:grid-cols-3">
            {fristaEnabled && (
              <OptionCard
                testId="frista"
                icon={ScanFace}
                badge={isAdmisi ? 'OPSI WAJAH' : 'PRIORITAS 1 (WAJAH)'}
                title="PENGENALAN WAJAH (FRISTA)"
                text="Verifikasi wajah biometrik peserta BPJS melalui kamera aplikasi FRISTA BPJS Kesehatan."
                action="⚡ BUKA KAMERA WAJAH"
                onClick={() => {
                  onMarkFristaTried();
                  onSelectMethod('frista');
                }}
              />
            )}
            {fingerprintEnabled && (
              <OptionCard
                testId="fingerprint"
                icon={Fingerprint}
                badge={fingerprintBadge(methods, isAdmisi, fingerprintUnlocked)}
                title="SIDIK JARI (FINGERPRINT)"
                text={
                  fingerprintUnlocked
                    ? 'Verifikasi sidik jari peserta BPJS pada alat pemindai sensor fingerprint BPJS.'
                    : 'Hanya dapat digunakan jika telah mencoba verifikasi wajah (FRISTA) terlebih dahulu.'
                }
                action={fingerprintUnlocked ? '⚡ BUKA SCANNER SIDIK JARI' : '⚠️ COBA FRISTA TERLEBIH DAHULU'}
                locked={!fingerprintUnlocked}
                onClick={chooseFingerprint}
              />
            )}
            <OptionCard
              testId="dispensasi"
              icon={ShieldCheck}
              badge={isAdmisi ? '🔓 DISPENSASI PETUGAS' : '🛡️ BUTUH PIN PETUGAS'}
              title="PENGAJUAN FP BPJS"
              text={
                isAdmisi
                  ? 'Pengajuan dispensasi bypass sidik jari ke BPJS VClaim & otomatis approval pendaftaran.'
                  : 'Opsi dengan otorisasi PIN petugas bila validasi biometrik tidak tersedia atau terkendala.'
              }
              action={isAdmisi ? '⚡ DISPENSASI LANGSUNG' : '🛡️ VERIFIKASI PIN PETUGAS'}
              onClick={onRequestApproval}
            />
          </div>
          <p className="mt-4 rounded-2xl bg-slate-50 px-4 py-3 text-sm text-slate-600">
            <strong>ℹ️ Info Biometrik BPJS:</strong> {infoLine(methods, isAdmisi)}
          </p>
        </div>
        <button
          type="button"
          onClick={onClose}
          className="mt-3 min-h-12 w-full shrink-0 rounded-2xl border border-slate-300 bg-white py-3 text-sm font-bold text-slate-700 hover:bg-slate-50"
        >
          Tutup / Kembali
        </button>
      </div>
    </Backdrop>
  );
}
