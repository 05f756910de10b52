// Four boxes: a filled dot for each character entered, an open one for the rest.
export default function PinDots({ entry, length = 4 }) {
  return (
    <div data-testid="pin-dots" className="my-4 flex justify-center gap-3">
      {Array.from({ length }, (_, index) => (
        <span
          key={index}
          className={`flex h-14 w-14 items-center justify-center rounded-2xl border-2 text-2xl ${
            index < entry.length ? 'border-emerald-500 bg-emerald-50 text-emerald-700' : 'border-slate-200 bg-slate-50 text-slate-600'
          }`}
        >
          {index < entry.length ? '●' : '○'}
        </span>
      ))}
    </div>
  );
}
