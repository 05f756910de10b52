import { Suspense, lazy, useState } from 'react';
import { Download, History, RefreshCw, ShieldAlert, Sparkles, ToggleLeft, ToggleRight } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { UPDATE_MANIFEST_URL } from '../app/buildSettings.js';
import { useBackendEvent } from '../bridge/useBackendEvent.js';
import ProgressBar from '../shared/ProgressBar.jsx';
import { reasonText } from '../shared/reasonText.js';
import { beginInstall, endInstall, useInstalling } from '../update/installState.js';
import { DEFAULT_NOTES, installerAddress, manifestAddress, progressFrom } from '../update/updateRules.js';
import { TextInput } from './fields.jsx';

const ChangelogModal = lazy(() => import('../changelog/ChangelogModal.jsx'));

const EXAMPLE_LOCAL_MANIFEST = 'http://server-rs.local:8080/updates/latest.json';

const SWITCHES = [
  { key: 'enabled', title: 'Status Auto-Update', description: 'Aktifkan pembaruan otomatis di perangkat ini' },
  { key: 'auto_check', title: 'Cek Otomatis Startup', description: 'Cek berkala startup & setiap 60 mnt' },
  { key: 'force_update', title: 'Pembaruan Wajib', description: 'Kunci kiosk jika terdeteksi versi baru', forced: true },
];

const switchOn = (updater, { key, forced }) => (forced ? updater[key] !== false : updater[key] === true);
const switchPressed = (updater, { key, forced }) => (forced ? updater[key] === false : !(updater[key] === true));

// The update section, a check of the configured server and an installation started by hand.
export default function UpdaterTab({ config, setConfig }) {
  const [checking, setChecking] = useState(false);
  const [statusLine, setStatusLine] = useState(null);
  const [offer, setOffer] = useState(null);
  const [ownInstall, setOwnInstall] = useState(false);
  const [progress, setProgress] = useState({ percentage: 0, status: '' });
  const [changelogOpen, setChangelogOpen] = useState(false);
  const installing = useInstalling();

  useBackendEvent('updater-progress', ({ payload }) => {
    if (payload) setProgress(progressFrom(payload));
  });

  const updater = config.updater;
  if (!updater) return null;
  const editUpdater = (changes) => setConfig({ ...config, updater: { ...updater, ...changes } });
  const manifest = manifestAddress(config);

  const check = async () => {
    setChecking(true);
    setOffer(null);
    setStatusLine(`Sedang menghubungi server pembaruan: ${manifest}...`);
    try {
      const reply = await KioskApi.testUpdaterEndpoint(manifest);
      if (reply?.success) {
        if (reply.is_update_available) {
          setOffer({
            version: reply.version,
            currentVersion: reply.current_version,
            notes: reply.notes,
            download_url: reply.download_url,
          });
          setStatusLine(`🚀 Pembaruan Tersedia di Server: v${reply.version} (Aplikasi saat ini: v${reply.current_version}).`);
        } else {
          setStatusLine(
            `✅ Terhubung Sukses: Versi di Server v${reply.version} (Aplikasi saat ini v${reply.current_version} sudah versi terbaru).`,
          );
        }
      }
    } catch (failure) {
      setStatusLine(`❌ Gagal: ${reasonText(failure)}`);
    } finally {
      setChecking(false);
    }
  };

  const install = async () => {
    if (!offer || !beginInstall()) return;
    setOwnInstall(true);
    setProgress({ percentage: 0, status: 'Mempersiapkan pengunduhan pembaruan...' });
    const url = offer.download_url || installerAddress(manifest, offer.version || '1.0.1');
    console.log('[ADMIN] Mengunduh pembaruan dari:', url);
    try {
      await KioskApi.downloadAndInstallDirectUpdate(url);
      // The backend starts the installer and ends the kiosk shortly after.
      setProgress((shown) => ({ ...shown, status: 'Pembaruan selesai diunduh. Sedang memasang & memuat ulang aplikasi...' }));
    } catch (failure) {
      setProgress((shown) => ({ ...shown, status: `❌ Gagal memasang update: ${reasonText(failure)}` }));
      setOwnInstall(false);
      endInstall();
    }
  };

  return (
    <div className="space-y-5">
      <div className="flex gap-3 rounded-2xl border border-sky-200 bg-sky-50 p-4 text-sm text-sky-900">
        <RefreshCw className="mt-0.5 h-5 w-5 shrink-0" aria-hidden="true" />
        <div>
          <p className="font-bold">PENGATURAN AUTO-UPDATE (LOCAL WEB SERVER)</p>
          <p>
            Fitur ini memungkinkan seluruh perangkat Kiosk Kerovana Sulvaki di RS terupdate secara otomatis dan terpusat melalui file{' '}
            <code className="font-mono">latest.json</code> yang di-host pada Web Server lokal (Apache / Nginx / XAMPP / IIS).
          </p>
        </div>
      </div>

      <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
        {SWITCHES.map((entry) => {
          const on = switchOn(updater, entry);
          const Toggle = on ? ToggleRight : ToggleLeft;
          return (
            <button
              key={entry.key}
              type="button"
              data-switch={entry.key}
              aria-pressed={on}
              onClick={() => editUpdater({ [entry.key]: switchPressed(updater, entry) })}
              className={`flex items-center gap-3 rounded-2xl border p-4 text-left ${on ? 'border-emerald-300 bg-emerald-50' : 'border-slate-200 bg-slate-50'}`}
            >
              <span className="min-w-0 flex-1">
                <span className="flex items-center gap-1.5 text-sm font-extrabold text-slate-900">
                  {entry.forced && <ShieldAlert className="h-4 w-4 text-amber-600" aria-hidden="true" />}
                  {entry.title}
                </span>
                <span className="block text-xs text-slate-500">{entry.description}</span>
              </span>
              <Toggle className={`h-8 w-8 shrink-0 ${on ? 'text-emerald-600' : 'text-slate-400'}`} aria-hidden="true" />
            </button>
          );
        })}
      </div>

      <label className="block">
        <span className="mb-1 block text-sm font-bold text-slate-700">
          URL Endpoint Manifest Pembaruan (<code className="font-mono">latest.json</code>)
        </span>
        <TextInput value={updater.server_url} placeholder={UPDATE_MANIFEST_URL} onChange={(value) => editUpdater({ server_url: value })} />
        <span className="mt-1 block text-xs text-slate-500">
          Contoh: <code className="font-mono">{UPDATE_MANIFEST_URL}</code> atau <code className="font-mono">{EXAMPLE_LOCAL_MANIFEST}</code>
        </span>
      </label>

      <div className="flex flex-wrap items-center gap-3 rounded-2xl border border-slate-200 bg-slate-50 p-4">
        <div className="min-w-0 flex-1">
          <p className="text-sm font-bold text-slate-900">Uji Koneksi & Cek Versi</p>
          {statusLine && (
            <p data-testid="updater-status" className="break-all text-xs text-slate-600">
              {statusLine}
            </p>
          )}
        </div>
        <button
          type="button"
          title="Lihat riwayat pembaruan dan log rilis sistem"
          onClick={() => setChangelogOpen(true)}
          className="flex items-center gap-2 rounded-xl border border-slate-300 bg-white px-3 py-2 text-xs font-bold text-slate-700"
        >
          <History className="h-4 w-4" aria-hidden="true" />
          Riwayat Update
        </button>
        <button
          type="button"
          disabled={checking || installing}
          onClick={check}
          className="flex items-center gap-2 rounded-xl bg-slate-900 px-3 py-2 text-xs font-bold text-white disabled:opacity-60"
        >
          <RefreshCw className={`h-4 w-4 ${checking ? 'animate-spin' : ''}`} aria-hidden="true" />
          {checking ? 'Mengecek...' : 'Cek Pembaruan Sekarang'}
        </button>
      </div>

      {offer && (
        <div className="flex flex-wrap items-start gap-4 rounded-2xl border border-emerald-200 bg-emerald-50 p-4">
          <Sparkles className="h-6 w-6 shrink-0 text-emerald-600" aria-hidden="true" />
          <div className="min-w-0 flex-1 text-sm text-emerald-900">
            <p className="font-black">Pembaruan Baru Tersedia: v{offer.version}</p>
            <p className="text-xs">Saat ini: v{offer.currentVersion}</p>
            <p className="mt-2 text-xs font-bold">Catatan Pembaruan:</p>
            <p data-testid="offer-notes" className="whitespace-pre-line text-xs">
              {offer.notes || DEFAULT_NOTES}
            </p>
            {ownInstall && (
              <div className="mt-3">
                <ProgressBar percentage={progress.percentage} className="h-2 bg-emerald-200" fill="bg-emerald-600" />
                <div className="mt-1 flex items-center justify-between text-xs">
                  <span className="flex items-center gap-1">
                    <RefreshCw className="h-3 w-3 animate-spin" aria-hidden="true" />
                    <span data-testid="install-status">{progress.status}</span>
                  </span>
                  <span className="font-mono font-bold">{progress.percentage}%</span>
                </div>
              </div>
            )}
            {!ownInstall && progress.status.startsWith('❌') && (
              <p data-testid="install-status" className="mt-2 text-xs font-bold text-red-600">
                {progress.status}
              </p>
            )}
          </div>
          {installing ? (
            <span className="flex items-center gap-2 text-sm font-bold text-emerald-700">
              <RefreshCw className="h-4 w-4 animate-spin" aria-hidden="true" />
              Sedang Memasang...
            </span>
          ) : (
            <button type="button" onClick={install} className="flex items-center gap-2 rounded-xl bg-emerald-600 px-4 py-2.5 text-sm font-bold text-white">
              <Download className="h-4 w-4" aria-hidden="true" />
              Pasang Pembaruan Sekarang
            </button>
          )}
        </div>
      )}

      {changelogOpen && (
        <Suspense fallback={null}>
          <ChangelogModal isOpen mode="history" onClose={() => setChangelogOpen(false)} />
        </Suspense>
      )}
    </div>
  );
}
