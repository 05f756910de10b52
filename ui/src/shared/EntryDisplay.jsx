// What the keypad has entered, in large monospace characters, or a placeholder while empty.
export default function EntryDisplay({ testId, value, placeholder }) {
  return (
    <div
      data-testid={testId}
      className="min-h-[4rem] break-all rounded-2xl border-2 border-slate-200 bg-white px-4 py-3 text-center font-mono text-3xl font-bold tracking-widest text-slate-900"
    >
      {value || <span className="text-slate-600">{placeholder}</span>}
    </div>
  );
}
