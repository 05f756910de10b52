import { Copy, Fingerprint, Loader2, RefreshCw, Send } from 'lucide-react';

import { useTapGuardOnAppear } from '../frame/tapGuard.js';
import { isUnder17 } from './fingerprintStatus.js';
import { useCopiedFlag } from './useCopiedFlag.js';

const orElse = (value, fallback) => (value === undefined || value === null || value === '' ? fallback : value);

function Field({ label, children }) {
  return (
    <div>
      <span className="text-sm font-bold uppercase tracking-wide text-slate-600">{label}</span>
      <div className="font-semibold text-slate-800">{children}</div>
    </div>
  );
}

function BiometricBox({ status, under17, isLoading, onRefresh }) {
  if (!status) {
    return (
      <div data-testid="biometric-status" className="flex min-h-20 items-center gap-3 rounded-2xl bg-slate-50 px-4 py-2">
        <Loader2 className="h-5 w-5 animate-spin text-sky-700" aria-hidden="true" />
        <div>
          <p className="font-bold text-slate-800">{under17 ? 'Pasien Usia < 17 Tahun' : 'Memverifikasi Sidik Jari BPJS...'}</p>
          <p className="text-sm text-slate-600">
            {under17 ? 'Bebas validasi biometrik' : 'Menghubungkan ke server VClaim BPJS di latar belakang'}
          </p>
        </div>
      </div>
    );
  }
  let heading = 'Belum Validasi Sidik Jari Hari Ini';
  if (under17) heading = 'Bebas Validasi Biometrik (< 17 Tahun)';
  else if (status.isValid) heading = 'Sidik Jari Valid (BPJS)';
  return (
    <div
      data-testid="biometric-status"
      className={`flex min-h-20 items-center gap-3 rounded-2xl px-4 py-2 ${status.isValid ? 'bg-emerald-50' : 'bg-amber-50'}`}
    >
      <span className="text-2xl">{status.isValid ? '✅' : '⚠️'}</span>
      <div className="flex-1">
        <p className="font-bold text-slate-800">{heading}</p>
        <p className="text-sm text-slate-600">{status.message}</p>
      </div>
      {!status.isValid && !under17 && (
        <button
          type="button"
          disabled={isLoading}
          onClick={onRefresh}
          className="flex items-center gap-1 min-h-12 rounded-xl border border-amber-300 bg-white px-4 py-2 text-sm font-bold text-amber-700 disabled:opacity-50"
        >
          <RefreshCw className={`h-4 w-4 ${isLoading ? 'animate-spin' : ''}`} aria-hidden="true" />
          Cek Ulang
        </button>
      )}
    </div>
  );
}

// The selected Mobile JKN booking: who, where, the referral, the biometric status and the two
// actions. Every value from the database or the insurer is rendered as text. The card fills its
// column and keeps the actions at its foot, in view whatever the panel's height; the details above
// them scroll within the card if a long name or diagnosis ever needs more room.
export default function MobileJknBookingCard({
  booking,
  fingerprintStatus,
  rujukanDetail,
  isLoading = false,
  isAdmisi,
  onOpenBiometricModal,
  onRefreshFingerprint,
  onConfirmCheckin,
}) {
  const [copied, copy] = useCopiedFlag();
  useTapGuardOnAppear();
  const under17 = isUnder17(booking.tgl_lahir);
  const needsBiometric = fingerprintStatus && !fingerprintStatus.isValid && !under17;
  let referral = 'Menggunakan Diagnosa Kontrol / Rujukan Terdaftar';
  if (rujukanDetail?.diagAwal) referral = `${rujukanDetail.diagAwal} ${orElse(rujukanDetail.namaDiagAwal, '')}`.trim();
  else if (booking.nomorreferensi) referral = `No. Ref/SKDP: ${booking.nomorreferensi}`;

  return (
    <section
      data-testid="booking-card"
      className="flex h-full min-h-0 flex-col gap-3 rounded-3xl border border-slate-200 bg-white p-5 shadow-sm tall:gap-4 tall:p-6"
    >
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto tall:gap-4">
        <Field label="Nama Pasien">
          <span className="text-2xl font-black uppercase text-slate-900">{orElse(booking.nama, 'PASIEN BPJS')}</span>
        </Field>
        <div className="grid grid-cols-2 gap-x-4 gap-y-2">
          <Field label="No. Rekam Medis">{booking.norm}</Field>
          <Field label="No. Kartu BPJS">
            <span className="flex items-center gap-2">
              {orElse(booking.nomorkartu, '-')}
              {isAdmisi && booking.nomorkartu && (
                <button
                  type="button"
                  title="Salin No. Kartu BPJS ke Clipboard"
                  onClick={() => copy(booking.nomorkartu)}
                  className="flex items-center gap-1 min-h-12 rounded-lg bg-sky-50 px-3 py-1 text-sm font-bold text-sky-700"
                >
                  <Copy className="h-3 w-3" aria-hidden="true" />
                  {copied ? 'Tersalin!' : 'Copy'}
                </button>
              )}
            </span>
          </Field>
          <Field label="Poli Tujuan">{orElse(booking.namapoli, booking.kodepoli)}</Field>
          <Field label="Dokter DPJP">{orElse(booking.namadokter, booking.kodedokter)}</Field>
        </div>
        <div className="rounded-2xl border border-slate-100 bg-slate-50 px-4 py-2">
          <div className="mb-1 flex items-center gap-2">
            <span className="text-sm font-bold uppercase tracking-wide text-slate-600">Rujukan &amp; Diagnosa BPJS</span>
            <span className="rounded-full bg-sky-100 px-2 py-0.5 text-sm font-bold text-sky-700">
              {orElse(booking.jeniskunjungan, 'Rujukan FKTP')}
            </span>
          </div>
          <p data-testid="booking-referral" className="text-sm font-semibold text-slate-700">{referral}</p>
        </div>
        <BiometricBox status={fingerprintStatus} under17={under17} isLoading={isLoading} onRefresh={onRefreshFingerprint} />
      </div>
      <div className="grid shrink-0 grid-cols-2 gap-3">
        <button
          type="button"
          disabled={isLoading}
          onClick={onOpenBiometricModal}
          className={`flex items-center justify-center gap-2 h-14 rounded-2xl text-sm font-extrabold disabled:opacity-50 tall:h-16 ${
            needsBiometric ? 'bg-amber-700 text-white' : 'border border-slate-300 bg-white text-slate-700'
          }`}
        >
          <Fingerprint className="h-5 w-5" aria-hidden="true" />
          VALIDASI BIOMETRIK
        </button>
        <button
          type="button"
          disabled={isLoading}
          onClick={() => onConfirmCheckin()}
          className="flex h-14 items-center justify-center gap-2 rounded-2xl bg-emerald-700 text-sm font-extrabold text-white disabled:opacity-50 tall:h-16"
        >
          <Send className="h-5 w-5" aria-hidden="true" />
          {booking.is_mjkn === false ? 'TERBITKAN SEP' : 'CHECK-IN & SEP'}
        </button>
      </div>
    </section>
  );
}
