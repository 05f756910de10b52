// What the keypad has entered, in large monospace characters, or a placeholder while empty.
export default function EntryDisplay({ testId, value, placeholder }) {
  return (
    <div
      data-testid={testId}
      className="min-h-14 shrink-0 break-all rounded-2xl border-2 border-slate-200 bg-white px-4 py-2 text-center font-mono text-2xl font-bold tracking-widest text-slate-900 tall:min-h-[4.5rem] tall:text-3xl"
    >
      {value || <span className="text-slate-600">{placeholder}</span>}
    </div>
  );
}
