import { useEffect, useRef, useState } from 'react';
import { CheckCircle2, Loader2, Printer, QrCode } from 'lucide-react';
import { QRCodeSVG } from 'qrcode.react';

import { KioskApi } from '../api/KioskApi.js';
import { useTapGuardOnAppear } from '../frame/tapGuard.js';
import IdleCountdown from '../shared/IdleCountdown.jsx';
import { reasonText } from '../shared/reasonText.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import { formatAge, formatGender } from './ticketText.js';

const SUCCESS_MESSAGE_MS = 3500;

// The success view of a check-in: what to do next, an on-screen copy of the registration
// receipt with a QR code of the visit number, an optional print button and "SELESAI".
export default function TicketView({ ticket, onDone, autoPrint: autoPrintProp, showPrintButton: showPrintProp }) {
  const [printing, setPrinting] = useState(false);
  const [printMessage, setPrintMessage] = useState(null);
  const [autoPrint, setAutoPrint] = useState(autoPrintProp ?? true);
  const [showPrintButton, setShowPrintButton] = useState(showPrintProp ?? true);
  const messageTimer = useRef(null);
  useTapGuardOnAppear();

  useEffect(() => {
    // The biometric applications may have covered the kiosk window.
    KioskApi.focusKioskWindow();
    if (autoPrintProp === undefined || showPrintProp === undefined) {
      KioskApi.getConfig().then((config) => {
        const hospital = config?.hospital;
        if (!hospital) return;
        if (autoPrintProp === undefined) setAutoPrint(hospital.auto_print_barcode ?? true);
        if (showPrintProp === undefined) setShowPrintButton(hospital.show_print_button ?? true);
      });
    }
    return () => clearTimeout(messageTimer.current);
    // Only when the view is first shown.
  }, []);

  const printReceipt = async () => {
    setPrinting(true);
    SoundFeedback.playClick();
    try {
      await KioskApi.printTicket(ticket);
      clearTimeout(messageTimer.current);
      setPrintMessage({ ok: true, text: 'Struk berhasil dikirim ke printer!' });
      messageTimer.current = setTimeout(() => setPrintMessage(null), SUCCESS_MESSAGE_MS);
    } catch (error) {
      clearTimeout(messageTimer.current);
      setPrintMessage({ ok: false, text: `Gagal mencetak: ${reasonText(error)}` });
    } finally {
      setPrinting(false);
    }
  };

  const withSep = Boolean(ticket.no_sep);
  const instruction = autoPrint
    ? 'Silakan ambil tiket antrean cetak di bawah mesin.'
    : showPrintButton
      ? 'Data pendaftaran tersimpan. Tekan "Cetak Karcis" jika membutuhkan struk fisik.'
      : 'Data pendaftaran tersimpan. Silakan langsung menuju ruang tunggu poliklinik.';

  return (
    <div className="mx-auto flex h-full min-h-0 w-full max-w-6xl animate-fade-in flex-col gap-2 px-6 py-3 tall:gap-3 tall:py-4">
      <div className="flex shrink-0 items-center gap-4 rounded-3xl border border-emerald-200 bg-emerald-50 px-5 py-2 tall:py-3">
        <CheckCircle2 className="h-10 w-10 shrink-0 text-emerald-700" aria-hidden="true" />
        <div className="min-w-0 flex-1">
          <h2 className="text-2xl font-black tracking-tight text-emerald-800">
            {withSep ? 'PEMBUATAN SEP BERHASIL!' : 'REGISTRASI BERHASIL!'}
          </h2>
          <p className="text-base text-emerald-800">{instruction}</p>
        </div>
        {/* The receipt names the patient: it goes home by itself when nobody finishes it. */}
        <IdleCountdown onTimeout={onDone} isActive={!printing} />
      </div>

      <Receipt ticket={ticket} withSep={withSep} />

      {printMessage && (
        <p
          role="status"
          className={`shrink-0 rounded-2xl px-4 py-2 text-center text-sm font-semibold ${
            printMessage.ok ? 'bg-emerald-50 text-emerald-800' : 'bg-red-50 text-red-700'
          }`}
        >
          {printMessage.text}
        </p>
      )}

      <div className="flex shrink-0 gap-3">
        {showPrintButton && (
          <button
            type="button"
            disabled={printing}
            onClick={printReceipt}
            className="flex h-14 flex-1 items-center justify-center gap-2 rounded-2xl border-2 border-slate-900 bg-white text-lg font-bold text-slate-900 disabled:opacity-60 tall:h-16"
          >
            {printing ? (
              <Loader2 className="h-5 w-5 animate-spin" aria-hidden="true" />
            ) : (
              <Printer className="h-5 w-5" aria-hidden="true" />
            )}
            {autoPrint ? 'CETAK ULANG' : 'CETAK KARCIS'}
          </button>
        )}
        <button
          type="button"
          onClick={() => {
            SoundFeedback.playClick();
            onDone();
          }}
          className="h-14 flex-1 rounded-2xl bg-emerald-700 text-lg font-bold text-white shadow-sm hover:bg-emerald-800 tall:h-16"
        >
          SELESAI
        </button>
      </div>
    </div>
  );
}

function Row({ label, children, emphasis = false }) {
  return (
    <div className="flex gap-2 leading-[22px] tall:leading-6">
      <span className="w-36 shrink-0 text-slate-600">{label}</span>
      <span className="text-slate-600">:</span>
      <span className={`min-w-0 flex-1 truncate ${emphasis ? 'font-bold text-slate-900' : 'text-slate-800'}`}>
        {children}
      </span>
    </div>
  );
}

// The paper receipt, laid out in columns so that it fits a kiosk panel without scrolling: the
// head and the queue number, the visit's rows, and the QR code with the closing lines (below the
// head on windows narrower than a kiosk panel). Should a panel ever be too short, the receipt scrolls inside its own
// frame and never runs under the status line or the buttons.
function Receipt({ ticket, withSep }) {
  return (
    <div
      data-testid="receipt"
      className="grid min-h-0 shrink grid-cols-[minmax(0,2fr)_minmax(0,3fr)] gap-6 overflow-y-auto rounded-2xl border-2 border-dashed border-slate-300 bg-white px-6 py-3 font-mono text-sm lg:grid-cols-[minmax(0,1fr)_minmax(0,1.7fr)_minmax(0,1fr)] tall:py-4"
    >
      <div className="flex min-w-0 flex-col items-center text-center">
        <p className="text-base font-bold uppercase text-slate-900">{ticket.nama_rs?.toUpperCase()}</p>
        <p className="text-sm text-slate-600">{ticket.alamat_rs}</p>
        <span className="mt-2 inline-block rounded-full bg-slate-900 px-3 py-1 text-sm font-bold text-white">
          {withSep ? 'BUKTI REGISTRASI & SEP BPJS' : 'BUKTI REGISTRASI RAWAT JALAN'}
        </span>
        <div className="my-2 w-full rounded-xl bg-slate-50 py-2 tall:my-3">
          <p className="text-sm font-bold tracking-widest text-slate-600">NOMOR ANTRIAN POLI</p>
          <p data-testid="receipt-no-reg" className="text-6xl font-black text-slate-900">{ticket.no_reg}</p>
          <p className="font-bold text-slate-700">{ticket.poli}</p>
        </div>
      </div>

      <div className="flex min-w-0 flex-col justify-between">
        <div>
          <Row label="No. Rawat">{ticket.no_rawat}</Row>
          <Row label="Waktu Cetak">{`${ticket.tgl_registrasi} ${ticket.jam_reg}`}</Row>
          <Row label="No. Rekam Medis">{ticket.no_rkm_medis}</Row>
          <Row label="Nama Pasien">{ticket.nm_pasien?.toUpperCase()}</Row>
          {ticket.tgl_lahir && <Row label="Tanggal Lahir">{ticket.tgl_lahir}</Row>}
          {ticket.jk && <Row label="Jenis Kelamin">{formatGender(ticket.jk)}</Row>}
          <Row label="Umur">{formatAge(ticket.umur, ticket.tgl_lahir)}</Row>
          <Row label="Ruang">{ticket.poli}</Row>
          <Row label="Dokter">{ticket.dokter}</Row>
          <Row label="Jenis Bayar">{ticket.penjab}</Row>
          {withSep && (
            <div className="mt-1 border-t border-dashed border-slate-300 pt-1">
              <Row label="No. SEP BPJS" emphasis>
                {ticket.no_sep}
              </Row>
              {ticket.no_rujukan && <Row label="No. Rujukan">{ticket.no_rujukan}</Row>}
            </div>
          )}
        </div>
      </div>

      <div className="flex min-w-0 flex-col items-center justify-between text-center">
        <div className="flex flex-col items-center">
          <QRCodeSVG value={ticket.no_rawat ?? ''} size={96} level="M" marginSize={0} data-testid="receipt-qr" />
          <p className="mt-1 flex items-center gap-1 text-sm text-slate-600">
            <QrCode className="h-4 w-4" aria-hidden="true" />
            {ticket.no_rawat}
          </p>
        </div>
        <div className="mt-3 w-full border-t border-dashed border-slate-300 pt-2 text-sm text-slate-600">
          <p>Harap menunggu di ruang tunggu poliklinik tujuan.</p>
          <p>Terima kasih atas kunjungan Anda.</p>
        </div>
      </div>
    </div>
  );
}
