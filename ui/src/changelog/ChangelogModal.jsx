import { useEffect, useState } from 'react';
import { ArrowRight, History, Sparkles } from 'lucide-react';

import { appVersion } from '../app/version.js';
import Backdrop from '../shared/Backdrop.jsx';
import DialogCloseButton from '../shared/DialogCloseButton.jsx';
import {
  CHANGELOG,
  findChangelogEntry,
  formatChangelogDate,
  initialEntry,
} from './changelog.js';
import { markVersionSeen } from './lastSeen.js';

const runningVersion = findChangelogEntry(appVersion)?.version ?? appVersion;

function EntryBody({ entry }) {
  if (!entry) {
    return <p className="py-8 text-center text-slate-600">Belum ada catatan rilis untuk versi ini.</p>;
  }
  const sections = entry.sections ?? [];
  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center gap-3">
        <h3 className="text-lg font-black text-slate-900">Versi {entry.version}</h3>
        {entry.version === runningVersion && (
          <span className="rounded-full bg-emerald-100 px-2.5 py-0.5 text-sm font-bold text-emerald-700">
            Versi Terpasang Saat Ini
          </span>
        )}
        {entry.date && <span className="text-sm text-slate-600">{formatChangelogDate(entry.date)}</span>}
      </div>
      {sections.length === 0 ? (
        <p className="whitespace-pre-line text-sm text-slate-700">{entry.rawNotes}</p>
      ) : (
        sections.map((section, index) => (
          <section key={index} className="rounded-2xl border border-slate-200 bg-slate-50 p-4">
            <h4 className="mb-2 text-sm font-extrabold text-slate-800">{section.title}</h4>
            <ul className="list-disc space-y-1 pl-5 text-sm text-slate-700">
              {(section.items ?? []).map((item, i) => (
                <li key={i}>{item}</li>
              ))}
            </ul>
          </section>
        ))
      )}
    </div>
  );
}

// The release notes: "whats-new" once after an update, "history" on request. Closing from the
// "whats-new" view acknowledges the running version on this machine.
export default function ChangelogModal({ isOpen, onClose, mode = 'history', entries = CHANGELOG }) {
  const [view, setView] = useState(mode);
  const [selected, setSelected] = useState(() => initialEntry(mode, entries));

  useEffect(() => {
    if (!isOpen) return;
    setView(mode);
    setSelected(initialEntry(mode, entries));
  }, [isOpen, mode, entries]);

  if (!isOpen) return null;
  const whatsNew = view === 'whats-new';
  const close = () => {
    if (whatsNew) markVersionSeen();
    onClose?.();
  };

  return (
    <Backdrop layer="z-[80]" label={whatsNew ? 'Pembaruan Berhasil Dipasang! 🎉' : 'Catatan Rilis & Log Pembaruan'}>
      <div className="flex max-h-full w-full max-w-3xl animate-fade-in flex-col rounded-3xl bg-white shadow-2xl">
        <div className="flex items-start gap-4 border-b border-slate-200 p-6">
          <div className="flex h-12 w-12 shrink-0 items-center justify-center rounded-2xl bg-emerald-50 text-emerald-700">
            {whatsNew ? <Sparkles className="h-6 w-6" aria-hidden="true" /> : <History className="h-6 w-6" aria-hidden="true" />}
          </div>
          <div className="min-w-0 flex-1">
            <h2 className="text-xl font-black text-slate-900">
              {whatsNew ? 'Pembaruan Berhasil Dipasang! 🎉' : 'Catatan Rilis & Log Pembaruan'}
            </h2>
            <p className="text-sm text-slate-600">
              {whatsNew
                ? `Kiosk Kerovana Sulvaki SEP kini aktif di versi v${appVersion}.`
                : 'Riwayat perubahan fitur, perbaikan bug, dan keamanan sistem kiosk.'}
            </p>
          </div>
          <DialogCloseButton label="Tutup dialog" onClick={close} className="" />
        </div>
        {!whatsNew && entries.length > 0 && (
          <div className="flex flex-wrap items-center gap-2 border-b border-slate-100 px-6 py-3">
            <span className="text-sm font-bold text-slate-600">Versi:</span>
            {entries.map((entry) => (
              <button
                key={entry.version}
                type="button"
                aria-pressed={entry === selected}
                onClick={() => setSelected(entry)}
                className={`rounded-full px-3 py-1 text-sm font-bold ${
                  entry === selected ? 'bg-emerald-700 text-white' : 'bg-slate-100 text-slate-600 hover:bg-slate-200'
                }`}
              >
                v{entry.version}
                {entry.version === runningVersion && <span className="ml-1 opacity-80">Aktif</span>}
              </button>
            ))}
          </div>
        )}
        <div className="min-h-0 flex-1 overflow-y-auto p-6">
          <EntryBody entry={selected} />
        </div>
        <div className="flex items-center justify-between gap-4 border-t border-slate-200 p-6">
          {whatsNew ? (
            <button
              type="button"
              onClick={() => {
                setView('history');
                setSelected(initialEntry('history', entries));
              }}
              className="text-sm font-bold text-emerald-700 underline"
            >
              Lihat riwayat rilis sebelumnya
            </button>
          ) : (
            <span className="font-mono text-sm text-slate-600">Kerovana Sulvaki SEP • v{appVersion}</span>
          )}
          <button
            type="button"
            onClick={close}
            className="flex min-h-12 items-center gap-2 rounded-2xl bg-emerald-700 px-6 py-3 text-sm font-bold text-white hover:bg-emerald-800"
          >
            {whatsNew ? 'MENGERTI & LANJUTKAN' : 'TUTUP'}
            {whatsNew && <ArrowRight className="h-4 w-4" aria-hidden="true" />}
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
