import { X } from 'lucide-react';

// The round close icon in a dialog's corner.
export default function DialogCloseButton({ onClick, label = 'Tutup', className = 'absolute right-3 top-3' }) {
  return (
    <button type="button" title={label} aria-label={label} onClick={onClick} className={`${className} flex h-12 w-12 items-center justify-center rounded-full text-slate-600 hover:bg-slate-100`}>
      <X className="h-5 w-5" aria-hidden="true" />
    </button>
  );
}
