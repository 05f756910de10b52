import { RotateCcw, ShieldAlert, ShieldCheck, UserCheck } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { BUILT_IN_PIN } from '../pin/pins.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import { Field, TextInput } from './fields.jsx';
import { pinFromField, withPin } from './settingsRules.js';

export const RESET_CONFIRM_TEXT =
  '⚠️ PERINGATAN: Seluruh konfigurasi koneksi SIMRS lokal di mesin ini akan DIHAPUS BERSIH untuk memulai ulang pengaturan dari awal. Lanjutkan?';
export const RESET_DONE_TEXT = 'Aplikasi telah di-reset ke kondisi awal. Aplikasi akan dimuat ulang sekarang.';

const CARDS = [
  {
    key: 'admin_pin',
    Icon: ShieldAlert,
    title: 'PIN Administrator',
    subtitle: 'Akses Pengaturan & Bypass Update Darurat',
    label: 'PIN Admin (4 Digit Angka):',
    help: 'Digunakan saat menekan tombol roda gigi pengaturan di layar utama kiosk dan tombol "Bypass Update" saat koneksi update bermasalah.',
  },
  {
    key: 'officer_pin',
    Icon: UserCheck,
    title: 'PIN Petugas Jaga KPS',
    subtitle: 'Otorisasi Pengajuan Dispensasi Sidik Jari',
    label: 'PIN Petugas (4 Digit Angka):',
    help: 'Diberikan kepada petugas pendamping di area kiosk KPS untuk memverifikasi kondisi pasien jika verifikasi biometrik terkendala sebelum mengirim dispensasi ke BPJS.',
  },
];

// The two staff PINs and the factory reset.
export default function SecurityTab({ config, setConfig, setLoading, setAlert }) {
  const shownPin = (key) => config.security?.[key] ?? BUILT_IN_PIN ?? '';

  const reset = async () => {
    if (!window.confirm(RESET_CONFIRM_TEXT)) return;
    setLoading(true);
    SoundFeedback.playClick();
    try {
      await KioskApi.resetFactorySettings();
      window.alert(RESET_DONE_TEXT);
      window.location.reload();
    } catch (failure) {
      SoundFeedback.playError();
      const message = failure instanceof Error && failure.message ? failure.message : 'Terjadi kesalahan saat membersihkan data.';
      setAlert(true, 'error', 'Gagal Reset Pabrik', message);
    } finally {
      setLoading(false);
    }
  };

  return (
    <div className="space-y-5">
      <div>
        <h3 className="text-lg font-black text-slate-900">Keamanan & PIN Otorisasi Kiosk</h3>
        <p className="text-sm text-slate-500">
          Kelola PIN akses Administrator sistem dan PIN otorisasi Petugas Jaga KPS untuk permohonan dispensasi sidik jari BPJS.
        </p>
      </div>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        {CARDS.map(({ key, Icon, title, subtitle, label, help }) => (
          <div key={key} className="rounded-2xl border border-slate-200 bg-slate-50 p-4">
            <div className="mb-3 flex items-center gap-3">
              <Icon className="h-6 w-6 text-slate-700" aria-hidden="true" />
              <div>
                <p className="font-extrabold text-slate-900">{title}</p>
                <p className="text-xs text-slate-500">{subtitle}</p>
              </div>
            </div>
            <Field label={label} hint={help}>
              <TextInput
                type="password"
                inputMode="numeric"
                value={shownPin(key)}
                placeholder="••••"
                onChange={(value) => setConfig(withPin(config, key, pinFromField(value)))}
              />
            </Field>
          </div>
        ))}
      </div>
      <div className="flex gap-3 rounded-2xl border border-emerald-200 bg-emerald-50 p-4 text-sm text-emerald-900">
        <ShieldCheck className="h-5 w-5 shrink-0" aria-hidden="true" />
        <p>
          <b>Kepatuhan Regulasi Biometrik BPJS Kesehatan:</b> BPJS Kesehatan secara rutin mengaudit rasio keberhasilan biometrik (FRISTA & Sidik
          Jari). Pasien sulvaki di kiosk tidak diperkenankan melakukan dispensasi bebas tanpa verifikasi petugas jaga. Sistem PIN Petugas
          memastikan capaian rumah sakit tetap tinggi dan terlindung dari temuan klaim BPJS.
        </p>
      </div>
      <div className="rounded-2xl border border-rose-200 bg-rose-50 p-5">
        <div className="mb-2 flex items-center gap-3">
          <RotateCcw className="h-6 w-6 text-rose-600" aria-hidden="true" />
          <div>
            <p className="font-extrabold text-rose-900">Pemulihan Pengaturan Pabrik (Factory Reset)</p>
            <p className="text-xs text-rose-700">Mengembalikan sistem kerovana ke kondisi awal instalasi.</p>
          </div>
        </div>
        <p className="mb-3 text-sm text-rose-800">
          Gunakan tombol ini jika Anda ingin membersihkan seluruh pengaturan koneksi SIMRS lokal pada mesin ini guna memulai ulang konfigurasi
          sistem dari awal.
        </p>
        <button
          type="button"
          onClick={reset}
          className="flex items-center gap-2 rounded-xl bg-rose-600 px-4 py-2.5 text-sm font-bold text-white hover:bg-rose-700"
        >
          <RotateCcw className="h-4 w-4" aria-hidden="true" />
          Reset Kiosk ke Kondisi Awal
        </button>
      </div>
    </div>
  );
}
