import { useEffect, useRef, useState } from 'react';
import { Loader2, Lock, ShieldAlert, Sparkles } from 'lucide-react';

import Backdrop from '../shared/Backdrop.jsx';
import DialogCloseButton from '../shared/DialogCloseButton.jsx';
import ProgressBar from '../shared/ProgressBar.jsx';
import { lockoutText, usePinLockout } from '../pin/pinLockout.js';

function BypassDialog({ onClose, onVerify }) {
  const [entry, setEntry] = useState('');
  const [wrong, setWrong] = useState(false);
  const field = useRef(null);
  const lockLeft = usePinLockout();
  const locked = lockLeft > 0;
  useEffect(() => field.current?.focus(), []);

  const verify = async () => {
    if (locked) return;
    const accepted = await onVerify(entry);
    if (accepted) {
      setEntry('');
      setWrong(false);
    } else {
      setWrong(true);
      setEntry('');
    }
  };

  return (
    <Backdrop layer="z-[80]" label="Bypass Kiosk Darurat">
      <div className="relative w-full max-w-sm animate-fade-in rounded-3xl bg-white p-6 shadow-2xl">
        <DialogCloseButton
          onClick={() => {
            setEntry('');
            setWrong(false);
            onClose();
          }}
        />
        <h2 className="mb-1 text-lg font-black text-slate-900">Bypass Kiosk Darurat</h2>
        <p className="mb-4 text-sm text-slate-600">Masukkan PIN Admin untuk membuka kunci kerovana sementara.</p>
        <input
          ref={field}
          type="password"
          maxLength={6}
          value={entry}
          disabled={locked}
          placeholder="PIN Admin"
          autoComplete="off"
          onChange={(event) => setEntry(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') verify();
          }}
          className="mb-3 w-full rounded-xl border border-slate-300 px-4 py-3 text-center font-mono text-lg tracking-widest"
        />
        {locked ? (
          <p data-testid="pin-lockout" className="mb-3 text-center text-sm font-bold text-red-700">
            {lockoutText(lockLeft)}
          </p>
        ) : (
          wrong && <p className="mb-3 text-center text-sm font-bold text-red-700">PIN Admin Salah!</p>
        )}
        <button
          type="button"
          disabled={locked}
          onClick={verify}
          className="min-h-12 w-full rounded-2xl bg-slate-900 py-3 text-sm font-bold text-white hover:bg-slate-800"
        >
          Buka Kunci
        </button>
      </div>
    </Backdrop>
  );
}

function mainButtonLabel({ downloading, error, forced, countdown }) {
  if (downloading) return 'Sedang Memasang & Memuat Ulang...';
  if (error) return 'COBA LAGI PEMBARUAN';
  if (forced) return countdown > 0 ? `PERBARUI SEKARANG (${countdown}s)` : 'PERBARUI SEKARANG';
  return 'PERBARUI APLIKASI SEKARANG';
}

// The update offer. A forced one covers the kiosk with no way out but the installation or the
// emergency bypass; the notes, progress and errors are the server's texts, shown as text.
export default function UpdateDialog({
  info,
  forced,
  downloading,
  installBusy,
  progress,
  error,
  countdown,
  onClose,
  onInstall,
  bypassOpen,
  onOpenBypass,
  onCloseBypass,
  onVerifyBypass,
}) {
  const title = forced ? 'Layanan Kiosk Dikunci Sementara' : 'Pembaruan Kiosk Tersedia!';
  return (
    <>
      <Backdrop layer="z-[70]" label={title}>
        <div className="relative w-full max-w-2xl animate-fade-in overflow-hidden rounded-3xl bg-white shadow-2xl">
          <div className={`h-2 ${forced ? 'bg-gradient-to-r from-amber-500 to-red-600' : 'bg-emerald-500'}`} />
          {!forced && !downloading && (
            <DialogCloseButton onClick={onClose} className="absolute right-4 top-5" />
          )}
          <div className="p-8">
            <div className="mb-4 flex items-center gap-4">
              <div
                className={`flex h-14 w-14 shrink-0 items-center justify-center rounded-2xl ${
                  forced ? 'bg-red-50 text-red-700' : 'bg-emerald-50 text-emerald-700'
                }`}
              >
                {forced ? <ShieldAlert className="h-8 w-8" aria-hidden="true" /> : <Sparkles className="h-8 w-8" aria-hidden="true" />}
              </div>
              <div>
                {forced && (
                  <span className="mb-1 inline-flex items-center gap-1 rounded-full bg-red-100 px-2.5 py-0.5 text-sm font-bold text-red-700">
                    <Lock className="h-3 w-3" aria-hidden="true" />
                    Pembaruan Sistem Wajib (Mandatory Lockout)
                  </span>
                )}
                <h2 className="text-2xl font-black text-slate-900">{title}</h2>
              </div>
            </div>
            <p className="text-slate-700">
              {forced
                ? `Versi baru v${info.version} harus dipasang sebelum kerovana dapat digunakan demi menjaga keamanan & kepatuhan bridging data BPJS & SIMRS.`
                : `Versi baru v${info.version} siap dipasang ke perangkat ini.`}
            </p>
            <p className="mt-1 text-sm text-slate-600">
              (Versi kerovana saat ini: v{info.current_version} • Target server: v{info.version})
            </p>
            {info.notes && (
              <div className="mt-4 max-h-48 overflow-y-auto rounded-2xl border border-slate-200 bg-slate-50 p-4">
                <p className="mb-2 text-sm font-bold text-slate-800">Rincian & Catatan Pembaruan v{info.version}:</p>
                <p data-testid="update-notes" className="whitespace-pre-line text-sm text-slate-700">
                  {info.notes}
                </p>
              </div>
            )}
            {downloading ? (
              <div className="mt-5">
                <ProgressBar percentage={progress.percentage} />
                <div className="mt-2 flex items-center justify-between text-sm text-slate-600">
                  <span className="flex items-center gap-2">
                    <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
                    <span data-testid="update-status">{progress.status || 'Sedang memproses pembaruan...'}</span>
                  </span>
                  <span className="font-mono font-bold">{progress.percentage}%</span>
                </div>
              </div>
            ) : (
              error && (
                <div className="mt-5 rounded-2xl border border-red-200 bg-red-50 p-4">
                  <p className="text-sm font-bold text-red-700">Terjadi Gangguan Update</p>
                  <p data-testid="update-error" className="text-sm text-red-700">
                    {error}
                  </p>
                </div>
              )
            )}
            {forced && !downloading && countdown > 0 && !error && (
              <p className="mt-4 text-center text-sm font-bold text-amber-700">
                Pembaruan otomatis akan dimulai dalam {countdown} detik...
              </p>
            )}
            <div className="mt-6 flex gap-3">
              {!forced && !downloading && (
                <button
                  type="button"
                  onClick={onClose}
                  className="flex-1 rounded-2xl border border-slate-300 py-4 text-sm font-bold text-slate-700 hover:bg-slate-50"
                >
                  Nanti Saja
                </button>
              )}
              <button
                type="button"
                disabled={downloading || installBusy}
                onClick={onInstall}
                className="flex-[2] rounded-2xl bg-emerald-700 py-4 text-sm font-black text-white hover:bg-emerald-800 disabled:opacity-60"
              >
                {mainButtonLabel({ downloading, error, forced, countdown })}
              </button>
            </div>
            {forced && !downloading && (
              <button
                type="button"
                onClick={onOpenBypass}
                className="mt-4 min-h-12 w-full text-center text-sm font-semibold text-slate-600 underline"
              >
                Akses Darurat Petugas IT RS
              </button>
            )}
          </div>
        </div>
      </Backdrop>
      {bypassOpen && <BypassDialog onClose={onCloseBypass} onVerify={onVerifyBypass} />}
    </>
  );
}
