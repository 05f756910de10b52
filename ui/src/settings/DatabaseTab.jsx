import { useState } from 'react';
import { CircleCheck, CircleX, RefreshCw } from 'lucide-react';

import { KioskApi } from '../api/KioskApi.js';
import { reasonText } from '../shared/reasonText.js';
import { Field, TextInput } from './fields.jsx';
import { portFromField } from './settingsRules.js';

// The hospital database connection, and a test of the values as they stand, before saving.
export default function DatabaseTab({ config, setConfig }) {
  const database = config.database ?? {};
  const [portText, setPortText] = useState(String(database.port ?? ''));
  const [portError, setPortError] = useState(null);
  const [test, setTest] = useState({ testing: false, result: null, message: '' });

  const edit = (key, value) => setConfig({ ...config, database: { ...database, [key]: value } });

  const editPort = (text) => {
    const read = portFromField(text);
    setPortError(read.error ?? null);
    if (read.error) {
      setPortText(text);
      return;
    }
    // An empty field or 0 stands for the default port, which the field then shows.
    setPortText(text.trim() === '' || Math.trunc(Number(text)) === 0 ? String(read.port) : text);
    edit('port', read.port);
  };

  const runTest = async () => {
    setTest({ testing: true, result: null, message: '' });
    try {
      const reply = await KioskApi.testDbConnection(database);
      setTest(
        reply === true
          ? { testing: false, result: true, message: 'Koneksi ke basis data SIMRS BERHASIL!' }
          : { testing: false, result: false, message: 'Koneksi gagal.' },
      );
    } catch (failure) {
      setTest({ testing: false, result: false, message: `Koneksi GAGAL: ${reasonText(failure)}` });
    }
  };

  return (
    <div className="space-y-4">
      <h3 className="text-lg font-black text-slate-900">Pengaturan Database SIMRS (MySQL)</h3>
      <div className="grid grid-cols-3 gap-4">
        <Field label="Host Server MySQL" className="col-span-2">
          <TextInput value={database.host} onChange={(value) => edit('host', value)} />
        </Field>
        <Field label="Port" error={portError}>
          <TextInput type="number" value={portText} onChange={editPort} aria-invalid={Boolean(portError)} />
        </Field>
      </div>
      <div className="grid grid-cols-2 gap-4">
        <Field label="Username">
          <TextInput value={database.user} onChange={(value) => edit('user', value)} />
        </Field>
        <Field label="Password">
          <TextInput type="password" value={database.password} onChange={(value) => edit('password', value)} />
        </Field>
      </div>
      <Field label="Nama Database SIMRS">
        <TextInput value={database.database} onChange={(value) => edit('database', value)} />
      </Field>
      <div className="flex flex-wrap items-center gap-4">
        <button
          type="button"
          disabled={test.testing}
          onClick={runTest}
          className="flex items-center gap-2 rounded-2xl bg-slate-900 px-5 py-3 text-sm font-bold text-white hover:bg-slate-800 disabled:opacity-60"
        >
          <RefreshCw className={`h-4 w-4 ${test.testing ? 'animate-spin' : ''}`} aria-hidden="true" />
          {test.testing ? 'Menguji Koneksi...' : 'Uji Koneksi Database'}
        </button>
        {test.result !== null && (
          <p
            data-testid="db-test-result"
            className={`flex items-center gap-2 text-sm font-bold ${test.result ? 'text-emerald-700' : 'text-red-600'}`}
          >
            {test.result ? <CircleCheck className="h-5 w-5" aria-hidden="true" /> : <CircleX className="h-5 w-5" aria-hidden="true" />}
            <span>{test.message}</span>
          </p>
        )}
      </div>
    </div>
  );
}
