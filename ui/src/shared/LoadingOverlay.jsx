import { Loader2 } from 'lucide-react';

import Backdrop from './Backdrop.jsx';

// The busy overlay: covers the page while a backend call runs; the user cannot dismiss it.
export default function LoadingOverlay({ isOpen, message }) {
  if (!isOpen) return null;
  return (
    <Backdrop label={message}>
      <div className="flex w-full max-w-md animate-fade-in flex-col items-center rounded-3xl bg-white px-8 py-10 text-center shadow-2xl">
        <Loader2 className="mb-5 h-12 w-12 animate-spin text-emerald-700" aria-hidden="true" />
        <p className="text-lg font-extrabold text-slate-900">{message}</p>
        <p className="mt-2 text-sm text-slate-600">
          Mohon tunggu sebentar, sedang menghubungkan ke server...
        </p>
      </div>
    </Backdrop>
  );
}
