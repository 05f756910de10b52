import { useEffect, useRef, useState } from 'react';
import { Sparkles, TriangleAlert } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { PRODUCTION_ANTREAN_URL, PRODUCTION_VCLAIM_URL } from '../app/buildSettings.js';
import { SoundFeedback } from '../shared/SoundFeedback.js';
import { Field, TextInput, inputClass } from './fields.jsx';

const BULLETS = '••••••••••••';
const FINGERPRINT_REST_PLACEHOLDER = 'https://fp.bpjs-kesehatan.go.id/finger-rest/';

export const BIOMETRIC_DEFAULT = Object.freeze({
  url_aplikasi_frista: '',
  url_aplikasi_fingerprint: '',
  url_finger: '',
  user_finger: '',
  password_finger: '',
  methods: 'none',
  auto_warmup: false,
});

const METHODS = [
  ['both', 'FRISTA dan Sidik Jari'],
  ['frista', 'FRISTA saja'],
  ['fingerprint', 'Sidik Jari saja'],
  ['none', 'Tidak tersedia'],
];

const READINESS_FAILED = 'Kesiapan aplikasi biometrik tidak dapat diperiksa.';

// Asks the backend, for every change of what it depends on, whether the chosen applications and
// credentials are in place; only the latest answer is shown, and none after the panel is gone.
function useReadiness(biometric) {
  const [messages, setMessages] = useState([]);
  const latest = useRef(0);
  const { methods, url_aplikasi_frista, url_aplikasi_fingerprint, user_finger, password_finger } = biometric;
  useEffect(() => {
    const ticket = ++latest.current;
    if (methods === 'none') {
      setMessages([]);
      return undefined;
    }
    KioskApi.checkBiometricReadiness(biometric).then(
      (reply) => ticket === latest.current && setMessages(Array.isArray(reply) ? reply : []),
      () => ticket === latest.current && setMessages([READINESS_FAILED]),
    );
    return () => {
      latest.current += 1;
    };
    // Only these keys decide readiness.
  }, [methods, url_aplikasi_frista, url_aplikasi_fingerprint, user_finger, password_finger]);
  return messages;
}

function ProductionButton({ onClick }) {
  return (
    <button type="button" onClick={onClick} className="text-xs font-bold text-emerald-700 underline">
      Gunakan URL Produksi
    </button>
  );
}

// The insurer's credentials and addresses, and the biometric applications of this kiosk.
export default function BpjsBiometricTab({ config, setConfig }) {
  const bpjs = config.bpjs ?? {};
  const biometric = config.biometric ?? BIOMETRIC_DEFAULT;
  const readiness = useReadiness(biometric);

  const editBpjs = (changes) => setConfig({ ...config, bpjs: { ...bpjs, ...changes } });
  const editBiometric = (changes) =>
    setConfig((current) => ({ ...current, biometric: { ...(current.biometric ?? BIOMETRIC_DEFAULT), ...changes } }));

  const methods = biometric.methods;
  const shows = (...which) => which.includes(methods);

  return (
    <div className="space-y-8">
      <div className="space-y-4">
        <div className="flex flex-wrap items-center justify-between gap-3">
          <h3 className="text-lg font-black text-slate-900">Pengaturan Bridging BPJS Kesehatan</h3>
          <button
            type="button"
            onClick={() => {
              editBpjs({ base_url_vclaim: PRODUCTION_VCLAIM_URL, base_url_antrean: PRODUCTION_ANTREAN_URL });
              SoundFeedback.playClick();
            }}
            className="flex items-center gap-2 rounded-xl border border-emerald-200 bg-emerald-50 px-3 py-2 text-sm font-bold text-emerald-700"
          >
            <Sparkles className="h-4 w-4" aria-hidden="true" />
            Setel URL Produksi BPJS
          </button>
        </div>
        <div className="grid grid-cols-2 gap-4">
          <Field label="Consumer ID (ConsID)">
            <TextInput value={bpjs.cons_id} placeholder="Contoh: 12345" onChange={(value) => editBpjs({ cons_id: value })} />
          </Field>
          <Field label="Secret Key">
            <TextInput type="password" value={bpjs.secret_key} placeholder={BULLETS} onChange={(value) => editBpjs({ secret_key: value })} />
          </Field>
        </div>
        <Field label="User Key VClaim">
          <TextInput type="password" value={bpjs.user_key} placeholder="User key VClaim BPJS" onChange={(value) => editBpjs({ user_key: value })} />
        </Field>
        <div>
          <div className="mb-1 flex items-center justify-between">
            <span className="text-sm font-bold text-slate-700">Base URL VClaim 2.0</span>
            <ProductionButton onClick={() => editBpjs({ base_url_vclaim: PRODUCTION_VCLAIM_URL })} />
          </div>
          <TextInput
            aria-label="Base URL VClaim 2.0"
            value={bpjs.base_url_vclaim}
            placeholder={PRODUCTION_VCLAIM_URL}
            onChange={(value) => editBpjs({ base_url_vclaim: value })}
          />
          <p className="mt-1 text-xs text-slate-500">
            Standar resmi: <code className="font-mono">{PRODUCTION_VCLAIM_URL}</code>
          </p>
        </div>
        <div>
          <div className="mb-1 flex items-center justify-between">
            <span className="text-sm font-bold text-slate-700">Base URL Antrean RS</span>
            <ProductionButton onClick={() => editBpjs({ base_url_antrean: PRODUCTION_ANTREAN_URL })} />
          </div>
          <TextInput
            aria-label="Base URL Antrean RS"
            value={bpjs.base_url_antrean}
            placeholder={PRODUCTION_ANTREAN_URL}
            onChange={(value) => editBpjs({ base_url_antrean: value })}
          />
          <p className="mt-1 text-xs text-slate-500">
            Standar resmi: <code className="font-mono">{PRODUCTION_ANTREAN_URL}</code>
          </p>
        </div>
      </div>

      <section className="space-y-4 border-t border-slate-200 pt-6">
        <h3 className="text-lg font-black text-slate-900">Validasi Biometrik di Komputer Ini</h3>
        <Field label="Metode yang tersedia">
          <select
            id="biometric-methods"
            value={methods}
            onChange={(event) => {
              const chosen = event.target.value;
              editBiometric(chosen === 'none' ? { methods: chosen, auto_warmup: false } : { methods: chosen });
            }}
            className={inputClass}
          >
            {METHODS.map(([value, text]) => (
              <option key={value} value={value}>
                {text}
              </option>
            ))}
          </select>
        </Field>
        <div>
          <label className="flex items-center gap-2 text-sm font-bold text-slate-700">
            <input
              type="checkbox"
              checked={biometric.auto_warmup === true && methods !== 'none'}
              disabled={methods === 'none'}
              onChange={(event) => editBiometric({ auto_warmup: event.target.checked })}
            />
            Jalankan warmup otomatis saat kerovana dibuka
          </label>
          <p className="mt-1 text-xs text-slate-500">Warmup manual oleh petugas tetap tersedia saat pilihan otomatis dimatikan.</p>
        </div>
        {methods !== 'none' && readiness.length > 0 && (
          <div data-testid="biometric-readiness" className="rounded-2xl border border-amber-200 bg-amber-50 p-4 text-sm text-amber-800">
            {readiness.map((message, index) => (
              <p key={index} className="flex items-center gap-2">
                <TriangleAlert className="h-4 w-4 shrink-0" aria-hidden="true" />
                {message}
              </p>
            ))}
          </div>
        )}
        {shows('both', 'frista') && (
          <Field label="Path Executable FRISTA (.exe)">
            <TextInput
              value={biometric.url_aplikasi_frista}
              placeholder="C:\frista\frista.exe"
              onChange={(value) => editBiometric({ url_aplikasi_frista: value })}
            />
          </Field>
        )}
        {shows('both', 'fingerprint') && (
          <>
            <Field label="Path Executable Sidik Jari (After.exe)">
              <TextInput
                value={biometric.url_aplikasi_fingerprint}
                placeholder="C:\Program Files (x86)\BPJS Kesehatan\Aplikasi Sidik Jari BPJS Kesehatan\After.exe"
                onChange={(value) => editBiometric({ url_aplikasi_fingerprint: value })}
              />
            </Field>
            <Field label="URL Fingerprint REST BPJS">
              <TextInput
                value={biometric.url_finger}
                placeholder={FINGERPRINT_REST_PLACEHOLDER}
                onChange={(value) => editBiometric({ url_finger: value })}
              />
            </Field>
          </>
        )}
        {methods !== 'none' && (
          <div className="grid grid-cols-2 gap-4">
            <Field label="Username Petugas BPJS">
              <TextInput value={biometric.user_finger} placeholder="Username Petugas" onChange={(value) => editBiometric({ user_finger: value })} />
            </Field>
            <Field label="Password Petugas BPJS">
              <TextInput
                type="password"
                value={biometric.password_finger}
                placeholder={BULLETS}
                onChange={(value) => editBiometric({ password_finger: value })}
              />
            </Field>
          </div>
        )}
      </section>
    </div>
  );
}
