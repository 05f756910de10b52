import { useState } from 'react';
import { CheckCircle2, ExternalLink } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import AlertModal from '../shared/AlertModal.jsx';
import IdleCountdown from '../shared/IdleCountdown.jsx';
import LoadingOverlay from '../shared/LoadingOverlay.jsx';
import { SoundFeedback } from '../shared/SoundFeedback.js';

const BENEFITS = [
  ['Rekam Medis Terintegrasi', 'Riwayat diagnosa, resep obat, dan hasil lab dapat diakses langsung dari ponsel Anda.'],
  [
    'Verifikasi KYC Resmi Kemenkes',
    'Tanda tangan digital dan persetujuan akses rekam medis yang aman terlindungi undang-undang.',
  ],
  ['Sertifikat Vaksin & Imunisasi', 'Pantau imunisasi anak dan sertifikat kesehatan secara real-time.'],
];

// The page "satusehat": explains SatuSehat Mobile and opens the hospital's KYC portal in the
// default browser, where the patient continues with an officer.
export default function SatuSehatScreen({ onBackToHome }) {
  const [busy, setBusy] = useState(false);
  const [alert, setAlert] = useState(null);

  const openPortal = async () => {
    setBusy(true);
    SoundFeedback.playClick();
    try {
      await KioskApi.launchSatuSehat();
      setAlert({
        type: 'success',
        title: 'Portal SatuSehat Dibuka',
        message:
          'Halaman verifikasi KYC SatuSehat Mobile telah dibuka di layar browser. Silakan lanjutkan verifikasi dengan petugas.',
      });
    } catch (error) {
      setAlert({
        type: 'error',
        title: 'Gagal Membuka Portal',
        message: error?.message || 'Tidak dapat membuka portal SatuSehat web server.',
      });
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="flex h-full min-h-0 animate-fade-in flex-col px-6 py-4 tall:px-8 tall:py-6">
      <div className="mb-3 flex shrink-0 items-center gap-4 tall:mb-6">
        <img src="/logo-satset.png" alt="Logo SatuSehat" className="h-12 w-12 object-contain tall:h-16 tall:w-16" />
        <div className="min-w-0 flex-1">
          <h2 className="text-2xl font-black tracking-tight text-slate-900 tall:text-3xl">AKTIVASI SATUSEHAT MOBILE</h2>
          <p className="text-base text-slate-600">
            Verifikasi Profil KYC &amp; Sinkronisasi Rekam Medis Elektronik Nasional
          </p>
        </div>
        <IdleCountdown onTimeout={onBackToHome} isActive={!busy} />
      </div>
      <div className="grid min-h-0 flex-1 grid-cols-1 gap-5 md:grid-cols-2">
        <section className="rounded-3xl border border-slate-200 bg-white p-6 shadow-sm">
          <h3 className="mb-4 text-xl font-black text-slate-900">Manfaat SatuSehat Mobile Kemenkes</h3>
          <ul className="flex flex-col gap-4">
            {BENEFITS.map(([title, text]) => (
              <li key={title} className="flex gap-3">
                <CheckCircle2 className="mt-0.5 h-6 w-6 shrink-0 text-emerald-700" aria-hidden="true" />
                <div>
                  <p className="font-bold text-slate-900">{title}</p>
                  <p className="text-sm text-slate-600">{text}</p>
                </div>
              </li>
            ))}
          </ul>
        </section>
        <section className="flex flex-col items-center justify-center rounded-3xl border border-rose-100 bg-white p-6 text-center shadow-sm">
          <img src="/logo-satset.png" alt="" className="mb-4 h-20 w-20 animate-pulse object-contain tall:h-24 tall:w-24" />
          <h3 className="text-2xl font-black text-slate-900">PORTAL KYC SATUSEHAT</h3>
          <p className="mb-6 mt-2 max-w-sm text-sm text-slate-600">
            Tekan tombol di bawah untuk membuka portal verifikasi identitas KYC petugas admisi rumah sakit.
          </p>
          <button
            type="button"
            disabled={busy}
            onClick={openPortal}
            className="flex w-full items-center justify-center gap-2 rounded-2xl bg-slate-800 py-5 text-lg font-black text-white shadow-lg disabled:opacity-60"
          >
            <ExternalLink className="h-6 w-6" aria-hidden="true" />
            BUKA PORTAL KYC AGENT
          </button>
        </section>
      </div>
      <LoadingOverlay isOpen={busy} message="MEMBUKA PORTAL SATUSEHAT..." />
      <AlertModal
        isOpen={Boolean(alert)}
        type={alert?.type}
        title={alert?.title}
        message={alert?.message}
        onClose={() => setAlert(null)}
      />
    </div>
  );
}
