import { useState } from 'react';
import { ArrowRight } from 'lucide-react';

import { SoundFeedback } from '../shared/SoundFeedback.js';

// One large service tile; the whole tile is the touch target.
export default function HomeTile({ tile, onNavigate }) {
  const [imageFailed, setImageFailed] = useState(false);
  const { theme } = tile;
  return (
    <button
      type="button"
      data-tile={tile.id}
      onClick={() => {
        SoundFeedback.playClick();
        onNavigate?.(tile.id);
      }}
      className="group relative flex h-full min-h-0 flex-col overflow-hidden rounded-3xl border border-slate-200 bg-white p-5 text-left shadow-sm transition duration-200 hover:-translate-y-1 hover:shadow-xl"
    >
      <span className={`absolute inset-x-0 top-0 h-1.5 opacity-0 transition group-hover:opacity-100 ${theme.accent}`} />
      <div className={`mb-4 flex h-24 w-24 shrink-0 items-center justify-center rounded-2xl p-3 ${theme.iconBox}`}>
        {!imageFailed && (
          <img
            src={tile.icon.src}
            alt={tile.icon.alt}
            className="h-full w-full object-contain"
            onError={() => setImageFailed(true)}
          />
        )}
      </div>
      <span className={`mb-3 self-start rounded-full border px-3 py-1 text-sm font-bold ${theme.tag}`}>
        {tile.tag}
      </span>
      <h3 className="text-xl font-black tracking-tight text-slate-900">{tile.title}</h3>
      <p className="mb-2 text-sm font-semibold text-slate-600">{tile.subtitle}</p>
      <p className="line-clamp-3 text-sm leading-relaxed text-slate-600">{tile.description}</p>
      <span
        className={`mt-auto flex items-center justify-between rounded-2xl px-4 py-3 text-sm font-bold text-white ${theme.button}`}
      >
        Sentuh Untuk Memulai
        <ArrowRight className="h-5 w-5 transition group-hover:translate-x-1" aria-hidden="true" />
      </span>
    </button>
  );
}
