import { useCallback, useEffect, useRef, useState } from 'react';
import { Copy, ScanLine } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import OfficerPinModal from '../pin/OfficerPinModal.jsx';
import AlertModal from '../shared/AlertModal.jsx';
import EntryDisplay from '../shared/EntryDisplay.jsx';
import GuideCard from '../shared/GuideCard.jsx';
import IdleCountdown from '../shared/IdleCountdown.jsx';
import LoadingOverlay from '../shared/LoadingOverlay.jsx';
import { reasonText } from '../shared/reasonText.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import TouchNumpad from '../shared/TouchNumpad.jsx';
import TicketView from '../ticket/TicketView.jsx';
import BiometricMethodModal from './BiometricMethodModal.jsx';
import BiometricWaitOverlay from './BiometricWaitOverlay.jsx';
import {
  classifyBookings,
  excludedClinicAlert,
  hospitalNameOf,
  isAdmisiLocation,
  isExcludedClinic,
  isNewPatient,
  newPatientAlert,
  noBookingAlert,
} from './bookingChecks.js';
import { isUnder17 } from './fingerprintStatus.js';
import { FALLBACK_PHONE_NUMBER } from './jknSettings.js';
import MobileJknBookingCard from './MobileJknBookingCard.jsx';
import { fetchRujukanDetail } from './rujukan.js';
import { useBiometric } from './useBiometric.js';
import { useCopiedFlag } from './useCopiedFlag.js';
import {
  buildMobileJknCheckinPayload,
  isAntarRsVisit,
  isKontrolVisit,
  normalizeBookingIdentifier,
  todayLocalDate,
} from './visitData.js';

const SEARCH_BUSY = 'MENCARI DATA MOBILE JKN...';
const DISPENSATION_CONFIRM_DELAY_MS = 1000;
const CLOSED_ALERT = { isOpen: false, type: 'info', title: '', message: '' };

const cardOf = (booking) => booking.nomorkartu || booking.norm;

const referralArgs = (booking) => [booking.nomorreferensi, booking.nomorkartu, isAntarRsVisit(booking), booking.tanggalperiksa];

const needsReferral = (booking) => !isKontrolVisit(booking) && Boolean(booking.nomorreferensi);

// The page "checkin-mobilejkn": finds today's Mobile JKN booking for what the participant typed
// or scanned, screens it, makes sure the biometric verification is done and issues the SEP.
export default function MobileJknCheckinScreen({ onBackToHome }) {
  const [input, setInput] = useState('');
  const [selected, setSelected] = useState(null);
  const [ticket, setTicket] = useState(null);
  const [rujukanDetail, setRujukanDetail] = useState(null);
  const [busy, setBusyState] = useState(false);
  const [busyMessage, setBusyMessage] = useState(SEARCH_BUSY);
  const [alert, setAlert] = useState(CLOSED_ALERT);
  const [pinOpen, setPinOpen] = useState(false);
  const [config, setConfig] = useState(null);
  const [inputCopied, copyInput] = useCopiedFlag();
  const bio = useBiometric();

  const busyRef = useRef(false);
  const checkinGuard = useRef(false);
  const dispensationTimer = useRef(null);
  // Changes with every reset and selection: a referral reply for an older one is dropped.
  const selection = useRef(0);
  // Read by callbacks that a wait or a timer runs later, from an older render.
  const selectedRef = useRef(null);
  selectedRef.current = selected;
  const rujukanRef = useRef(null);
  rujukanRef.current = rujukanDetail;

  const setBusy = (on, message) => {
    busyRef.current = on;
    if (message) setBusyMessage(message);
    setBusyState(on);
  };

  // The configuration read once at opening; a search that comes before it has arrived waits.
  const configRead = useRef(null);
  useEffect(() => {
    let mounted = true;
    configRead.current = KioskApi.getConfig();
    configRead.current.then((loaded) => mounted && setConfig(loaded));
    return () => {
      mounted = false;
      selection.current += 1;
      clearTimeout(dispensationTimer.current);
    };
  }, []);

  const isAdmisi = isAdmisiLocation(config);
  const methods = config?.biometric?.methods ?? 'none';

  const showAlert = (type, title, message) => setAlert({ isOpen: true, type, title, message });

  const reset = () => {
    selection.current += 1;
    clearTimeout(dispensationTimer.current);
    checkinGuard.current = false;
    setInput('');
    setSelected(null);
    setRujukanDetail(null);
    bio.resetBiometricState();
  };

  // Starts the referral fetch for `booking`; the result is kept only while it stays selected.
  const fetchReferralFor = async (booking, token) => {
    const detail = await fetchRujukanDetail(...referralArgs(booking));
    if (detail && token === selection.current) setRujukanDetail(detail);
    return token === selection.current ? detail : null;
  };

  const select = (booking) => {
    selection.current += 1;
    const token = selection.current;
    setSelected(booking);
    bio.resetBiometricState();
    setRujukanDetail(null);
    if (needsReferral(booking)) fetchReferralFor(booking, token);
    setBusy(false);
    bio
      .checkInitialFingerprint(cardOf(booking), booking.tgl_lahir)
      .then((status) => {
        if (status && !status.isValid && token === selection.current) bio.setIsBiometricModalOpen(true);
      })
      .catch((error) => console.warn('Gagal cek status biometrik di latar belakang:', error));
  };

  const search = async (text) => {
    if (bio.isWaitingBiometric || bio.isBiometricModalOpen || pinOpen || busyRef.current) return;
    const typed = text ?? input;
    const identifier = normalizeBookingIdentifier(typed);
    if (!identifier) {
      showAlert(
        'warning',
        'Input Masih Kosong',
        'Silakan masukkan No. Kartu BPJS, No. Rekam Medis, No. Surat Kontrol, atau scan Barcode / QR Code.',
      );
      return;
    }
    bio.resetBiometricState();
    setBusy(true, SEARCH_BUSY);
    try {
      const bookings = await KioskApi.searchBookingMobileJkn(identifier);
      if (!Array.isArray(bookings) || bookings.length === 0) {
        let patient = null;
        try {
          patient = await KioskApi.getPasienInfo(identifier);
        } catch (error) {
          console.warn('Gagal cek info pasien:', error);
        }
        const hospitalName = patient ? hospitalNameOf(await KioskApi.getConfig()) : '';
        const found = noBookingAlert(patient, typed, hospitalName);
        showAlert(found.type, found.title, found.message);
        reset();
        return;
      }
      const verdict = classifyBookings(bookings, todayLocalDate());
      if (verdict.alert) {
        showAlert(verdict.alert.type, verdict.alert.title, verdict.alert.message);
        reset();
        return;
      }
      const { candidate } = verdict;
      if (isNewPatient(candidate)) {
        const fresh = await KioskApi.getConfig();
        if (!isAdmisiLocation(fresh)) {
          const refusal = newPatientAlert(candidate, hospitalNameOf(fresh));
          showAlert(refusal.type, refusal.title, refusal.message);
          reset();
          return;
        }
      }
      const screenConfig = await configRead.current;
      if (isExcludedClinic(candidate, screenConfig)) {
        SoundFeedback.playWarning();
        const refusal = excludedClinicAlert(candidate, hospitalNameOf(screenConfig));
        showAlert(refusal.type, refusal.title, refusal.message);
        reset();
        return;
      }
      select(candidate);
    } catch (error) {
      showAlert('error', 'Gagal Mencari Data', error?.message || 'Terjadi kesalahan saat memeriksa data Mobile JKN.');
      reset();
    } finally {
      setBusy(false);
    }
  };

  const confirmCheckin = async (skipBiometric = false) => {
    const booking = selectedRef.current;
    if (!booking || checkinGuard.current) return;
    checkinGuard.current = true;
    const token = selection.current;
    const stop = () => {
      checkinGuard.current = false;
      setBusy(false);
    };
    try {
      if (isNewPatient(booking) && !isAdmisiLocation(await KioskApi.getConfig())) {
        SoundFeedback.playError();
        showAlert(
          'warning',
          'Pasien Baru Terdeteksi',
          'Pasien Baru wajib melakukan verifikasi berkas awal, identitas fisik, dan general consent di Loket Admisi / Pendaftaran.\n\n' +
            'Silakan kembali ke Menu Utama dan pilih menu "ANTREAN ADMISI" untuk mengambil nomor antrean loket fisik.',
        );
        stop();
        return;
      }
      if (!skipBiometric && !isUnder17(booking.tgl_lahir)) {
        let status = bio.fingerprintStatus;
        if (!status) {
          setBusy(true, 'MEMVERIFIKASI STATUS BIOMETRIK BPJS...');
          status = await bio.checkInitialFingerprint(cardOf(booking), booking.tgl_lahir);
          setBusy(false);
        }
        if (!status || token !== selection.current) {
          stop();
          return;
        }
        if (!status.isValid) {
          bio.setIsBiometricModalOpen(true);
          stop();
          return;
        }
      }

      setBusy(true, 'MEMPROSES CHECK-IN & TERBITKAN SEP...');
      let detail = rujukanRef.current;
      if (!detail && needsReferral(booking)) {
        setBusyMessage('MENGAMBIL DATA RUJUKAN & DIAGNOSA BPJS...');
        detail = await fetchReferralFor(booking, token);
      }
      if (token !== selection.current) return;
      const fresh = await KioskApi.getConfig();
      const hospitalPhone = fresh?.hospital?.phone || FALLBACK_PHONE_NUMBER;
      const payload = buildMobileJknCheckinPayload({ booking, rujukanDetail: detail, hospitalPhone });
      const issued = await KioskApi.processCheckinMobileJkn(payload);
      if (token !== selection.current) return;
      SoundFeedback.playSuccess();
      await KioskApi.focusKioskWindow();
      setTicket(issued);
    } catch (error) {
      SoundFeedback.playError();
      showAlert(
        'error',
        'Gagal Menerbitkan SEP',
        reasonText(error) || 'Terjadi kesalahan bridging BPJS VClaim / Antrean Mobile JKN.',
      );
    } finally {
      stop();
    }
  };

  const selectBiometricMethod = (type) => {
    const booking = selectedRef.current;
    if (!booking) return;
    if (type === 'frista') bio.setHasTriedFrista(true);
    bio.executeBiometric(
      type,
      cardOf(booking),
      () => confirmCheckin(true),
      () => {
        bio.setIsBiometricModalOpen(true);
        showAlert(
          'warning',
          'Waktu Validasi Habis',
          'Belum terdeteksi data validasi biometrik pada server BPJS dalam 60 detik.\n\nSilakan coba kembali atau pilih opsi berikutnya yang telah terbuka.',
        );
      },
      (error) => {
        bio.setIsBiometricModalOpen(true);
        showAlert(
          'error',
          'Gagal Menjalankan Biometrik',
          error?.message || 'Terjadi kesalahan saat mengeksekusi aplikasi biometrik BPJS.',
        );
      },
    );
  };

  const refreshFingerprint = async () => {
    const booking = selectedRef.current;
    if (!booking) return;
    setBusy(true, 'MEMERIKSA ULANG SIDIK JARI BPJS...');
    const status = await bio.checkInitialFingerprint(cardOf(booking), booking.tgl_lahir);
    if (status?.isValid) showAlert('success', 'Validasi Biometrik Berhasil', status.message);
    else if (status) showAlert('warning', 'Belum Tervalidasi', status.message);
    setBusy(false);
  };

  const sendDispensation = async () => {
    const booking = selectedRef.current;
    if (!booking) return;
    const token = selection.current;
    setBusy(true, 'MENGIRIM PENGAJUAN & APPROVAL DISPENSASI FINGERPRINT KE BPJS...');
    const keterangan = isAdmisi
      ? 'Pengajuan & Approval SEP Finger oleh Petugas Loket Admisi'
      : 'Pengajuan & Approval SEP Finger oleh Petugas KPS (Dispensasi Terverifikasi)';
    try {
      await KioskApi.pengajuanApprovalFingerprint(cardOf(booking), todayLocalDate(), booking.norm, keterangan);
    } catch (error) {
      if (token !== selection.current) return;
      setBusy(false);
      SoundFeedback.playError();
      showAlert(
        'error',
        'Gagal Pengajuan & Approval Fingerprint',
        `BPJS menolak pengajuan dispensasi:\n\n${reasonText(error) || 'Terjadi kesalahan pada server BPJS VClaim.'}\n\nSilakan menuju ke Loket Admisi / BPJS Center untuk bantuan petugas.`,
      );
      return;
    }
    if (token !== selection.current) return;
    SoundFeedback.playSuccess();
    bio.setFingerprintStatus({ isValid: true, message: 'Dispensasi Pengajuan & Approval Fingerprint Disetujui BPJS' });
    bio.setIsBiometricModalOpen(false);
    setPinOpen(false);
    setBusy(true, 'PENGAJUAN & APPROVAL BPJS BERHASIL! MEMPROSES CHECK-IN & TERBITKAN SEP...');
    checkinGuard.current = true;
    dispensationTimer.current = setTimeout(() => {
      if (token !== selection.current) return;
      checkinGuard.current = false;
      confirmCheckin(true);
    }, DISPENSATION_CONFIRM_DELAY_MS);
  };

  const requestDispensation = () => {
    if (!selectedRef.current) return;
    if (bio.fingerprintStatus?.isValid) {
      showAlert(
        'info',
        'Biometrik Sudah Valid',
        'Status biometrik pasien sudah valid dan terverifikasi BPJS. Anda tidak memerlukan pengajuan dispensasi.',
      );
      return;
    }
    if (isAdmisi) {
      sendDispensation();
      return;
    }
    bio.setIsBiometricModalOpen(false);
    setPinOpen(true);
  };

  const closeAlert = useCallback(() => {
    setAlert((current) => ({ ...current, isOpen: false }));
    if (!selectedRef.current) setInput('');
  }, []);

  if (ticket) return <TicketView ticket={ticket} onDone={onBackToHome} />;

  const overlayOpen = bio.isWaitingBiometric || bio.isBiometricModalOpen || pinOpen || alert.isOpen;
  return (
    <div className="flex h-full min-h-0 animate-fade-in flex-col px-6 py-4 tall:px-8 tall:py-6">
      <div className="mb-3 flex shrink-0 items-center gap-4 tall:mb-5">
        <img src="/logo-mobilejkn.png" alt="Logo Mobile JKN" className="h-12 w-12 object-contain tall:h-16 tall:w-16" />
        <div className="min-w-0 flex-1">
          <h2 className="text-2xl font-black tracking-tight text-slate-900 tall:text-3xl">CHECK-IN MOBILE JKN</h2>
          <p className="text-base text-slate-600">Scan QR Code atau masukkan No. Kartu BPJS untuk verifikasi antrean</p>
        </div>
        {/* Runs whatever dialog is open, so that nothing of a patient who walked away stays on
            screen; paused only while the patient's own request or the biometric wait (bounded
            by itself) runs. */}
        <IdleCountdown onTimeout={onBackToHome} isActive={!busy && !bio.isWaitingBiometric} />
      </div>

      <div className="grid min-h-0 flex-1 grid-cols-1 gap-5 md:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
        {selected ? (
          <MobileJknBookingCard
            booking={selected}
            fingerprintStatus={bio.fingerprintStatus}
            rujukanDetail={rujukanDetail}
            isLoading={busy}
            isAdmisi={isAdmisi}
            onOpenBiometricModal={() => bio.setIsBiometricModalOpen(true)}
            onRefreshFingerprint={refreshFingerprint}
            onConfirmCheckin={() => confirmCheckin()}
          />
        ) : (
          <Guide />
        )}
        <section className="flex min-h-0 flex-col gap-2">
          <div className="flex items-center justify-between gap-2">
            <span className="text-sm font-bold text-slate-600">No. Kartu BPJS / RM / SKDP / Barcode:</span>
            <span className="flex items-center gap-2">
              {isAdmisi && input.trim() && (
                <button
                  type="button"
                  title="Salin No. Kartu / Teks Input ke Clipboard"
                  onClick={() => copyInput(input.trim())}
                  className="flex items-center gap-1 min-h-12 rounded-lg bg-sky-50 px-3 py-1 text-sm font-bold text-sky-700"
                >
                  <Copy className="h-3 w-3" aria-hidden="true" />
                  {inputCopied ? 'Tersalin!' : 'Copy'}
                </button>
              )}
              <span className="flex items-center gap-1 rounded-full bg-emerald-50 px-2.5 py-1 text-sm font-bold text-emerald-700">
                <ScanLine className="h-3.5 w-3.5" aria-hidden="true" />
                Scanner Aktif
              </span>
            </span>
          </div>
          <EntryDisplay testId="jkn-input" value={input} placeholder="_ _ _ _ _ _ _ _ _ _ _ _ _" />
          <TouchNumpad
            value={input}
            onChange={setInput}
            onSubmit={search}
            maxLength={25}
            submitLabel="CARI DATA BOOKING"
            submitDisabled={!input.trim()}
            isAdmisi={isAdmisi}
            disabled={busy || overlayOpen}
          />
        </section>
      </div>

      <BiometricMethodModal
        isOpen={bio.isBiometricModalOpen}
        booking={selected}
        hasTriedFrista={bio.hasTriedFrista}
        isAdmisi={isAdmisi}
        methods={methods}
        onClose={() => bio.setIsBiometricModalOpen(false)}
        onSelectMethod={selectBiometricMethod}
        onRequestApproval={requestDispensation}
        onMarkFristaTried={() => bio.setHasTriedFrista(true)}
        onShowWarning={(title, message) => showAlert('warning', title, message)}
      />
      <BiometricWaitOverlay
        isOpen={bio.isWaitingBiometric}
        biometricType={bio.biometricType}
        biometricCountdown={bio.biometricCountdown}
        biometricSuccessDetected={bio.biometricSuccessDetected}
        onCancel={() => {
          bio.stopBiometricPolling();
          bio.setIsBiometricModalOpen(true);
        }}
        onSwitchToFingerprint={methods === 'both' ? () => selectBiometricMethod('fingerprint') : undefined}
      />
      <OfficerPinModal
        isOpen={pinOpen}
        patientName={selected?.nama}
        expectedOfficerPin={config?.security?.officer_pin}
        expectedAdminPin={config?.security?.admin_pin}
        onClose={() => {
          setPinOpen(false);
          bio.setIsBiometricModalOpen(true);
        }}
        onSuccess={() => {
          setPinOpen(false);
          sendDispensation();
        }}
        onRedirectToAdmisi={() => {
          setPinOpen(false);
          onBackToHome();
        }}
      />
      <LoadingOverlay isOpen={busy} message={busyMessage} />
      <AlertModal isOpen={alert.isOpen} type={alert.type} title={alert.title} message={alert.message} onClose={closeAlert} />
    </div>
  );
}

function Guide() {
  return (
    <GuideCard
      title="Petunjuk Check-in Mobile JKN"
      steps={[
        <>
          Arahkan <strong>QR Code</strong> Mobile JKN atau <strong>Barcode Surat Kontrol</strong> ke scanner di bawah, atau
        </>,
        <>
          Ketik <strong>No. Surat Kontrol / No. Kartu BPJS / No. RM</strong> pada keypad di samping.
        </>,
        <>
          Tekan tombol <strong>CARI DATA BOOKING</strong>.
        </>,
        <>
          Konfirmasi data dan sistem akan otomatis menerbitkan <strong>SEP BPJS</strong> serta struk antrean poli.
        </>,
      ]}
      note="Pastikan Anda telah melakukan rekam sidik jari (biometrik) BPJS jika diminta saat check-in."
    />
  );
}
