import { AlertTriangle } from 'lucide-react';

// A check-in screen's guide while nothing is found yet: numbered steps and a closing note.
export default function GuideCard({ title, steps, note }) {
  return (
    <section className="flex flex-col rounded-3xl border border-slate-200 bg-white p-6 shadow-sm">
      <h3 className="mb-4 text-xl font-black text-slate-900">{title}</h3>
      <ol className="flex flex-col gap-3 text-slate-700">
        {steps.map((step, index) => (
          <li key={index} className="flex gap-3">
            <span className="flex h-7 w-7 shrink-0 items-center justify-center rounded-full bg-emerald-700 text-sm font-bold text-white">
              {index + 1}
            </span>
            <span>{step}</span>
          </li>
        ))}
      </ol>
      <p className="mt-5 flex items-start gap-2 rounded-2xl bg-amber-50 px-4 py-3 text-sm text-amber-800">
        <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
        {note}
      </p>
    </section>
  );
}
