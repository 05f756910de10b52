// The dimmed, blurred full-window layer under every dialog. `layer` orders the dialogs.
export default function Backdrop({ layer = 'z-50', children, label }) {
  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-label={label}
      className={`fixed inset-0 ${layer} flex items-center justify-center bg-slate-900/60 p-6 backdrop-blur-sm`}
    >
      {children}
    </div>
  );
}
