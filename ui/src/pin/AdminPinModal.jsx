import { useEffect, useState } from 'react';
import { Lock } from 'lucide-react';

import Backdrop from '../shared/Backdrop.jsx';
import CloseButton from '../shared/CloseButton.jsx';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import TouchNumpad from '../shared/TouchNumpad.jsx';
import PinDots from './PinDots.jsx';
import { lockoutText, pinLockSecondsLeft, recordRightPin, recordWrongPin, usePinLockout } from './pinLockout.js';
import { acceptedAdminPins } from './pins.js';

// The technician's PIN before the settings screen, checked against the configuration the frame
// loaded. Wrong entries share the page's one lockout of staff PINs (pinLockout.js).
export default function AdminPinModal({ isOpen, config, onClose, onSuccess }) {
  const [entry, setEntry] = useState('');
  const [wrong, setWrong] = useState(false);
  const lockLeft = usePinLockout();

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
    onClose();
  };
  const verify = (text) => {
    if (pinLockSecondsLeft() > 0) return;
    if (acceptedAdminPins(config).includes(text)) {
      SoundFeedback.playSuccess();
      setEntry('');
      setWrong(false);
      recordRightPin();
      onSuccess();
    } else {
      SoundFeedback.playError();
      setWrong(true);
      setEntry('');
      recordWrongPin();
    }
  };

  return (
    <Backdrop label="MASUKKAN PIN ADMIN">
      <div className="relative w-full max-w-sm animate-fade-in rounded-3xl bg-white p-6 shadow-2xl">
        <CloseButton onClick={close} />
        <div className="flex flex-col items-center text-center">
          <div className="mb-3 flex h-14 w-14 items-center justify-center rounded-full bg-slate-900 text-white">
            <Lock className="h-7 w-7" aria-hidden="true" />
          </div>
          <h2 className="text-xl font-black tracking-tight text-slate-900">MASUKKAN PIN ADMIN</h2>
          <p className="text-sm text-slate-600">Khusus Teknisi / Petugas IT RS</p>
        </div>
        <PinDots entry={entry} />
        {locked ? (
          <p data-testid="pin-lockout" className="mb-3 text-center text-sm font-bold text-red-700">
            {lockoutText(lockLeft)}
          </p>
        ) : (
          wrong && <p className="mb-3 text-center text-sm font-bold text-red-700">PIN salah! Silakan coba lagi.</p>
        )}
        <TouchNumpad
          value={entry}
          onChange={(next) => {
            if (locked) return;
            setEntry(next);
            setWrong(false);
          }}
          onSubmit={verify}
          maxLength={4}
          submitLabel="VERIFIKASI PIN"
          submitDisabled={locked}
          showPasteButton={false}
          disabled={locked}
        />
      </div>
    </Backdrop>
  );
}
