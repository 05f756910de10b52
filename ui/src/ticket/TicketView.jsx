import { useEffect, useRef, useState } from 'react';
import { CheckCircle2, Loader2, Printer, QrCode } from 'lucide-react';
import { QRCodeSVG } from 'qrcode.react';

import { KioskApi } from '../api/KioskApi.js';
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
    <div className="mx-auto flex h-full min-h-0 w-full max-w-2xl animate-fade-in flex-col overflow-y-auto px-6 py-5">
      <div className="mb-4 flex shrink-0 items-center gap-4 rounded-3xl border border-emerald-200 bg-emerald-50 px-6 py-4">
        <CheckCircle2 className="h-12 w-12 shrink-0 text-emerald-600" aria-hidden="true" />
        <div>
          <h2 className="text-2xl font-black tracking-tight text-emerald-800">
            {withSep ? 'PEMBUATAN SEP BERHASIL!' : 'REGISTRASI BERHASIL!'}
          </h2>
          <p className="text-sm text-emerald-700">{instruction}</p>
        </div>
      </div>

      <Receipt ticket={ticket} withSep={withSep} />

      {printMessage && (
        <p
          role="status"
          className={`mt-3 rounded-2xl px-4 py-2 text-center text-sm font-semibold ${
            printMessage.ok ? 'bg-emerald-50 text-emerald-700' : 'bg-red-50 text-red-700'
          }`}
        >
          {printMessage.text}
        </p>
      )}

      <div className="mt-4 flex shrink-0 gap-3">
        {showPrintButton && (
          <button
            type="button"
            disabled={printing}
            onClick={printReceipt}
            className="flex flex-1 items-center justify-center gap-2 rounded-2xl border-2 border-slate-900 bg-white py-4 text-lg font-bold text-slate-900 disabled:opacity-60"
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
          className="flex-1 rounded-2xl bg-emerald-600 py-4 text-lg font-bold text-white shadow-sm hover:bg-emerald-700"
        >
          SELESAI
        </button>
      </div>
    </div>
  );
}

function Row({ label, children, emphasis = false }) {
  return (
    <div className="flex gap-2 py-0.5">
      <span className="w-36 shrink-0 text-slate-500">{label}</span>
      <span className="text-slate-400">:</span>
      <span className={`min-w-0 flex-1 truncate ${emphasis ? 'font-bold text-slate-900' : 'text-slate-800'}`}>
        {children}
      </span>
    </div>
  );
}

function Receipt({ ticket, withSep }) {
  return (
    <div data-testid="receipt" className="rounded-2xl border-2 border-dashed border-slate-300 bg-white px-6 py-5 font-mono text-sm">
      <div className="text-center">
        <p className="text-base font-bold uppercase text-slate-900">{ticket.nama_rs?.toUpperCase()}</p>
        <p className="text-xs text-slate-500">{ticket.alamat_rs}</p>
        <span className="mt-2 inline-block rounded-full bg-slate-900 px-3 py-1 text-[11px] font-bold text-white">
          {withSep ? 'BUKTI REGISTRASI & SEP BPJS' : 'BUKTI REGISTRASI RAWAT JALAN'}
        </span>
      </div>

      <div className="my-4 rounded-xl bg-slate-50 py-3 text-center">
        <p className="text-xs font-bold tracking-widest text-slate-500">NOMOR ANTRIAN POLI</p>
        <p data-testid="receipt-no-reg" className="text-6xl font-black text-slate-900">{ticket.no_reg}</p>
        <p className="font-bold text-slate-700">{ticket.poli}</p>
      </div>

      <div className="border-t border-dashed border-slate-300 pt-3">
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
          <div className="mt-2 border-t border-dashed border-slate-300 pt-2">
            <Row label="No. SEP BPJS" emphasis>
              {ticket.no_sep}
            </Row>
            {ticket.no_rujukan && <Row label="No. Rujukan">{ticket.no_rujukan}</Row>}
          </div>
        )}
      </div>

      <div className="mt-4 flex flex-col items-center">
        <QRCodeSVG value={ticket.no_rawat ?? ''} size={96} level="M" marginSize={0} data-testid="receipt-qr" />
        <p className="mt-1 flex items-center gap-1 text-xs text-slate-600">
          <QrCode className="h-3 w-3" aria-hidden="true" />
          {ticket.no_rawat}
        </p>
      </div>

      <div className="mt-4 text-center text-xs text-slate-500">
        <p>Harap menunggu di ruang tunggu poliklinik tujuan.</p>
        <p>Terima kasih atas kunjungan Anda.</p>
      </div>
    </div>
  );
}
