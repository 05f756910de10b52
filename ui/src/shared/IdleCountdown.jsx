import { useEffect, useRef, useState } from 'react';
import { Timer } from 'lucide-react';

const IDLE_SECONDS = 60;
const WARNING_SECONDS = 15;

// Counts 60 s down while active and calls onTimeout once at the end; any pointer press or key
// press anywhere in the window starts the count again. A service screen shows one to return
// home when the patient walks away.
export default function IdleCountdown({ onTimeout, isActive = true }) {
  const [remaining, setRemaining] = useState(IDLE_SECONDS);
  const remainingRef = useRef(IDLE_SECONDS);
  const onTimeoutRef = useRef(onTimeout);
  onTimeoutRef.current = onTimeout;

  useEffect(() => {
    if (!isActive) return undefined;
    const show = (seconds) => {
      remainingRef.current = seconds;
      setRemaining(seconds);
    };
    show(IDLE_SECONDS);

    const restart = () => show(IDLE_SECONDS);
    window.addEventListener('pointerdown', restart, true);
    window.addEventListener('keydown', restart, true);

    const interval = setInterval(() => {
      if (remainingRef.current <= 1) {
        clearInterval(interval);
        window.removeEventListener('pointerdown', restart, true);
        window.removeEventListener('keydown', restart, true);
        show(0);
        onTimeoutRef.current?.();
        return;
      }
      show(remainingRef.current - 1);
    }, 1000);

    return () => {
      clearInterval(interval);
      window.removeEventListener('pointerdown', restart, true);
      window.removeEventListener('keydown', restart, true);
    };
  }, [isActive]);

  if (!isActive) return null;

  const urgent = remaining <= WARNING_SECONDS;
  return (
    <div
      data-testid="idle-countdown"
      className={`inline-flex items-center gap-2 rounded-full border px-3 py-1.5 text-sm font-semibold ${
        urgent
          ? 'animate-pulse border-red-200 bg-red-50 text-red-700'
          : 'border-slate-200 bg-white text-slate-600'
      }`}
    >
      <Timer className="h-4 w-4" aria-hidden="true" />
      <span>Sisa Waktu:</span>
      <span className="font-mono tabular-nums">{remaining}s</span>
    </div>
  );
}
