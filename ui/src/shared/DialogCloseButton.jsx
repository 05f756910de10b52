import { X } from 'lucide-react';

// The round close icon in a dialog's corner.
export default function DialogCloseButton({ onClick, label = 'Tutup', className = 'absolute right-4 top-4' }) {
  return (
    <button type="button" title={label} aria-label={label} onClick={onClick} className={`${className} rounded-full p-2 text-slate-400 hover:bg-slate-100`}>
      <X className="h-5 w-5" aria-hidden="true" />
    </button>
  );
}
