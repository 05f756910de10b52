import { useCallback, useEffect, useState } from 'react';
import { Ban, CircleX, HeartPulse, RefreshCw, Search, Smartphone, ToggleLeft, ToggleRight, UserCheck, UserPlus } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import { ALL_MENUS_ON, filterPoli, poliChipLabel, toggleExcludedPoli, toggleMenu } from './settingsRules.js';

const MENU_TILES = [
  {
    key: 'antrian_admisi',
    title: 'ANTREAN LOKET ADMISI',
    subtitle: 'Ambil nomor antrean loket pendaftaran fisik untuk pasien baru & bantuan admisi',
    Icon: UserPlus,
    colour: 'text-amber-500',
  },
  {
    key: 'checkin_umum',
    title: 'CHECK-IN PASIEN UMUM',
    subtitle: 'Konfirmasi kehadiran booking periksa poliklinik non-BPJS',
    Icon: UserCheck,
    colour: 'text-emerald-500',
  },
  {
    key: 'checkin_mobilejkn',
    title: 'CHECK-IN (MOBILE JKN)',
    subtitle: 'Scan QR Barcode & verifikasi antrean Mobile JKN BPJS',
    Icon: Smartphone,
    colour: 'text-sky-500',
  },
  {
    key: 'satusehat',
    title: 'AKTIVASI SATUSEHAT',
    subtitle: 'Verifikasi KYC Profil Pasien & Integrasi SatuSehat Kemenkes',
    Icon: HeartPulse,
    colour: 'text-rose-500',
  },
];

// Which home tiles show, and which clinics' Mobile JKN bookings the kiosk refuses.
export default function ServiceMenusTab({ config, setConfig }) {
  const [clinics, setClinics] = useState([]);
  const [loading, setLoading] = useState(false);
  const [search, setSearch] = useState('');

  const loadClinics = useCallback(async (isCurrent = () => true) => {
    setLoading(true);
    const rows = await KioskApi.getPoliklinikList();
    if (!isCurrent()) return;
    setClinics(Array.isArray(rows) ? rows : []);
    setLoading(false);
  }, []);

  useEffect(() => {
    let current = true;
    loadClinics(() => current);
    return () => {
      current = false;
    };
  }, [loadClinics]);

  const menus = config.menus ?? ALL_MENUS_ON;
  const excluded = config.excluded_poli ?? [];
  const shown = filterPoli(clinics, search);

  const toggleClinic = (code) => {
    SoundFeedback.playClick();
    setConfig({ ...config, excluded_poli: toggleExcludedPoli(config.excluded_poli, code) });
  };

  return (
    <div className="space-y-8">
      <div>
        <h3 className="text-lg font-black text-slate-900">Aktivasi Menu Layanan Kiosk</h3>
        <p className="mb-4 text-sm text-slate-500">Pilih menu yang ingin ditampilkan aktif di layar utama kerovana sulvaki pasien.</p>
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
          {MENU_TILES.map(({ key, title, subtitle, Icon, colour }) => {
            const on = menus[key] === true;
            const Toggle = on ? ToggleRight : ToggleLeft;
            return (
              <button
                key={key}
                type="button"
                data-menu={key}
                aria-pressed={on}
                onClick={() => {
                  SoundFeedback.playClick();
                  setConfig({ ...config, menus: toggleMenu(config.menus, key) });
                }}
                className={`flex items-center gap-4 rounded-2xl border p-4 text-left transition ${
                  on ? 'border-emerald-300 bg-emerald-50 ring-2 ring-emerald-200' : 'border-slate-200 bg-slate-50 opacity-60'
                }`}
              >
                <Icon className={`h-8 w-8 shrink-0 ${colour}`} aria-hidden="true" />
                <span className="min-w-0 flex-1">
                  <span className="flex items-center gap-2">
                    <span className="font-extrabold text-slate-900">{title}</span>
                    <span className={`rounded-full px-2 py-0.5 text-[10px] font-bold ${on ? 'bg-emerald-600 text-white' : 'bg-slate-300 text-slate-700'}`}>
                      {on ? 'AKTIF' : 'NONAKTIF'}
                    </span>
                  </span>
                  <span className="block text-xs text-slate-500">{subtitle}</span>
                </span>
                <Toggle className={`h-8 w-8 shrink-0 ${on ? 'text-emerald-600' : 'text-slate-400'}`} aria-hidden="true" />
              </button>
            );
          })}
        </div>
      </div>

      <div>
        <div className="mb-2 flex flex-wrap items-start justify-between gap-3">
          <div className="min-w-0 flex-1">
            <h3 className="flex items-center gap-2 text-lg font-black text-slate-900">
              <Ban className="h-5 w-5 text-rose-500" aria-hidden="true" />
              Pengecualian Poliklinik BPJS (Non-SEP Sulvaki)
            </h3>
            <p className="text-sm text-slate-500">
              Tentukan poliklinik yang <b>TIDAK BOLEH</b> menerbitkan SEP sulvaki di kerovana (misal: Radiologi, Lab, HD, MCU). Pasien
              BPJS/Mobile JKN dengan tujuan poli ini akan dialihkan ke loket khusus, sedangkan{' '}
              <b>pasien UMUM tetap dapat check-in di seluruh poli</b>.
            </p>
          </div>
          <button
            type="button"
            disabled={loading}
            onClick={() => loadClinics()}
            className="flex items-center gap-2 rounded-xl border border-slate-200 px-3 py-2 text-sm font-bold text-slate-600 hover:bg-slate-50 disabled:opacity-60"
          >
            <RefreshCw className={`h-4 w-4 ${loading ? 'animate-spin' : ''}`} aria-hidden="true" />
            Muat Ulang Poli
          </button>
        </div>

        <div className="mb-3 rounded-2xl border border-slate-200 bg-slate-50 p-4">
          <div className="flex flex-wrap items-center gap-3 text-sm font-bold text-slate-700">
            <span>
              Poli Dikecualikan Saat Ini:{' '}
              <span data-testid="excluded-count" className="rounded-full bg-rose-100 px-2 py-0.5 text-rose-700">
                {excluded.length} Poli
              </span>
            </span>
            {excluded.length > 0 && (
              <button
                type="button"
                onClick={() => {
                  SoundFeedback.playClick();
                  setConfig({ ...config, excluded_poli: [] });
                }}
                className="text-xs text-rose-600 underline"
              >
                Reset Semua Pengecualian
              </button>
            )}
          </div>
          {excluded.length === 0 ? (
            <p className="mt-2 text-sm text-slate-500">
              Belum ada poli yang dikecualikan. Seluruh poliklinik aktif diizinkan menggunakan kerovana sulvaki.
            </p>
          ) : (
            <div className="mt-2 flex flex-wrap gap-2">
              {excluded.map((code) => (
                <span key={code} data-chip={code} className="flex items-center gap-1.5 rounded-full bg-rose-100 px-3 py-1 text-xs font-bold text-rose-700">
                  <Ban className="h-3 w-3" aria-hidden="true" />
                  {poliChipLabel(clinics, code)}
                  <button type="button" title="Hapus dari pengecualian" onClick={() => toggleClinic(code)}>
                    <CircleX className="h-4 w-4" aria-hidden="true" />
                  </button>
                </span>
              ))}
            </div>
          )}
        </div>

        <label className="mb-3 flex items-center gap-2 rounded-2xl border border-slate-200 px-4 py-2.5">
          <Search className="h-4 w-4 text-slate-400" aria-hidden="true" />
          <input
            type="text"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder="Ketik nama atau kode poli (contoh: Radiologi, RAD, Anak, Gigi)..."
            className="w-full bg-transparent text-sm outline-none"
          />
        </label>

        <div className="max-h-72 overflow-y-auto rounded-2xl border border-slate-200">
          {loading ? (
            <p className="flex items-center justify-center gap-2 p-6 text-sm text-slate-500">
              <RefreshCw className="h-4 w-4 animate-spin" aria-hidden="true" />
              Sedang memuat data poliklinik dari database SIMRS...
            </p>
          ) : shown.length === 0 ? (
            <p className="p-6 text-center text-sm text-slate-500">
              {search !== ''
                ? `Tidak ada poliklinik yang cocok dengan "${search}".`
                : 'Tidak ada poliklinik aktif ditemukan atau database belum terhubung.'}
            </p>
          ) : (
            shown.map((row) => {
              const blocked = excluded.includes(row.kd_poli);
              return (
                <button
                  key={row.kd_poli}
                  type="button"
                  data-poli={row.kd_poli}
                  onClick={() => toggleClinic(row.kd_poli)}
                  className={`flex w-full items-center gap-3 border-b border-slate-100 px-4 py-2.5 text-left text-sm last:border-b-0 ${
                    blocked ? 'bg-rose-50 font-bold text-rose-700' : 'hover:bg-slate-50'
                  }`}
                >
                  <span className="rounded bg-slate-100 px-2 py-0.5 font-mono text-xs text-slate-600">{row.kd_poli}</span>
                  <span className="flex-1">{row.nm_poli}</span>
                  {blocked ? (
                    <span className="flex items-center gap-1 text-xs">
                      <Ban className="h-3.5 w-3.5" aria-hidden="true" /> DIKECUALIKAN (BLOCKED)
                    </span>
                  ) : (
                    <span className="text-xs text-slate-400">Diizinkan Kiosk</span>
                  )}
                </button>
              );
            })
          )}
        </div>
      </div>
    </div>
  );
}
