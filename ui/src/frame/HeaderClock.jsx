import { useEffect, useState } from 'react';

import { clockDate, clockTime } from './clockText.js';

// The header's time and date, refreshed every second.
export default function HeaderClock() {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const interval = setInterval(() => setNow(new Date()), 1000);
    return () => clearInterval(interval);
  }, []);
  return (
    <div className="flex min-w-[190px] flex-col items-end rounded-2xl border border-slate-200 bg-slate-50 px-4 py-1 tall:py-2">
      <span data-testid="clock-time" className="font-mono text-2xl font-bold tabular-nums text-slate-900">
        {clockTime(now)}
      </span>
      <span data-testid="clock-date" className="text-sm font-medium text-slate-600">
        {clockDate(now)}
      </span>
    </div>
  );
}
