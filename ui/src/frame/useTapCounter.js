import { useEffect, useRef, useState } from 'react';

// Counts presses toward `needed`. Every press that does not reach it starts its own reset timer
// of `windowMs` and no timer is cancelled, so the gesture completes only when all presses fall
// before the reset started by the first of them.
export function useTapCounter(needed, windowMs, onComplete) {
  const [count, setCount] = useState(0);
  const countRef = useRef(0);
  const timers = useRef(new Set());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const press = () => {
    const next = countRef.current + 1;
    if (next >= needed) {
      countRef.current = 0;
      setCount(0);
      onComplete();
      return;
    }
    countRef.current = next;
    setCount(next);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      countRef.current = 0;
      setCount(0);
    }, windowMs);
    timers.current.add(timer);
  };

  return [count, press];
}
