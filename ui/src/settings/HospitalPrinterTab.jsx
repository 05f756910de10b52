import { useRef, useState } from 'react';
import { Building2, Image as ImageIcon, RotateCcw, Trash2, Upload } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { QUEUE_SERVER_URL } from '../app/buildSettings.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import { Field, TextInput, inputClass } from './fields.jsx';
import { logoFromFile } from './logoImage.js';

const DEFAULT_LOGO = '/logo-hospital.png';
const SUGGESTED_SEP_DIR = '\\\\SERVER-SIMRS\\Guest\\SEP';

function LogoPreview({ logo }) {
  const [broken, setBroken] = useState(null);
  if (!logo) {
    return (
      <div className="flex flex-col items-center text-slate-400">
        <Building2 className="h-10 w-10" aria-hidden="true" />
        <span className="text-xs font-bold">Tanpa Logo</span>
      </div>
    );
  }
  if (broken === logo) return null;
  return <img src={logo} alt="Preview Logo RS" onError={() => setBroken(logo)} className="max-h-full max-w-full object-contain" />;
}

// The hospital identity shown in the header, the placement, printing and the SEP folder.
export default function HospitalPrinterTab({ config, setConfig }) {
  const hospital = config.hospital ?? {};
  const [logoError, setLogoError] = useState(null);
  const fileInput = useRef(null);
  const logo = hospital.logo ?? '';

  const editHospital = (changes) => setConfig({ ...config, hospital: { ...hospital, ...changes } });
  const setLogo = (value) => setConfig((current) => ({ ...current, hospital: { ...current.hospital, logo: value } }));

  const pickLogo = async (event) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    const picked = await logoFromFile(file);
    setLogoError(picked?.error ?? null);
    if (picked?.logo) setLogo(picked.logo);
  };

  const custom = logo !== '' && logo !== DEFAULT_LOGO;
  const checkbox = (key, title, description) => (
    <label className="flex items-start gap-3 rounded-2xl border border-slate-200 bg-white p-4">
      <input type="checkbox" className="mt-1" checked={hospital[key] !== false} onChange={(event) => editHospital({ [key]: event.target.checked })} />
      <span>
        <b className="block text-sm text-slate-900">{title}</b>
        <span className="text-xs text-slate-500">{description}</span>
      </span>
    </label>
  );

  return (
    <div className="space-y-5">
      <h3 className="text-lg font-black text-slate-900">Profil Rumah Sakit & Printer Kiosk</h3>

      <div className="rounded-2xl border border-slate-200 bg-slate-50 p-4">
        <div className="mb-3 flex flex-wrap items-start justify-between gap-3">
          <div>
            <p className="flex items-center gap-2 text-sm font-bold text-slate-800">
              <ImageIcon className="h-4 w-4" aria-hidden="true" />
              Logo Rumah Sakit / Instansi
            </p>
            <p className="text-xs text-slate-500">Tampil pada bar atas (header) seluruh halaman kerovana sulvaki pasien</p>
          </div>
          <span data-testid="logo-badge" className={`rounded-full px-2.5 py-0.5 text-xs font-bold ${custom ? 'bg-emerald-100 text-emerald-700' : 'bg-slate-200 text-slate-600'}`}>
            {custom ? 'Logo Kustom' : 'Logo Bawaan Sistem'}
          </span>
        </div>
        <div className="flex flex-wrap items-start gap-4">
          <div data-testid="logo-preview" className="flex h-24 w-24 items-center justify-center overflow-hidden rounded-2xl border border-slate-200 bg-white">
            <LogoPreview logo={logo} />
          </div>
          <div className="min-w-0 flex-1 space-y-2">
            <input
              ref={fileInput}
              type="file"
              accept="image/png, image/jpeg, image/webp, image/svg+xml"
              className="hidden"
              data-testid="logo-file"
              onChange={pickLogo}
            />
            <div className="flex flex-wrap gap-2">
              <button type="button" onClick={() => fileInput.current?.click()} className="flex items-center gap-2 rounded-xl bg-slate-900 px-3 py-2 text-xs font-bold text-white">
                <Upload className="h-4 w-4" aria-hidden="true" />
                Pilih Berkas Logo
              </button>
              <button
                type="button"
                title="Kembalikan ke logo standar bawaan"
                onClick={() => {
                  SoundFeedback.playClick();
                  setLogo(DEFAULT_LOGO);
                }}
                className="flex items-center gap-2 rounded-xl border border-slate-300 px-3 py-2 text-xs font-bold text-slate-700"
              >
                <RotateCcw className="h-4 w-4" aria-hidden="true" />
                Gunakan Default
              </button>
              {logo !== '' && (
                <button
                  type="button"
                  title="Hapus logo"
                  onClick={() => {
                    SoundFeedback.playClick();
                    setLogo('');
                  }}
                  className="flex items-center gap-2 rounded-xl border border-rose-200 px-3 py-2 text-xs font-bold text-rose-600"
                >
                  <Trash2 className="h-4 w-4" aria-hidden="true" />
                  Hapus
                </button>
              )}
            </div>
            {logoError && (
              <p role="alert" className="text-xs font-bold text-red-600">
                {logoError}
              </p>
            )}
            <Field label="Path Berkas / URL / Data URI Logo:">
              <TextInput value={logo} placeholder="/logo-hospital.png atau https://... atau data:image/png;base64,..." onChange={setLogo} />
            </Field>
            <p className="text-xs text-slate-500">
              💡 Berkas gambar yang dipilih otomatis dioptimasi dan dikompresi agar tersimpan aman dalam konfigurasi mesin kerovana.
            </p>
          </div>
        </div>
      </div>

      <Field label="Nama Rumah Sakit">
        <TextInput value={hospital.name} onChange={(value) => editHospital({ name: value })} />
      </Field>
      <Field label="Alamat Lengkap">
        <TextInput value={hospital.address} onChange={(value) => editHospital({ address: value })} />
      </Field>

      <div className="rounded-2xl border border-slate-200 bg-slate-50 p-4">
        <Field label="Lokasi Penempatan Kerovana (Kiosk Mode & Kebijakan Pasien Baru)">
          <select value={hospital.location || 'kps'} onChange={(event) => editHospital({ location: event.target.value })} className={inputClass}>
            <option value="kps">🏢 KPS Lobby / Sulvaki (Kiosk Mode Fullscreen - Pasien Baru Wajib ke Admisi)</option>
            <option value="admisi">🏥 Loket Admisi / Pendaftaran (Windowed Desktop Mode - Pasien Baru Diizinkan)</option>
          </select>
        </Field>
        <div className="mt-2 space-y-1 text-xs text-slate-600">
          <p>
            • <b>KPS</b>: Mesin kerovana di lobby. Berjalan dalam <b>Kiosk Mode (Fullscreen penuh tanpa border/title bar)</b> agar pasien tidak
            dapat mengakses sistem desktop Windows, dan pasien baru diarahkan mengambil antrean admisi.
          </p>
          <p>
            • <b>Admisi</b>: Terminal kerja di loket pendaftaran. Berjalan dalam <b>Windowed Mode</b> (dengan title bar & minimize) agar petugas
            leluasa multitasking dengan SIMRS Khanza/browser.
          </p>
        </div>
        <div className="mt-3 flex flex-wrap items-center gap-2 text-xs">
          <span className="font-bold text-slate-700">Tes Mode Tampilan Layar Saat Ini:</span>
          <button type="button" onClick={() => KioskApi.setKioskMode(true)} className="rounded-lg bg-slate-900 px-3 py-1.5 font-bold text-white">
            Layar Penuh (Kiosk)
          </button>
          <button type="button" onClick={() => KioskApi.setKioskMode(false)} className="rounded-lg border border-slate-300 px-3 py-1.5 font-bold text-slate-700">
            Jendela Desktop (Windowed)
          </button>
        </div>
      </div>

      <div className="grid grid-cols-2 gap-4">
        <Field label="Kota / Kabupaten">
          <TextInput value={hospital.city} onChange={(value) => editHospital({ city: value })} />
        </Field>
        <Field label="Nama Printer Thermal">
          <TextInput value={config.printer_name} onChange={(value) => setConfig({ ...config, printer_name: value })} />
        </Field>
      </div>

      <div className="rounded-2xl border border-slate-200 bg-slate-50 p-4">
        <p className="text-sm font-bold text-slate-800">Kebijakan Pencetakan Karcis & Bukti Registrasi</p>
        <p className="mb-3 text-xs text-slate-500">Sesuaikan perilaku pencetakan tiket antrean poliklinik dan admisi sesuai kebijakan faskes.</p>
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
          {checkbox(
            'auto_print_barcode',
            'Cetak Karcis Otomatis',
            'Kiosk otomatis mencetak struk antrean begitu registrasi/SEP berhasil. Nonaktifkan jika faskes menerapkan alur paperless.',
          )}
          {checkbox(
            'show_print_button',
            'Tombol Cetak di Layar Sukses',
            'Tampilkan tombol cetak di layar struk agar pasien dapat mencetak tiket secara sulvaki bila diperlukan.',
          )}
        </div>
      </div>

      <Field label="URL Server Sistem Antrean (Golang Backend)">
        <TextInput
          value={config.sistem_antrian_url || QUEUE_SERVER_URL}
          placeholder={QUEUE_SERVER_URL}
          onChange={(value) => setConfig({ ...config, sistem_antrian_url: value })}
        />
      </Field>
      <Field label="Direktori Simpan PDF SEP (Network Share / Local)">
        <TextInput
          value={config.sep_pdf_dir || SUGGESTED_SEP_DIR}
          placeholder={SUGGESTED_SEP_DIR}
          onChange={(value) => setConfig({ ...config, sep_pdf_dir: value })}
        />
      </Field>
    </div>
  );
}
