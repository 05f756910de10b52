import { useCallback, useEffect, useRef, useState } from 'react';
import { CheckCircle2, Loader2, Printer, RefreshCw } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { useTapGuardOnAppear } from '../frame/tapGuard.js';
import { clockDate, clockTime } from '../frame/clockText.js';
import AlertModal from '../shared/AlertModal.jsx';
import IdleCountdown from '../shared/IdleCountdown.jsx';
import LoadingOverlay from '../shared/LoadingOverlay.jsx';
import { SoundFeedback } from '../shared/SoundFeedback.js';

const COUNT_POLL_MS = 4000;

// A failed take always shows this; the backend's own text stays in its log.
const OFFLINE_ALERT = {
  type: 'error',
  title: 'Server Antrean Offline',
  message:
    'Gagal mengambil nomor antrean.\n\nSilakan lapor ke petugas yang ada bahwa server antrian sedang offline.',
};

// The page "antrian-admisi": how many patients wait at the admission desk, and the button that
// takes the next number from the queue server (the backend prints the paper ticket itself).
export default function AdmissionQueueScreen({ onBackToHome }) {
  const [waiting, setWaiting] = useState(0);
  const [now, setNow] = useState(() => new Date());
  const [busy, setBusy] = useState(false);
  const [ticket, setTicket] = useState(null);
  const [alert, setAlert] = useState(null);
  // A second press can arrive before React has re-rendered with busy set.
  const busyRef = useRef(false);

  const refreshCount = useCallback(async () => {
    try {
      const total = await KioskApi.getTotalAntrianLoket();
      if (typeof total === 'number') setWaiting(total);
    } catch (error) {
      console.warn('Gagal mengambil total antrian loket:', error);
    }
  }, []);

  useEffect(() => {
    const clock = setInterval(() => setNow(new Date()), 1000);
    refreshCount();
    const poll = setInterval(refreshCount, COUNT_POLL_MS);
    return () => {
      clearInterval(clock);
      clearInterval(poll);
    };
  }, [refreshCount]);

  const takeNumber = async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setTicket(null);
    SoundFeedback.playClick();
    try {
      const taken = await KioskApi.ambilAntrianLoket();
      setWaiting(taken.total_menunggu);
      setTicket(taken);
      SoundFeedback.playSuccess();
    } catch {
      SoundFeedback.playError();
      setAlert(OFFLINE_ALERT);
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  // Also on the taken number, so that the screen returns home when the patient walks away.
  const countdown = <IdleCountdown onTimeout={onBackToHome} isActive={!busy} />;
  return (
    <div className="flex h-full min-h-0 animate-fade-in flex-col px-6 py-4 tall:px-8 tall:py-6">
      {ticket ? (
        <TakenNumber ticket={ticket} onDone={onBackToHome} countdown={countdown} />
      ) : (
        <TakeView
          waiting={waiting}
          now={now}
          busy={busy}
          onRefresh={refreshCount}
          onTake={takeNumber}
          onBackToHome={onBackToHome}
          countdown={countdown}
        />
      )}
      <AlertModal
        isOpen={Boolean(alert)}
        type={alert?.type}
        title={alert?.title}
        message={alert?.message}
        onClose={() => setAlert(null)}
      />
      <LoadingOverlay isOpen={busy} message="Mencetak nomor antrean loket pendaftaran..." />
    </div>
  );
}

function TakeView({ waiting, now, busy, onRefresh, onTake, onBackToHome, countdown }) {
  return (
    <>
      <div className="mb-3 flex shrink-0 items-center gap-4 tall:mb-6">
        <img src="/resepsionis.png" alt="Logo Admisi" className="h-14 w-14 object-contain tall:h-20 tall:w-20" />
        <div className="min-w-0 flex-1">
          <h2 className="text-2xl font-black tracking-tight text-slate-900 tall:text-3xl">LOKET PENDAFTARAN ADMISI</h2>
          <p className="text-base text-slate-600">
            Pengambilan Nomor Antrean Pasien Baru &amp; Verifikasi Berkas Loket
          </p>
        </div>
        <span
          data-testid="antrian-clock"
          className="rounded-full border border-slate-200 bg-white px-4 py-2 text-sm font-semibold text-slate-600"
        >
          {clockDate(now)} <span className="mx-2 text-slate-600">|</span>
          <span className="font-mono tabular-nums">{clockTime(now)}</span>
        </span>
        <button
          type="button"
          title="Segarkan data antrean"
          onClick={onRefresh}
          className="flex items-center gap-2 min-h-12 rounded-2xl border border-slate-200 bg-white px-4 py-2 text-sm font-bold text-slate-700 hover:bg-slate-50"
        >
          <RefreshCw className="h-4 w-4" aria-hidden="true" />
          Segarkan Data
        </button>
      </div>

      <div className="grid min-h-0 flex-1 grid-cols-1 gap-5 md:grid-cols-2">
        <section className="flex flex-col items-center justify-center rounded-3xl border border-slate-200 bg-white p-6 text-center shadow-sm">
          <span className="text-sm font-bold tracking-widest text-slate-600">ANTREAN MENUNGGU</span>
          <span data-testid="waiting-count" className="my-1 font-mono text-8xl font-black tabular-nums text-slate-900 tall:text-9xl">
            {waiting}
          </span>
          <span className="text-xl font-bold text-slate-600">orang</span>
          <p className="mt-3 max-w-sm text-sm text-slate-600">
            Jumlah pasien yang sedang menunggu panggilan di loket pendaftaran saat ini
          </p>
        </section>
        <button
          type="button"
          disabled={busy}
          onClick={onTake}
          className="flex flex-col items-center justify-center rounded-3xl bg-gradient-to-br from-amber-700 to-orange-700 p-8 text-center text-white shadow-lg transition hover:shadow-xl disabled:cursor-wait disabled:opacity-80"
        >
          {busy ? (
            <>
              <Loader2 className="mb-4 h-20 w-20 animate-spin" aria-hidden="true" />
              <span className="text-3xl font-black">Memproses Tiket...</span>
              <span className="mt-2 text-base font-semibold text-amber-50">
                Menghubungi printer &amp; sistem antrean
              </span>
            </>
          ) : (
            <>
              <Printer className="mb-4 h-20 w-20" aria-hidden="true" />
              <span className="text-4xl font-black tracking-tight">AMBIL ANTREAN</span>
              <span className="mt-2 text-base font-semibold text-amber-50">
                Sentuh di sini untuk cetak struk antrean
              </span>
            </>
          )}
        </button>
      </div>

      <div className="mt-3 flex shrink-0 items-center gap-4 tall:mt-6">
        <button
          type="button"
          onClick={onBackToHome}
          className="min-h-12 rounded-2xl border border-slate-300 bg-white px-5 py-3 text-sm font-bold text-slate-700 hover:bg-slate-50"
        >
          Kembali ke Menu Utama
        </button>
        <p className="flex-1 text-center text-sm text-slate-600">
          Silakan ambil nomor antrean dan tunggu panggilan di layar monitor
        </p>
        {countdown}
      </div>
    </>
  );
}

// The number just taken: the number itself on the left, where and when on the right with the
// way home, laid out for the panel's height so that the button and the countdown stay in view.
function TakenNumber({ ticket, onDone, countdown }) {
  useTapGuardOnAppear();
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3 tall:gap-5">
      <div className="flex shrink-0 items-center gap-4">
        <CheckCircle2 className="h-12 w-12 shrink-0 text-emerald-700" aria-hidden="true" />
        <div className="min-w-0 flex-1">
          <h2 className="text-2xl font-black tracking-tight text-slate-900 tall:text-3xl">NOMOR ANTREAN BERHASIL DIAMBIL</h2>
          <p className="text-base text-slate-600">Silakan simpan struk kertas yang telah keluar dari printer</p>
        </div>
        {countdown}
      </div>

      <div className="grid min-h-0 flex-1 grid-cols-1 gap-5 md:grid-cols-2">
        <section className="flex flex-col items-center justify-center rounded-3xl border border-slate-200 bg-white px-8 py-4 text-center shadow-lg">
          <span className="text-sm font-bold tracking-widest text-slate-600">NOMOR ANTREAN ANDA</span>
          <div data-testid="nomor-antrian" className="my-2 font-mono text-7xl font-black tracking-tight text-amber-700 tall:text-8xl">
            {ticket.nomor_antrian}
          </div>
        </section>
        <section className="flex min-h-0 flex-col gap-3 tall:gap-4">
          <div className="grid grid-cols-2 gap-4 rounded-3xl border border-slate-200 bg-white px-6 py-4 text-left">
            <div>
              <span className="text-sm font-bold uppercase text-slate-600">Waktu Pengambilan</span>
              <p className="font-semibold text-slate-800">{ticket.tanggal_format}</p>
              <p className="text-sm text-slate-600">{`Pukul ${ticket.jam_format} WIB`}</p>
            </div>
            <div>
              <span className="text-sm font-bold uppercase text-slate-600">Tujuan</span>
              <p className="font-semibold text-slate-800">Loket Admisi</p>
              <p className="text-sm text-slate-600">{`Sisa Menunggu: ${ticket.total_menunggu} orang`}</p>
            </div>
          </div>
          <p className="rounded-2xl bg-amber-50 px-4 py-3 text-sm text-amber-800">
            Mohon tunggu nomor Anda dipanggil pada layar monitor dan pengeras suara loket admisi.
          </p>
          <button
            type="button"
            onClick={onDone}
            className="mt-auto h-16 shrink-0 rounded-2xl bg-emerald-700 px-8 text-lg font-bold text-white shadow-sm hover:bg-emerald-800"
          >
            Selesai &amp; Kembali ke Menu Utama
          </button>
        </section>
      </div>
    </div>
  );
}
