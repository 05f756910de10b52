import { X } from 'lucide-react';

// The round close button in a dialog's top right corner.
export default function CloseButton({ onClick }) {
  return (
    <button
      type="button"
      aria-label="Tutup"
      onClick={onClick}
      className="absolute right-3 top-3 flex h-12 w-12 items-center justify-center rounded-full text-slate-600 hover:bg-slate-100"
    >
      <X className="h-5 w-5" aria-hidden="true" />
    </button>
  );
}
