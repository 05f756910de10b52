import { useEffect, useState } from 'react';
import { ArrowRight, Lock } from 'lucide-react';

import Backdrop from '../shared/Backdrop.jsx';
import CloseButton from '../shared/CloseButton.jsx';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import TouchNumpad from '../shared/TouchNumpad.jsx';
import PinDots from './PinDots.jsx';
import { lockoutText, pinLockSecondsLeft, recordRightPin, recordWrongPin, usePinLockout } from './pinLockout.js';
import { BUILT_IN_PIN, expectedPin } from './pins.js';

// The duty officer's PIN: authorises a fingerprint dispensation or the biometric warm-up. The
// configured officer PIN and the configured admin PIN are both accepted, so wrong entries count
// toward the page's one lockout of staff PINs (pinLockout.js).
export default function OfficerPinModal({
  isOpen,
  patientName,
  expectedOfficerPin = BUILT_IN_PIN,
  expectedAdminPin = BUILT_IN_PIN,
  title,
  description,
  badgeText,
  onClose,
  onSuccess,
  onRedirectToAdmisi,
}) {
  const [entry, setEntry] = useState('');
  const [wrong, setWrong] = useState(false);
  const lockLeft = usePinLockout();
  // Each opening starts empty, whatever the last one left (a success or a close from outside).
  useEffect(() => {
    if (!isOpen) return;
    setEntry('');
    setWrong(false);
  }, [isOpen]);
  if (!isOpen) return null;
  const locked = lockLeft > 0;

  const close = () => {
    setEntry('');
    setWrong(false);
    onClose?.();
  };
  const verify = (text) => {
    if (pinLockSecondsLeft() > 0) return;
    if (text === expectedPin(expectedOfficerPin) || text === expectedPin(expectedAdminPin)) {
      SoundFeedback.playSuccess();
      setEntry('');
      setWrong(false);
      recordRightPin();
      onSuccess?.();
    } else {
      SoundFeedback.playError();
      setWrong(true);
      setEntry('');
      recordWrongPin();
    }
  };

  // Two columns where the width allows (who and why beside the keypad), so that the dialog fits
  // a 1366×768 panel, and a windowed kiosk, without scrolling.
  return (
    <Backdrop layer="z-[60]" label={title || 'Verifikasi Dispensasi BPJS'}>
      <div className="relative grid max-h-full w-full max-w-md animate-fade-in gap-x-8 overflow-y-auto rounded-3xl bg-white p-6 shadow-2xl md:max-w-3xl md:grid-cols-2">
        <CloseButton onClick={close} />
        <div className="flex flex-col justify-center">
          <div className="flex flex-col items-center text-center">
            <div className="mb-3 flex h-14 w-14 items-center justify-center rounded-full bg-amber-100 text-amber-700">
              <Lock className="h-7 w-7" aria-hidden="true" />
            </div>
            <span className="mb-2 rounded-full border border-amber-200 bg-amber-50 px-3 py-1 text-sm font-bold text-amber-700">
              {badgeText || 'Otorisasi Petugas Jaga KPS'}
            </span>
            <h2 className="text-xl font-black tracking-tight text-slate-900">
              {title || 'Verifikasi Dispensasi BPJS'}
            </h2>
            <p className="mt-1 text-sm leading-relaxed text-slate-600">
              {description || (
                <>
                  Pengajuan dispensasi sidik jari di kiosk sulvaki untuk pasien{' '}
                  <strong className="text-slate-800">{patientName || 'ini'}</strong> wajib diverifikasi
                  petugas jaga RS agar tidak menjadi temuan audit BPJS.
                </>
              )}
            </p>
          </div>
          <PinDots entry={entry} />
          {locked ? (
            <p data-testid="pin-lockout" className="mb-3 text-center text-sm font-bold text-red-700">
              {lockoutText(lockLeft)}
            </p>
          ) : (
            wrong && <p className="mb-3 text-center text-sm font-bold text-red-700">PIN Petugas Salah! Silakan coba lagi.</p>
          )}
          {onRedirectToAdmisi && (
            <button
              type="button"
              onClick={onRedirectToAdmisi}
              className="mx-auto flex min-h-12 items-center gap-1 px-3 text-sm font-semibold text-slate-600 hover:text-slate-800"
            >
              Atau arahkan pasien ke Loket Admisi
              <ArrowRight className="h-4 w-4" aria-hidden="true" />
            </button>
          )}
        </div>
        <div className="flex flex-col justify-center md:pt-10">
          <TouchNumpad
            value={entry}
            onChange={(next) => {
              if (locked) return;
              setEntry(next);
              setWrong(false);
            }}
            onSubmit={verify}
            maxLength={4}
            submitLabel="SETUJUI DISPENSASI"
            submitDisabled={locked}
            showPasteButton={false}
            disabled={locked}
          />
        </div>
      </div>
    </Backdrop>
  );
}
