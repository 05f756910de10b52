// The configuration the page works with when the backend cannot give its own. The insurer
// addresses equal the backend's built-in defaults; sections not listed here count as absent
// (all home tiles, built-in PINs, no warm-up button, the built-in update manifest).
import { PRODUCTION_ANTREAN_URL, PRODUCTION_VCLAIM_URL } from '../app/buildSettings.js';

export const fallbackConfig = Object.freeze({
  database: { host: '', port: 3306, user: '', password: '', database: '' },
  bpjs: {
    cons_id: '',
    secret_key: '',
    user_key: '',
    base_url_vclaim: PRODUCTION_VCLAIM_URL,
    base_url_antrean: PRODUCTION_ANTREAN_URL,
  },
  satusehat: {
    host_hybrid_web: 'localhost',
    port_web: '80',
    hybrid_web: 'webapps',
    default_agent_nik: '0000',
  },
  hospital: {
    name: 'RUMAH SAKIT UMUM',
    address: 'Jl. Pelayanan Kesehatan No. 1',
    city: '',
    province: '',
    phone: '',
    email: '',
    kiosk_id: 'KIOSK-01',
    auto_print_barcode: true,
    show_print_button: true,
    location: 'kps',
    logo: '/logo-hospital.png',
  },
  printer_name: 'POS-58',
});

// A fresh, mutable copy for callers that edit what they receive.
export function fallbackConfigCopy() {
  return structuredClone(fallbackConfig);
}
