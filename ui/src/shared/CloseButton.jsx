import { X } from 'lucide-react';

// The round close button in a dialog's top right corner.
export default function CloseButton({ onClick }) {
  return (
    <button
      type="button"
      aria-label="Tutup"
      onClick={onClick}
      className="absolute right-4 top-4 rounded-full p-2 text-slate-400 hover:bg-slate-100"
    >
      <X className="h-5 w-5" aria-hidden="true" />
    </button>
  );
}
