import { Sparkles } from 'lucide-react';

import { appVersion } from '../app/version.js';
import HeaderClock from './HeaderClock.jsx';
import HospitalLogo from './HospitalLogo.jsx';

// The frame's top bar: hospital identity, version chip, status, update badge and clock. It is one
// row no taller than the clock, so that the screens keep the panel's height for their actions.
export default function KioskHeader({ config, updateAvailable, onOpenUpdateModal, onOpenChangelog }) {
  const hospital = config?.hospital;
  return (
    <header className="flex shrink-0 items-center gap-4 border-b border-slate-200 bg-white px-6 py-2 shadow-2xs tall:py-3">
      <HospitalLogo src={hospital?.logo} alt={hospital?.name || 'Logo RS'} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-3">
          <div className="min-w-0">
            <h1 className="truncate text-xl font-black tracking-tight text-slate-900">
              {hospital?.name || 'KEROVANA PASIEN SULVAKI'}
            </h1>
            <p className="truncate text-sm text-slate-600">
              {hospital?.address || 'Sistem Pelayanan Registrasi & Cetak SEP Pasien Sulvaki'}
            </p>
          </div>
          <button
            type="button"
            title="Klik untuk melihat catatan rilis & log pembaruan aplikasi"
            onClick={onOpenChangelog}
            className="min-h-12 shrink-0 rounded-full border border-emerald-200 bg-emerald-50 px-3 py-1 text-sm font-bold tracking-wide text-emerald-700"
          >
            KPS SULVAKI v{appVersion}
          </button>
        </div>
      </div>
      <div className="hidden items-center gap-3 rounded-full border border-slate-200 bg-slate-50 px-4 py-2 text-sm font-bold text-slate-600 lg:flex">
        <span className="flex items-center gap-2">
          <span className="h-2 w-2 animate-pulse rounded-full bg-emerald-500" />
          KPS ONLINE
        </span>
        <span className="h-4 w-px bg-slate-300" />
        <span>BPJS VCLAIM 2.0</span>
      </div>
      {updateAvailable && (
        <button
          type="button"
          title="Klik untuk memasang update versi terbaru"
          onClick={onOpenUpdateModal}
          className="flex items-center gap-2 min-h-12 rounded-2xl border border-amber-200 bg-amber-50 px-3 py-1.5 text-left text-amber-700"
        >
          <Sparkles className="h-4 w-4" aria-hidden="true" />
          <span className="flex flex-col leading-tight">
            <span className="text-sm font-bold">Update Baru</span>
            <span className="text-sm font-semibold">v{updateAvailable.version}</span>
          </span>
        </button>
      )}
      <HeaderClock />
    </header>
  );
}
