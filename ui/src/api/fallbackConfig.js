// The configuration the page works with when the backend cannot give its own. The insurer
// addresses equal the backend's built-in defaults; sections not listed here count as absent
// (all home tiles, built-in PINs, no warm-up button, the built-in update manifest).
export const INSURER_WS_HOST = 'https://apijkn.bpjs-kesehatan.go.id';

export const fallbackConfig = Object.freeze({
  database: { host: '', port: 3306, user: '', password: '', database: '' },
  bpjs: {
    cons_id: '',
    secret_key: '',
    user_key: '',
    base_url_vclaim: `${INSURER_WS_HOST}/vclaim-rest`,
    base_url_antrean: `${INSURER_WS_HOST}/antreanrs`,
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
