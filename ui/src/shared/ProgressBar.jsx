// A bar filled to `percentage` (0–100).
export default function ProgressBar({ percentage, className = 'h-3 bg-slate-200', fill = 'bg-emerald-500' }) {
  return (
    <div className={`overflow-hidden rounded-full ${className}`}>
      <div
        role="progressbar"
        aria-valuenow={percentage}
        aria-valuemin={0}
        aria-valuemax={100}
        className={`h-full transition-all ${fill}`}
        style={{ width: `${percentage}%` }}
      />
    </div>
  );
}
