import { AlertTriangle } from 'lucide-react';

// A check-in screen's guide while nothing is found yet: numbered steps and a closing note.
export default function GuideCard({ title, steps, note }) {
  return (
    <section className="flex min-h-0 flex-col overflow-hidden rounded-3xl border border-slate-200 bg-white p-5 shadow-sm tall:p-6">
      <h3 className="mb-3 text-xl font-black text-slate-900 tall:mb-4">{title}</h3>
      <ol className="flex flex-col gap-2 text-slate-700 tall:gap-3">
        {steps.map((step, index) => (
          <li key={index} className="flex gap-3">
            <span className="flex h-7 w-7 shrink-0 items-center justify-center rounded-full bg-emerald-700 text-sm font-bold text-white">
              {index + 1}
            </span>
            <span>{step}</span>
          </li>
        ))}
      </ol>
      <p className="mt-3 flex items-start gap-2 rounded-2xl bg-amber-50 px-4 py-3 text-sm text-amber-800 tall:mt-5">
        <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
        {note}
      </p>
    </section>
  );
}
