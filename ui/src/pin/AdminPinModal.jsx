import { useState } from 'react';
import { Lock, X } from 'lucide-react';

import Backdrop from '../shared/Backdrop.jsx';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import TouchNumpad from '../shared/TouchNumpad.jsx';
import PinDots from './PinDots.jsx';
import { acceptedAdminPins } from './pins.js';

// The technician's PIN before the settings screen, checked against the configuration the frame
// loaded. No limit on attempts.
export default function AdminPinModal({ isOpen, config, onClose, onSuccess }) {
  const [entry, setEntry] = useState('');
  const [wrong, setWrong] = useState(false);
  if (!isOpen) return null;

  const close = () => {
    setEntry('');
    setWrong(false);
    onClose();
  };
  const verify = (text) => {
    if (acceptedAdminPins(config).includes(text)) {
      SoundFeedback.playSuccess();
      setEntry('');
      setWrong(false);
      onSuccess();
    } else {
      SoundFeedback.playError();
      setWrong(true);
      setEntry('');
    }
  };

  return (
    <Backdrop label="MASUKKAN PIN ADMIN">
      <div className="relative w-full max-w-sm animate-fade-in rounded-3xl bg-white p-6 shadow-2xl">
        <button
          type="button"
          aria-label="Tutup"
          onClick={close}
          className="absolute right-4 top-4 rounded-full p-2 text-slate-400 hover:bg-slate-100"
        >
          <X className="h-5 w-5" aria-hidden="true" />
        </button>
        <div className="flex flex-col items-center text-center">
          <div className="mb-3 flex h-14 w-14 items-center justify-center rounded-full bg-slate-900 text-white">
            <Lock className="h-7 w-7" aria-hidden="true" />
          </div>
          <h2 className="text-xl font-black tracking-tight text-slate-900">MASUKKAN PIN ADMIN</h2>
          <p className="text-sm text-slate-500">Khusus Teknisi / Petugas IT RS</p>
        </div>
        <PinDots entry={entry} />
        {wrong && <p className="mb-3 text-center text-sm font-bold text-red-600">PIN salah! Silakan coba lagi.</p>}
        <TouchNumpad
          value={entry}
          onChange={(next) => {
            setEntry(next);
            setWrong(false);
          }}
          onSubmit={verify}
          maxLength={4}
          submitLabel="VERIFIKASI PIN"
          submitDisabled={entry.length === 0}
          showPasteButton={false}
        />
      </div>
    </Backdrop>
  );
}
