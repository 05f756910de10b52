import { useEffect, useRef, useState } from 'react';
import { CheckCircle2 } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { useTapGuardOnAppear } from '../frame/tapGuard.js';
import AlertModal from '../shared/AlertModal.jsx';
import EntryDisplay from '../shared/EntryDisplay.jsx';
import GuideCard from '../shared/GuideCard.jsx';
import IdleCountdown from '../shared/IdleCountdown.jsx';
import LoadingOverlay from '../shared/LoadingOverlay.jsx';
import { reasonText } from '../shared/reasonText.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import TouchNumpad from '../shared/TouchNumpad.jsx';
import TicketView from '../ticket/TicketView.jsx';

const CLOSED_ALERT = { isOpen: false, type: 'info', title: '', message: '' };

// The page "checkin-umum": a self-paying patient with a booking for today confirms arrival and
// gets the registration receipt.
export default function UmumCheckinScreen({ onBackToHome }) {
  const [input, setInput] = useState('');
  const [results, setResults] = useState([]);
  const [selected, setSelected] = useState(null);
  const [ticket, setTicket] = useState(null);
  const [busy, setBusyState] = useState(false);
  const [checkingIn, setCheckingIn] = useState(false);
  const [alert, setAlert] = useState(CLOSED_ALERT);
  // Set at once, before React re-renders: a second tap or a scanner's Enter arriving in between
  // must not start a second search or a second registration.
  const busyRef = useRef(false);
  const checkinRef = useRef(false);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const setBusy = (on) => {
    busyRef.current = on;
    setBusyState(on);
  };
  const showAlert = (type, title, message) => setAlert({ isOpen: true, type, title, message });
  const backToEntry = () => {
    setInput('');
    setSelected(null);
    setResults([]);
  };

  const search = async (text) => {
    if (busyRef.current || checkinRef.current) return;
    const typed = text ?? input;
    const norm = typed.trim();
    if (!norm) {
      showAlert(
        'warning',
        'Nomor Rekam Medis Kosong',
        'Silakan masukkan Nomor Rekam Medis atau Kode Booking Anda terlebih dahulu.',
      );
      return;
    }
    setBusy(true);
    try {
      const bookings = await KioskApi.searchBookingUmum(norm);
      if (!mounted.current) return;
      if (!Array.isArray(bookings) || bookings.length === 0) {
        showAlert(
          'error',
          'Data Tidak Ditemukan',
          `Tidak ditemukan booking registrasi aktif untuk No. RM/Booking "${typed}" pada hari ini.\n\n` +
            'Pastikan Anda telah melakukan booking untuk hari ini atau silakan hubungi petugas admisi.',
        );
        backToEntry();
      } else if (bookings.length === 1) {
        setSelected(bookings[0]);
      } else {
        setResults(bookings);
      }
    } catch (error) {
      if (!mounted.current) return;
      showAlert('error', 'Gagal Mencari Data', error?.message || 'Terjadi kesalahan saat mencari data booking di database SIMRS.');
      backToEntry();
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const checkIn = async () => {
    if (!selected || checkinRef.current || busyRef.current) return;
    checkinRef.current = true;
    setCheckingIn(true);
    setBusy(true);
    try {
      const issued = await KioskApi.processCheckinUmum(selected.no_rkm_medis, selected.kd_dokter, selected.kd_poli);
      if (!mounted.current) return;
      SoundFeedback.playSuccess();
      setTicket(issued);
    } catch (error) {
      if (!mounted.current) return;
      SoundFeedback.playError();
      showAlert('error', 'Check-in Gagal', reasonText(error) || 'Gagal memproses check-in registrasi. Silakan coba kembali.');
    } finally {
      checkinRef.current = false;
      if (mounted.current) {
        setCheckingIn(false);
        setBusy(false);
      }
    }
  };

  const closeAlert = () => {
    setAlert((current) => ({ ...current, isOpen: false }));
    if (!selected && results.length === 0) setInput('');
  };

  if (ticket) return <TicketView ticket={ticket} onDone={onBackToHome} />;

  let left;
  if (selected) {
    left = <SelectedBooking booking={selected} disabled={checkingIn} onCancel={() => setSelected(null)} onCheckIn={checkIn} />;
  } else if (results.length > 1) {
    left = <BookingChoices bookings={results} onPick={setSelected} />;
  } else {
    left = <Guide />;
  }

  return (
    <div className="flex h-full min-h-0 animate-fade-in flex-col px-6 py-4 tall:px-8 tall:py-6">
      <div className="mb-3 flex shrink-0 items-center gap-4 tall:mb-5">
        <img src="/gwallet.png" alt="Logo Bayar Umum" className="h-12 w-12 object-contain tall:h-16 tall:w-16" />
        <div className="min-w-0 flex-1">
          <h2 className="text-2xl font-black tracking-tight text-slate-900 tall:text-3xl">CHECK-IN PASIEN UMUM</h2>
          <p className="text-base text-slate-600">Konfirmasi kehadiran booking periksa poliklinik non-BPJS</p>
        </div>
        {/* Paused while a search or a registration runs: the patient is waiting for its answer. */}
        <IdleCountdown onTimeout={onBackToHome} isActive={!busy} />
      </div>
      <div className="grid min-h-0 flex-1 grid-cols-1 gap-5 md:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
        <div className="flex min-h-0 flex-col">{left}</div>
        <section className="flex min-h-0 flex-col gap-2">
          <span className="text-sm font-bold text-slate-600">Nomor RM / Kode Booking:</span>
          <EntryDisplay testId="umum-input" value={input} placeholder="_ _ _ _ _ _" />
          <TouchNumpad
            value={input}
            onChange={setInput}
            onSubmit={search}
            maxLength={12}
            submitLabel="CARI DATA BOOKING"
            submitDisabled={!input.trim() || checkingIn}
            disabled={checkingIn}
          />
        </section>
      </div>
      <LoadingOverlay isOpen={busy} message="MENCARI DATA BOOKING..." />
      <AlertModal isOpen={alert.isOpen} type={alert.type} title={alert.title} message={alert.message} onClose={closeAlert} />
    </div>
  );
}

// The booking to confirm; its actions stay at the card's foot, in view on every panel.
function SelectedBooking({ booking, disabled, onCancel, onCheckIn }) {
  useTapGuardOnAppear();
  return (
    <section
      data-testid="umum-booking"
      className="flex h-full min-h-0 flex-col gap-3 rounded-3xl border border-slate-200 bg-white p-5 shadow-sm tall:gap-4 tall:p-6"
    >
      <span className="flex w-fit items-center gap-2 rounded-full bg-emerald-50 px-3 py-1 text-sm font-bold text-emerald-700">
        <CheckCircle2 className="h-4 w-4" aria-hidden="true" />
        BOOKING DITEMUKAN
        <span className="font-mono">{`Kode: ${booking.no_booking ?? ''}`}</span>
      </span>
      <div>
        <span className="text-sm font-bold uppercase tracking-wide text-slate-600">Nama Pasien</span>
        <p className="text-2xl font-black uppercase text-slate-900">{booking.nm_pasien}</p>
      </div>
      <div className="grid grid-cols-2 gap-4">
        <div>
          <span className="text-sm font-bold uppercase tracking-wide text-slate-600">No. Rekam Medis</span>
          <p className="font-semibold text-slate-800">{booking.no_rkm_medis}</p>
        </div>
        <div>
          <span className="text-sm font-bold uppercase tracking-wide text-slate-600">Jenis Bayar</span>
          <p className="font-semibold text-slate-800">{booking.png_jawab}</p>
        </div>
      </div>
      <div className="rounded-2xl bg-slate-50 px-4 py-3">
        <p className="font-bold text-slate-800">{booking.nm_poli}</p>
        <p className="text-sm text-slate-600">{booking.nm_dokter}</p>
      </div>
      <div className="mt-auto grid shrink-0 grid-cols-3 gap-3">
        <button
          type="button"
          disabled={disabled}
          onClick={onCancel}
          className="h-14 rounded-2xl border border-slate-300 bg-white text-sm font-bold text-slate-700 disabled:opacity-50 tall:h-16"
        >
          Batal
        </button>
        <button
          type="button"
          disabled={disabled}
          onClick={onCheckIn}
          className="col-span-2 h-14 rounded-2xl bg-emerald-700 text-base font-extrabold text-white disabled:opacity-50 tall:h-16"
        >
          PROSES CHECK-IN
        </button>
      </div>
    </section>
  );
}

function BookingChoices({ bookings, onPick }) {
  useTapGuardOnAppear();
  return (
    <section className="flex min-h-0 flex-col gap-3 overflow-y-auto">
      <h3 className="text-lg font-black text-slate-900">PILIH POLIKLINIK TUJUAN:</h3>
      {bookings.map((booking, index) => (
        <button
          // The hospital system's own booking table has no booking code: it may be empty.
          key={`${index}-${booking.no_booking}`}
          type="button"
          data-booking={booking.no_booking}
          onClick={() => onPick(booking)}
          className="flex shrink-0 items-center justify-between rounded-2xl border border-slate-200 bg-white p-4 text-left shadow-sm hover:border-emerald-400"
        >
          <span>
            <span className="block font-bold text-slate-900">{booking.nm_poli}</span>
            <span className="block text-sm text-slate-600">{booking.nm_dokter}</span>
          </span>
          <span className="rounded-full bg-emerald-700 px-3 py-1 text-sm font-bold text-white">PILIH</span>
        </button>
      ))}
    </section>
  );
}

function Guide() {
  return (
    <GuideCard
      title="Petunjuk Check-in Pasien Umum"
      steps={[
        <>
          Ketik <strong>Nomor Rekam Medis (No. RM)</strong> atau <strong>Kode Booking</strong> Anda pada keypad di samping.
        </>,
        <>
          Tekan tombol <strong>CARI DATA BOOKING</strong>.
        </>,
        <>Periksa kecocokan data nama pasien, dokter, dan poliklinik tujuan.</>,
        <>
          Tekan <strong>PROSES CHECK-IN</strong> untuk mencetak struk antrean poli.
        </>,
      ]}
      note="Bila belum memiliki booking, silakan mendaftar di loket pendaftaran petugas."
    />
  );
}
