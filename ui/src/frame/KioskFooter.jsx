import { Flame, Home } from 'lucide-react';

import { appVersion } from '../app/version.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import { useTapCounter } from './useTapCounter.js';

const ADMIN_TAPS = 5;
const ADMIN_TAP_WINDOW_MS = 3000;

// The frame's bottom bar: back button or ready pill, help text, the staff warm-up button on the
// home page, and the version button whose five quick presses open the admin PIN dialog.
export default function KioskFooter({ currentPage, onNavigate, onOpenAdmin, onOpenWarmup }) {
  const [taps, pressVersion] = useTapCounter(ADMIN_TAPS, ADMIN_TAP_WINDOW_MS, () => onOpenAdmin?.());
  const onHome = currentPage === 'home';

  return (
    <footer className="flex shrink-0 items-center gap-4 border-t border-slate-200 bg-white px-6 py-2 tall:py-3">
      {onHome ? (
        <span className="flex items-center gap-2 rounded-full border border-emerald-200 bg-emerald-50 px-4 py-2 text-sm font-bold text-emerald-700">
          <span className="h-2 w-2 animate-pulse rounded-full bg-emerald-500" />
          SISTEM SIAP DIGUNAKAN
        </span>
      ) : (
        <button
          type="button"
          onClick={() => {
            SoundFeedback.playClick();
            onNavigate?.('home');
          }}
          className="flex items-center gap-2 min-h-12 rounded-2xl bg-slate-900 px-5 py-2.5 text-sm font-bold text-white shadow-sm hover:bg-slate-800"
        >
          <Home className="h-4 w-4" aria-hidden="true" />
          KEMBALI KE BERANDA
        </button>
      )}
      <p className="hidden flex-1 text-center text-sm text-slate-600 md:block">
        Butuh bantuan? Silakan hubungi petugas admisi di samping kerovana
      </p>
      <div className="ml-auto flex items-center gap-3">
        {onHome && onOpenWarmup && (
          <button
            type="button"
            title="Pemanasan metode biometrik yang diaktifkan, khusus petugas"
            onClick={() => {
              SoundFeedback.playClick();
              onOpenWarmup();
            }}
            className="flex items-center gap-1.5 min-h-12 rounded-xl border border-amber-200 bg-amber-50 px-4 py-2 text-sm font-bold text-amber-700"
          >
            <Flame className="h-4 w-4" aria-hidden="true" />
            Auto-Warmup
          </button>
        )}
        <button
          type="button"
          title="Klik 5x untuk masuk ke menu Pengaturan Admin"
          onClick={() => {
            SoundFeedback.playClick();
            pressVersion();
          }}
          className="min-h-12 rounded-xl px-3 py-2 font-mono text-sm font-semibold text-slate-600 hover:bg-slate-50"
        >
          v{appVersion} ({taps === 0 ? 'KIOSK' : `${ADMIN_TAPS - taps}x`})
        </button>
      </div>
    </footer>
  );
}
