import HomeTile from './HomeTile.jsx';
import { gridClassFor, visibleTiles } from './homeTiles.js';

// The kiosk's resting page: a greeting and the service tiles enabled for this kiosk.
export default function HomeScreen({ config, onNavigate }) {
  const tiles = visibleTiles(config);
  return (
    <div className="flex h-full min-h-0 animate-fade-in flex-col px-8 py-6">
      <div className="mb-6 flex shrink-0 flex-col items-center text-center">
        <span className="mb-3 flex items-center gap-2 rounded-full border border-emerald-200 bg-emerald-50 px-4 py-1.5 text-sm font-bold text-emerald-700">
          <span className="h-2 w-2 animate-pulse rounded-full bg-emerald-500" />
          Sentuh Layar Pada Salah Satu Menu Di Bawah Ini
        </span>
        <h2 className="text-3xl font-black uppercase tracking-tight text-slate-900">
          Selamat Datang Di Kerovana Pasien Sulvaki
        </h2>
        <p className="mt-2 text-base text-slate-600">
          Silakan pilih jalur pendaftaran atau check-in sesuai dengan jenis kunjungan Anda hari ini
        </p>
      </div>
      <div data-testid="home-tiles" className={`grid min-h-0 flex-1 gap-5 ${gridClassFor(tiles.length)}`}>
        {tiles.map((tile) => (
          <HomeTile key={tile.id} tile={tile} onNavigate={onNavigate} />
        ))}
      </div>
    </div>
  );
}
