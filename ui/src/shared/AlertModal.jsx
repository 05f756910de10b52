import { AlertCircle, CheckCircle2, Info, XCircle } from 'lucide-react';

import Backdrop from './Backdrop.jsx';
import { SoundFeedback } from './SoundFeedback.js';

const LOOKS = {
  success: { Icon: CheckCircle2, icon: 'text-emerald-700 bg-emerald-50', button: 'bg-emerald-700 hover:bg-emerald-800' },
  error: { Icon: XCircle, icon: 'text-red-700 bg-red-50', button: 'bg-red-600 hover:bg-red-700' },
  warning: { Icon: AlertCircle, icon: 'text-amber-700 bg-amber-50', button: 'bg-amber-700 hover:bg-amber-800' },
  info: { Icon: Info, icon: 'text-sky-700 bg-sky-50', button: 'bg-emerald-700 hover:bg-emerald-800' },
};

// The typed message dialog shared by all screens.
export default function AlertModal({ isOpen, type = 'info', title, message, onClose }) {
  if (!isOpen) return null;
  const look = LOOKS[type] ?? LOOKS.info;
  const { Icon } = look;
  return (
    <Backdrop label={title}>
      <div className="w-full max-w-md animate-fade-in rounded-3xl bg-white p-8 text-center shadow-2xl">
        <div className={`mx-auto mb-5 flex h-16 w-16 items-center justify-center rounded-full ${look.icon}`}>
          <Icon className="h-9 w-9" aria-hidden="true" data-alert-type={type} />
        </div>
        <h2 className="mb-3 text-xl font-extrabold uppercase tracking-tight text-slate-900">{title}</h2>
        <p className="mb-7 whitespace-pre-line text-[15px] leading-relaxed text-slate-600">{message}</p>
        <button
          type="button"
          className={`w-full rounded-2xl py-4 text-base font-bold text-white shadow-sm transition ${look.button}`}
          onClick={() => {
            SoundFeedback.playClick();
            onClose?.();
          }}
        >
          MENGERTI
        </button>
      </div>
    </Backdrop>
  );
}
