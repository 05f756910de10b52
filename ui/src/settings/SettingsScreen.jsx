import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import {
  ArrowLeft,
  Database,
  Download,
  LayoutGrid,
  Lock,
  Printer,
  RefreshCw,
  Save,
  Settings,
  ShieldCheck,
  Upload,
} from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { isKioskPlacement } from '../app/placement.js';
import AlertModal from '../shared/AlertModal.jsx';
import IdleCountdown from '../shared/IdleCountdown.jsx';
import LoadingOverlay from '../shared/LoadingOverlay.jsx';
import { readFile } from '../shared/readFile.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import BpjsBiometricTab from './BpjsBiometricTab.jsx';
import DatabaseTab from './DatabaseTab.jsx';
import { EXPORT_CONFIRM_TEXT, downloadConfigFile } from './exportConfig.js';
import HospitalPrinterTab from './HospitalPrinterTab.jsx';
import SecurityTab from './SecurityTab.jsx';
import ServiceMenusTab from './ServiceMenusTab.jsx';
import { completeConfig } from './settingsRules.js';
import UpdaterTab from './UpdaterTab.jsx';

const TABS = [
  { id: 'menus', label: 'Menu Layanan Kiosk', Icon: LayoutGrid, Panel: ServiceMenusTab },
  { id: 'db', label: 'Database MySQL', Icon: Database, Panel: DatabaseTab },
  { id: 'bpjs', label: 'BPJS VClaim & Antrean', Icon: ShieldCheck, Panel: BpjsBiometricTab },
  { id: 'hospital', label: 'Profil Faskes & Printer', Icon: Printer, Panel: HospitalPrinterTab },
  { id: 'updater', label: 'Auto-Update Sistem', Icon: RefreshCw, Panel: UpdaterTab },
  { id: 'security', label: 'Keamanan & PIN', Icon: Lock, Panel: SecurityTab },
];

// Staff leave the kiosk in the lobby: after 3 minutes without a touch or a key the settings
// screen and its dialogs go home, so nobody passing can change the database, keys or PINs. The
// countdown shows over its last 30 s.
const SETTINGS_IDLE_SECONDS = 180;
const SETTINGS_IDLE_WARNING_SECONDS = 30;

const CLOSED_ALERT = { isOpen: false, type: 'info', title: '', message: '' };

// A rejection's own message only when the page raised it; the backend's texts stay unshown here.
const pageMessageOr = (failure, text) => (failure instanceof Error && failure.message ? failure.message : text);

// The staff settings: a working copy of the configuration that six panels edit, written back
// by the save button; export and import of the technician's config.json.
export default function SettingsScreen({ onBackToHome }) {
  const [config, setConfig] = useState(null);
  const [activeTab, setActiveTab] = useState('menus');
  const [busy, setBusy] = useState(false);
  const [alert, setAlertState] = useState(CLOSED_ALERT);
  const fileInput = useRef(null);

  useEffect(() => {
    let shown = true;
    KioskApi.getConfig().then((loaded) => {
      if (shown) setConfig(completeConfig(loaded));
    });
    return () => {
      shown = false;
    };
  }, []);

  if (!config) return null;

  const setAlert = (isOpen, type, title, message) => setAlertState({ isOpen, type, title, message });

  const save = async () => {
    setBusy(true);
    SoundFeedback.playClick();
    try {
      await KioskApi.saveConfig(config);
      await KioskApi.setKioskMode(isKioskPlacement(config));
      SoundFeedback.playSuccess();
      setAlert(true, 'success', 'Konfigurasi Disimpan', 'Pengaturan sistem dan menu kerovana sulvaki berhasil diperbarui.');
    } catch (failure) {
      SoundFeedback.playError();
      setAlert(true, 'error', 'Gagal Menyimpan', pageMessageOr(failure, 'Terjadi kesalahan saat menulis file konfigurasi.'));
    } finally {
      setBusy(false);
    }
  };

  const exportFile = () => {
    SoundFeedback.playClick();
    if (!window.confirm(EXPORT_CONFIRM_TEXT)) return;
    downloadConfigFile(config);
    SoundFeedback.playSuccess();
    setAlert(
      true,
      'success',
      'Ekspor Berhasil',
      'Berkas config.json dikirim ke folder Unduhan komputer ini. Salin ke flashdisk untuk instalasi di PC kiosk lainnya, lalu hapus dari folder Unduhan karena berkas memuat kata sandi dan PIN tanpa enkripsi.',
    );
  };

  const importFile = async (event) => {
    const input = event.target;
    const file = input.files?.[0];
    if (!file) return;
    setBusy(true);
    SoundFeedback.playClick();
    let text;
    try {
      text = await readFile(file);
    } catch (failure) {
      setBusy(false);
      input.value = '';
      setAlert(true, 'error', 'Gagal Membaca Berkas', failure?.message || 'Terjadi kesalahan saat membuka berkas.');
      return;
    }
    try {
      const imported = await KioskApi.importConfigJson(text);
      setConfig(imported);
      SoundFeedback.playSuccess();
      setAlert(
        true,
        'success',
        'Impor Berhasil!',
        'Konfigurasi dari config.json berhasil dimuat dan langsung diamankan ke format terenkripsi (config.enc).',
      );
    } catch (failure) {
      SoundFeedback.playError();
      setAlert(true, 'error', 'Format Tidak Sesuai', pageMessageOr(failure, 'Gagal membaca berkas JSON konfigurasi.'));
    } finally {
      setBusy(false);
      input.value = '';
    }
  };

  const { Panel } = TABS.find((tab) => tab.id === activeTab);
  const headerButton =
    'flex items-center gap-2 rounded-2xl border border-slate-200 bg-white px-4 py-2.5 text-sm font-bold text-slate-700 shadow-2xs hover:bg-slate-50';

  return (
    <div className="h-full overflow-y-auto">
      <div className="mx-auto max-w-6xl animate-fade-in px-6 py-6">
        <div className="mb-5 flex flex-wrap items-center gap-4">
          <div className="flex h-12 w-12 items-center justify-center rounded-2xl bg-slate-900 text-white">
            <Settings className="h-6 w-6" aria-hidden="true" />
          </div>
          <div className="min-w-0 flex-1">
            <h2 className="text-2xl font-black tracking-tight text-slate-900">PENGATURAN SISTEM KIOSK</h2>
            <p className="text-sm text-slate-500">Konfigurasi menu layanan, database SIMRS, BPJS & Hardware</p>
          </div>
          <input ref={fileInput} type="file" accept=".json" className="hidden" data-testid="import-file" onChange={importFile} />
          <button
            type="button"
            title="Impor berkas config.json dari flashdisk / komputer"
            onClick={() => fileInput.current?.click()}
            className={headerButton}
          >
            <Upload className="h-4 w-4" aria-hidden="true" />
            <span className="hidden md:inline">Impor config.json</span>
          </button>
          <button
            type="button"
            title="Ekspor konfigurasi saat ini ke berkas config.json untuk disalin ke kiosk lain"
            onClick={exportFile}
            className={headerButton}
          >
            <Download className="h-4 w-4" aria-hidden="true" />
            <span className="hidden md:inline">Ekspor config.json</span>
          </button>
          <button
            type="button"
            onClick={() => {
              SoundFeedback.playClick();
              onBackToHome();
            }}
            className="flex items-center gap-2 rounded-2xl bg-slate-900 px-4 py-2.5 text-sm font-bold text-white hover:bg-slate-800"
          >
            <ArrowLeft className="h-4 w-4" aria-hidden="true" />
            Kembali
          </button>
        </div>

        <div role="tablist" className="mb-4 flex flex-wrap gap-2">
          {TABS.map(({ id, label, Icon }) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={id === activeTab}
              onClick={() => {
                SoundFeedback.playClick();
                setActiveTab(id);
              }}
              className={`flex items-center gap-2 rounded-2xl px-4 py-2.5 text-sm font-bold ${
                id === activeTab ? 'bg-emerald-600 text-white' : 'border border-slate-200 bg-white text-slate-600 hover:bg-slate-50'
              }`}
            >
              <Icon className="h-4 w-4" aria-hidden="true" />
              {label}
            </button>
          ))}
        </div>

        <div role="tabpanel" className="rounded-3xl border border-slate-200 bg-white p-6 shadow-2xs">
          <Panel
            key={activeTab}
            config={config}
            setConfig={setConfig}
            setLoading={setBusy}
            setAlert={setAlert}
          />
        </div>

        <div className="mt-5 flex justify-end">
          <button
            type="button"
            onClick={save}
            className="flex items-center gap-2 rounded-2xl bg-emerald-600 px-8 py-4 text-base font-black text-white shadow-sm hover:bg-emerald-700"
          >
            <Save className="h-5 w-5" aria-hidden="true" />
            SIMPAN KONFIGURASI
          </button>
        </div>
      </div>
      <IdleWarning onTimeout={onBackToHome} isActive={!busy} />
      <LoadingOverlay isOpen={busy} message="MEMPROSES..." />
      <AlertModal
        isOpen={alert.isOpen}
        type={alert.type}
        title={alert.title}
        message={alert.message}
        onClose={() => setAlertState((shown) => ({ ...shown, isOpen: false }))}
      />
    </div>
  );
}

// Drawn above the screen and every dialog (the screen scrolls, and a dialog covers the page); it
// takes no touch of its own.
function IdleWarning({ onTimeout, isActive }) {
  return createPortal(
    <IdleCountdown
      onTimeout={onTimeout}
      isActive={isActive}
      seconds={SETTINGS_IDLE_SECONDS}
      visibleFrom={SETTINGS_IDLE_WARNING_SECONDS}
      urgentFrom={SETTINGS_IDLE_WARNING_SECONDS}
    >
      {(count) => (
        <div className="pointer-events-none fixed inset-x-0 top-3 z-[90] flex justify-center">
          <div
            role="status"
            className="flex items-center gap-3 rounded-2xl border border-red-200 bg-white px-4 py-2 text-sm font-semibold text-slate-800 shadow-xl"
          >
            {count}
            Pengaturan ditutup otomatis bila tidak disentuh. Sentuh layar untuk melanjutkan.
          </div>
        </div>
      )}
    </IdleCountdown>,
    document.body,
  );
}
