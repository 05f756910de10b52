import { useEffect, useState } from 'react';
import { Activity } from 'lucide-react';

export const BUILT_IN_LOGO = '/logo-hospital.png';

// The configured logo, falling back to the built-in one and then to an icon when images fail.
export default function HospitalLogo({ src, alt }) {
  const wanted = src || BUILT_IN_LOGO;
  const [current, setCurrent] = useState(wanted);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    setCurrent(wanted);
    setFailed(false);
  }, [wanted]);

  const onError = () => {
    if (current !== BUILT_IN_LOGO) setCurrent(BUILT_IN_LOGO);
    else setFailed(true);
  };

  return (
    <div className="flex h-14 w-14 shrink-0 items-center justify-center overflow-hidden rounded-2xl border border-slate-200 bg-white p-1.5 shadow-2xs">
      {failed ? (
        <Activity className="h-8 w-8 text-emerald-700" aria-label={alt} />
      ) : (
        <img src={current} alt={alt} className="h-full w-full object-contain" onError={onError} />
      )}
    </div>
  );
}
