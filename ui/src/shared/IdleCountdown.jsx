import { useEffect, useRef, useState } from 'react';
import { Timer } from 'lucide-react';

const IDLE_SECONDS = 60;
const WARNING_SECONDS = 15;

// Counts `seconds` (60 on the patient screens) down while active and calls onTimeout once at the
// end; any pointer press or key press anywhere in the window starts the count again. A screen
// shows one to return home when its user walks away. With `visibleFrom` it is drawn only over
// the last seconds of the count; `children`, a function, may place the drawn count in a frame. From `urgentFrom` seconds on it turns red and pulses; the pulse
// changes only the ring and the shade of the background, so the time stays readable throughout.
export default function IdleCountdown({
  onTimeout,
  isActive = true,
  seconds = IDLE_SECONDS,
  visibleFrom = Infinity,
  urgentFrom = WARNING_SECONDS,
  children,
}) {
  const [remaining, setRemaining] = useState(seconds);
  const remainingRef = useRef(seconds);
  const onTimeoutRef = useRef(onTimeout);
  onTimeoutRef.current = onTimeout;

  useEffect(() => {
    if (!isActive) return undefined;
    const show = (left) => {
      remainingRef.current = left;
      setRemaining(left);
    };
    show(seconds);

    const restart = () => show(seconds);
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
  }, [isActive, seconds]);

  if (!isActive || remaining > visibleFrom) return null;

  const urgent = remaining <= urgentFrom;
  const count = (
    <div
      data-testid="idle-countdown"
      data-urgent={urgent || undefined}
      className={`inline-flex shrink-0 items-center gap-2 rounded-full border px-3 py-1.5 text-sm font-semibold ${
        urgent ? 'animate-idle-pulse border-red-300 bg-red-50 text-red-800' : 'border-slate-200 bg-white text-slate-600'
      }`}
    >
      <Timer className="h-4 w-4" aria-hidden="true" />
      <span>Sisa Waktu:</span>
      <span className="font-mono tabular-nums">{remaining}s</span>
    </div>
  );
  return children ? children(count) : count;
}
