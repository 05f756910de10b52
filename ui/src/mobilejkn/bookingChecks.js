// What the Mobile JKN search makes of what it found: the booking to select, or the alert that
// tells the participant why not. Pure: the screen supplies the date, the placement and the
// hospital's name.

const lower = (value) => (typeof value === 'string' ? value.toLowerCase() : '');
const orElse = (value, fallback) => (value === undefined || value === null || value === '' ? fallback : value);
const paragraphs = (...parts) => parts.join('\n\n');

export function hospitalNameOf(config) {
  return orElse(config?.hospital?.name, 'Rumah Sakit');
}

const isBpjsPatient = (patient) => patient.kd_pj === 'BPJ' || String(patient.png_jawab ?? '').toUpperCase().includes('BPJS');

// No booking found: a patient on record gets a warning that says where to register; no patient
// at all, an error.
export function noBookingAlert(patient, input, hospitalName) {
  if (!patient) {
    return {
      type: 'error',
      title: 'Data Pasien / Booking Tidak Ditemukan',
      message: paragraphs(
        `Nomor "${input}" tidak ditemukan pada data antrean Mobile JKN maupun master pasien SIMRS.`,
        'Jika Anda pasien baru atau belum melakukan booking, silakan menuju ke Loket Admisi / Pendaftaran.',
      ),
    };
  }
  if (isBpjsPatient(patient)) {
    return {
      type: 'warning',
      title: 'Silakan Daftar via Aplikasi Mobile JKN',
      message: paragraphs(
        `Halo ${patient.nm_pasien} (No. RM: ${patient.no_rkm_medis}),`,
        `Anda terdaftar sebagai PASIEN BPJS di ${hospitalName}, namun BELUM MEMILIKI PENDAFTARAN ANTREAN untuk hari ini.`,
        '📲 SILAKAN MENDAFTAR DAHULU MELALUI APLIKASI MOBILE JKN (m-JKN) agar Anda dapat langsung Check-in & Cetak SEP sulvaki tanpa perlu antre ke Loket Admisi.',
        'Atau jika Anda membutuhkan bantuan pendaftaran langsung oleh petugas, silakan menuju ke Loket Admisi / Pendaftaran.',
      ),
    };
  }
  return {
    type: 'warning',
    title: 'Pasien Belum Terdaftar Antrean Hari Ini',
    message: paragraphs(
      `Pasien ${patient.nm_pasien} (No. RM: ${patient.no_rkm_medis}) tercatat aktif dalam master data pasien SIMRS, namun BELUM MEMILIKI PENDAFTARAN ANTREAN periksa untuk hari ini.`,
      'Silakan menuju ke Loket Admisi / Pendaftaran untuk melakukan registrasi dan pemilihan poli tujuan.',
    ),
  };
}

const isCancelled = (booking) => lower(booking.status) === 'batal';
const hasSep = (booking) => String(booking.no_sep ?? '').trim() !== '';

// The bookings a (non-empty) search returned, screened for today: { candidate } for the booking
// to go on with, else { alert }.
export function classifyBookings(bookings, today) {
  const todays = bookings.filter((booking) => booking.tanggalperiksa === today);
  if (todays.length > 0) {
    const active = todays.filter((booking) => !isCancelled(booking));
    if (active.length > 0) {
      const candidate = active.find((booking) => !hasSep(booking));
      if (candidate) return { candidate };
      const first = active[0];
      return {
        alert: {
          type: 'info',
          title: 'Pasien Sudah Memiliki SEP',
          message: [
            `Pasien ${first.nama} (RM: ${first.norm})`,
            `SUDAH MEMILIKI SEP RESMI pada hari ini (${first.tanggalperiksa}).`,
            '',
            `No. SEP: ${first.no_sep}`,
            `No. Rawat: ${first.no_rawat}`,
            `Poli Tujuan: ${orElse(first.namapoli, first.kodepoli)}`,
            `Dokter: ${orElse(first.namadokter, first.kodedokter)}`,
            '',
            'Silakan langsung menuju ke ruang tunggu poliklinik tujuan Anda.',
          ].join('\n'),
        },
      };
    }
    const first = todays[0];
    return {
      alert: {
        type: 'warning',
        title: 'Status Pendaftaran Dibatalkan (Batal)',
        message: paragraphs(
          `Pendaftaran pasien ${first.nama} (No. RM: ${first.norm}, No. Rawat: ${first.no_rawat}) untuk hari ini berstatus DIBATALKAN (Batal).`,
          'Pasien dengan status batal tidak dapat menggunakan mesin kerovana sulvaki.',
          'Jika Anda ingin mendapatkan pelayanan hari ini, silakan melakukan pendaftaran kembali melalui aplikasi Mobile JKN atau melapor ke Loket Admisi / Pendaftaran.',
        ),
      },
    };
  }
  const first = bookings[0];
  if (lower(first.status).includes('batal')) {
    return {
      alert: {
        type: 'error',
        title: 'Booking Dibatalkan',
        message: `Data booking Mobile JKN untuk pasien ${first.nama} (RM: ${first.norm}) tercatat BATAL di sistem SIMRS.`,
      },
    };
  }
  return {
    alert: {
      type: 'warning',
      title: 'Tanggal Kunjungan Tidak Sesuai',
      message: [
        `Data booking untuk pasien ${first.nama} (RM: ${first.norm}) terdaftar untuk tanggal:`,
        `📅 ${first.tanggalperiksa} (Bukan Hari Ini).`,
        '',
        'Check-in Mobile JKN sulvaki hanya dapat dilakukan pada tanggal pelayanan.',
      ].join('\n'),
    },
  };
}

// A new patient away from the admission desk: refused at the search.
export function newPatientAlert(booking, hospitalName) {
  return {
    type: 'warning',
    title: 'Pasien Baru Wajib ke Loket Admisi',
    message: paragraphs(
      `Pasien ${booking.nama} (RM: ${booking.norm}) terdaftar sebagai PASIEN BARU.`,
      `Sesuai prosedur, pasien baru wajib melakukan verifikasi berkas dan registrasi awal di Loket Admisi / Pendaftaran ${hospitalName}.`,
      'Silakan menuju ke loket pendaftaran / admisi.',
    ),
  };
}

export function isExcludedClinic(booking, config) {
  const excluded = Array.isArray(config?.excluded_poli) ? config.excluded_poli : [];
  return excluded.includes(booking.kodepoli ?? '');
}

// A clinic that takes no kiosk check-ins (the configuration's `excluded_poli`).
export function excludedClinicAlert(booking, hospitalName) {
  const clinic = orElse(booking.namapoli, booking.kodepoli);
  return {
    type: 'warning',
    title: 'Pelayanan Dialihkan ke Loket Khusus',
    message: paragraphs(
      `Pendaftaran pemeriksaan untuk ${clinic} tidak dapat diproses melalui Kerovana Sulvaki.`,
      `Sesuai kebijakan pelayanan ${hospitalName}, pemeriksaan ini memerlukan verifikasi berkas pengantar dokter dan penjadwalan khusus oleh petugas.`,
      `👉 Silakan langsung menuju ke Loket Pendaftaran / Petugas ${clinic}.`,
    ),
  };
}

export const isNewPatient = (booking) => booking.status_daftar === 'Baru';
// On this screen the admission desk is the exact text "admisi".
export const isAdmisiLocation = (config) => config?.hospital?.location === 'admisi';
