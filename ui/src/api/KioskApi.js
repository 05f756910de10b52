// The page's service layer: one method per backend command. Each method fixes the command's
// name and argument keys and decides what a failure becomes for its callers. Most pass the
// rejection on unchanged; getPoliklinikList, getConfig and checkAppConfigured resolve with a
// default, setKioskMode and focusKioskWindow only warn on the console.
import { invokeCommand } from '../bridge/bridge.js';
import { fallbackConfigCopy } from './fallbackConfig.js';

async function orDefault(call, makeDefault) {
  try {
    return await call;
  } catch {
    return makeDefault();
  }
}

export const KioskApi = {
  getPoliklinikList: () => orDefault(invokeCommand('get_poliklinik_list_cmd'), () => []),

  getConfig: () => orDefault(invokeCommand('get_app_config'), fallbackConfigCopy),

  saveConfig: (config) => invokeCommand('save_app_config', { config }),

  importConfigJson: (jsonContent) => invokeCommand('import_config_json_cmd', { jsonContent }),

  resetFactorySettings: () => invokeCommand('reset_factory_settings_cmd'),

  checkAppConfigured: () => orDefault(invokeCommand('check_app_configured'), () => false),

  async setKioskMode(enable) {
    try {
      await invokeCommand('set_kiosk_mode_cmd', { enable });
    } catch (rejection) {
      console.warn('Gagal mengatur mode kiosk:', rejection);
    }
  },

  testDbConnection: (config) => invokeCommand('test_db_connection', { config }),

  testUpdaterEndpoint: (url) => invokeCommand('test_updater_endpoint', { url }),

  downloadAndInstallDirectUpdate: (downloadUrl) =>
    invokeCommand('download_and_install_direct_update', { downloadUrl }),

  getPasienInfo: (identifier) => invokeCommand('get_pasien_info', { identifier }),

  searchBookingUmum: (norm) => invokeCommand('search_booking_umum', { norm }),

  processCheckinUmum: (noRkmMedis, kdDokter, kdPoli) =>
    invokeCommand('process_checkin_umum', { noRkmMedis, kdDokter, kdPoli }),

  searchBookingMobileJkn: (identifier) =>
    invokeCommand('search_booking_mobilejkn', { identifier }),

  searchRujukanBpjs: (identifier, jenisFaskes) =>
    invokeCommand('search_rujukan_bpjs', { identifier, jenisFaskes }),

  checkBpjsFingerprint: (noKartu) => invokeCommand('check_bpjs_fingerprint', { noKartu }),

  searchSuratKontrol: (noSurat) => invokeCommand('search_surat_kontrol', { noSurat }),

  processCheckinMobileJkn: (payload) => invokeCommand('process_checkin_mobilejkn', { payload }),

  submitSepDanRegistrasi: (payload) => invokeCommand('submit_sep_dan_registrasi', { payload }),

  launchSatuSehat: () => invokeCommand('launch_satusehat'),

  launchFrista: (noKartu = '') => invokeCommand('launch_frista_cmd', { noKartu }),

  launchBiometric: (jenis, noKartu = '') =>
    invokeCommand('launch_biometric_cmd', { jenis, noKartu }),

  warmupBiometrics: () => invokeCommand('warmup_biometrics_cmd'),

  checkBiometricReadiness: (config) => invokeCommand('check_biometric_readiness_cmd', { config }),

  pengajuanApprovalFingerprint: (noKartu, tglSep, noRm, keterangan) =>
    invokeCommand('pengajuan_approval_fingerprint_cmd', { noKartu, tglSep, noRm, keterangan }),

  pengajuanFingerprint: (noKartu, tglSep, noRm, keterangan) =>
    invokeCommand('pengajuan_fingerprint_cmd', { noKartu, tglSep, noRm, keterangan }),

  approvalFingerprint: (noKartu, tglSep, noRm, keterangan) =>
    invokeCommand('approval_fingerprint_cmd', { noKartu, tglSep, noRm, keterangan }),

  async focusKioskWindow() {
    try {
      return await invokeCommand('focus_kiosk_window_cmd');
    } catch (rejection) {
      console.warn('Gagal fokuskan jendela KPS:', rejection);
      return undefined;
    }
  },

  printTicket: (data) => invokeCommand('print_ticket_cmd', { data }),

  getTotalAntrianLoket: () => invokeCommand('get_total_antrian_loket_cmd'),

  ambilAntrianLoket: () => invokeCommand('ambil_antrian_loket_cmd'),
};
