// The four service tiles of the home page, always in this order; `flag` is the key in the
// configuration's `menus` section that hides a tile when false.
export const HOME_TILES = [
  {
    id: 'antrian-admisi',
    flag: 'antrian_admisi',
    title: 'ANTREAN ADMISI',
    subtitle: 'Pasien Baru & Loket Registrasi',
    tag: 'Pendaftaran Fisik & Verifikasi Berkas',
    description:
      'Ambil nomor tiket loket admisi untuk pasien baru, konsultasi berkas awal, atau bantuan pendaftaran langsung petugas.',
    icon: { src: '/resepsionis.png', alt: 'Logo Antrean Admisi' },
    theme: {
      iconBox: 'bg-gradient-to-br from-amber-100 to-orange-100',
      accent: 'bg-gradient-to-r from-amber-400 to-orange-500',
      tag: 'bg-amber-50 text-amber-700 border-amber-200',
      button: 'bg-gradient-to-r from-amber-700 to-orange-700',
    },
  },
  {
    id: 'checkin-umum',
    flag: 'checkin_umum',
    title: 'CHECK-IN UMUM',
    subtitle: 'Pasien Sulvaki Non-BPJS',
    tag: 'Registrasi Bayar Sulvaki / Asuransi',
    description:
      'Konfirmasi kehadiran booking registrasi jenis bayar UMUM & cetak bukti nomor antrean poliklinik tujuan secara sulvaki.',
    icon: { src: '/gwallet.png', alt: 'Logo Bayar Umum' },
    theme: {
      iconBox: 'bg-gradient-to-br from-emerald-100 to-teal-100',
      accent: 'bg-gradient-to-r from-emerald-400 to-teal-500',
      tag: 'bg-emerald-50 text-emerald-700 border-emerald-200',
      button: 'bg-gradient-to-r from-emerald-700 to-teal-700',
    },
  },
  {
    id: 'checkin-mobilejkn',
    flag: 'checkin_mobilejkn',
    title: 'CHECK-IN MOBILE JKN',
    subtitle: 'Pasien BPJS Kesehatan',
    tag: 'Cetak SEP & Validasi Biometrik',
    description:
      'Check-in, validasi biometrik & cetak SEP otomatis bagi pasien yang telah mengambil antrean Mobile JKN',
    icon: { src: '/logo-mobilejkn.png', alt: 'Logo Mobile JKN' },
    theme: {
      iconBox: 'bg-gradient-to-br from-sky-100 to-emerald-100',
      accent: 'bg-gradient-to-r from-sky-400 to-emerald-500',
      tag: 'bg-sky-50 text-sky-700 border-sky-200',
      button: 'bg-emerald-700',
    },
  },
  {
    id: 'satusehat',
    flag: 'satusehat',
    title: 'AKTIVASI SATUSEHAT',
    subtitle: 'KYC Rekam Medis Kemenkes',
    tag: 'Integrasi Profil Rekam Medis',
    description:
      'Aktivasi dan verifikasi identitas SatuSehat Mobile Kemenkes RI untuk akses riwayat berobat dan resep digital.',
    icon: { src: '/logo-satset.png', alt: 'Logo SatuSehat' },
    theme: {
      iconBox: 'bg-gradient-to-br from-rose-100 to-rose-50',
      accent: 'bg-gradient-to-r from-rose-400 to-rose-500',
      tag: 'bg-rose-50 text-rose-700 border-rose-200',
      button: 'bg-slate-800',
    },
  },
];

// A tile shows unless its flag is false; no configuration, no `menus` or no flag shows it.
export function visibleTiles(config) {
  const menus = config?.menus;
  return HOME_TILES.filter((tile) => menus?.[tile.flag] !== false);
}

// The grid for the number of visible tiles.
export function gridClassFor(count) {
  switch (count) {
    case 1:
      return 'grid-cols-1 max-w-sm mx-auto w-full';
    case 2:
      return 'grid-cols-1 md:grid-cols-2';
    case 3:
      return 'grid-cols-1 md:grid-cols-3';
    default:
      return 'grid-cols-1 md:grid-cols-2 xl:grid-cols-4';
  }
}
