// Addresses fixed when the kiosk is built; the backend is built with the same values (CMake cache
// settings KPS_UPDATE_MANIFEST_URL, KPS_QUEUE_SERVER_URL and KPS_INSURER_HOST).
export const UPDATE_MANIFEST_URL = import.meta.env.VITE_KPS_UPDATE_MANIFEST_URL ?? '';
export const QUEUE_SERVER_URL = import.meta.env.VITE_KPS_QUEUE_SERVER_URL ?? '';
export const INSURER_WS_HOST = import.meta.env.VITE_KPS_INSURER_HOST ?? '';

// The insurer's production bases, the same defaults the backend fills into blank addresses.
export const PRODUCTION_VCLAIM_URL = `${INSURER_WS_HOST}/vclaim-rest`;
export const PRODUCTION_ANTREAN_URL = `${INSURER_WS_HOST}/antreanrs`;
