import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { listenEvent } from '../bridge/bridge.js';
import { answerCommands, resetShell, sentCommands, shellPostMessage } from '../test/shell.js';
import { KioskApi } from './KioskApi.js';
import { fallbackConfig } from './fallbackConfig.js';

beforeEach(resetShell);

describe('KioskApi inside the kiosk window', () => {
  // Method, its arguments, and the command and argument object the backend must receive.
  const calls = [
    ['getPoliklinikList', [], 'get_poliklinik_list_cmd', {}],
    ['getConfig', [], 'get_app_config', {}],
    ['saveConfig', [{ printer_name: 'P' }], 'save_app_config', { config: { printer_name: 'P' } }],
    ['importConfigJson', ['{}'], 'import_config_json_cmd', { jsonContent: '{}' }],
    ['resetFactorySettings', [], 'reset_factory_settings_cmd', {}],
    ['checkAppConfigured', [], 'check_app_configured', {}],
    ['setKioskMode', [false], 'set_kiosk_mode_cmd', { enable: false }],
    ['testDbConnection', [{ host: 'h' }], 'test_db_connection', { config: { host: 'h' } }],
    ['testUpdaterEndpoint', ['https://u/latest.json'], 'test_updater_endpoint', { url: 'https://u/latest.json' }],
    ['downloadAndInstallDirectUpdate', ['https://u/s.exe'], 'download_and_install_direct_update', { downloadUrl: 'https://u/s.exe' }],
    ['getPasienInfo', ['000123'], 'get_pasien_info', { identifier: '000123' }],
    ['searchBookingUmum', ['000123'], 'search_booking_umum', { norm: '000123' }],
    ['processCheckinUmum', ['000123', 'D01', 'INT'], 'process_checkin_umum', { noRkmMedis: '000123', kdDokter: 'D01', kdPoli: 'INT' }],
    ['searchBookingMobileJkn', ['0001'], 'search_booking_mobilejkn', { identifier: '0001' }],
    ['searchRujukanBpjs', ['0301R', 'fkrtl'], 'search_rujukan_bpjs', { identifier: '0301R', jenisFaskes: 'fkrtl' }],
    ['checkBpjsFingerprint', ['0001112223334'], 'check_bpjs_fingerprint', { noKartu: '0001112223334' }],
    ['searchSuratKontrol', ['SK1'], 'search_surat_kontrol', { noSurat: 'SK1' }],
    ['processCheckinMobileJkn', [{ no_rawat: 'R1' }], 'process_checkin_mobilejkn', { payload: { no_rawat: 'R1' } }],
    ['submitSepDanRegistrasi', [{ noMR: '1' }], 'submit_sep_dan_registrasi', { payload: { noMR: '1' } }],
    ['launchSatuSehat', [], 'launch_satusehat', {}],
    ['launchFrista', [], 'launch_frista_cmd', { noKartu: '' }],
    ['launchBiometric', ['fingerprint'], 'launch_biometric_cmd', { jenis: 'fingerprint', noKartu: '' }],
    ['launchBiometric', ['frista', '0001'], 'launch_biometric_cmd', { jenis: 'frista', noKartu: '0001' }],
    ['warmupBiometrics', [], 'warmup_biometrics_cmd', {}],
    ['checkBiometricReadiness', [{ methods: 'none' }], 'check_biometric_readiness_cmd', { config: { methods: 'none' } }],
    ['pengajuanApprovalFingerprint', ['1', '2026-01-02', '3', 'k'], 'pengajuan_approval_fingerprint_cmd', { noKartu: '1', tglSep: '2026-01-02', noRm: '3', keterangan: 'k' }],
    ['pengajuanFingerprint', ['1', '2026-01-02', '3', 'k'], 'pengajuan_fingerprint_cmd', { noKartu: '1', tglSep: '2026-01-02', noRm: '3', keterangan: 'k' }],
    ['approvalFingerprint', ['1', '2026-01-02', '3', 'k'], 'approval_fingerprint_cmd', { noKartu: '1', tglSep: '2026-01-02', noRm: '3', keterangan: 'k' }],
    ['focusKioskWindow', [], 'focus_kiosk_window_cmd', {}],
    ['printTicket', [{ no_rawat: 'R1' }], 'print_ticket_cmd', { data: { no_rawat: 'R1' } }],
    ['getTotalAntrianLoket', [], 'get_total_antrian_loket_cmd', {}],
    ['ambilAntrianLoket', [], 'ambil_antrian_loket_cmd', {}],
  ];

  it('defines one method for each of the 31 backend commands', () => {
    expect(Object.keys(KioskApi)).toHaveLength(31);
    expect(new Set(calls.map(([method]) => method)).size).toBe(31);
  });

  it.each(calls)('%s sends its command with the argument keys unchanged', async (method, args, cmd, sent) => {
    shellPostMessage().mockResolvedValue(null);
    await KioskApi[method](...args);
    expect(sentCommands()).toEqual([{ cmd, args: sent }]);
  });

  it('resolves with the reply value', async () => {
    answerCommands({ get_total_antrian_loket_cmd: 7, get_app_config: { hospital: { name: 'RS X' } } });
    await expect(KioskApi.getTotalAntrianLoket()).resolves.toBe(7);
    await expect(KioskApi.getConfig()).resolves.toEqual({ hospital: { name: 'RS X' } });
  });

  const passingOn = calls
    .map(([method, args]) => [method, args])
    .filter(([method]) => !['getPoliklinikList', 'getConfig', 'checkAppConfigured', 'setKioskMode', 'focusKioskWindow'].includes(method));

  it.each(passingOn)('%s hands the backend text on as a plain string', async (method, args) => {
    const text = 'Gagal koneksi database SIMRS: Access denied';
    shellPostMessage().mockRejectedValue(new Error(text));
    const failure = await KioskApi[method](...args).then(
      () => 'resolved',
      (reason) => reason,
    );
    expect(failure).toBe(text);
  });

  it('falls back to defaults where the page must keep going', async () => {
    shellPostMessage().mockRejectedValue(new Error('invalid args `x` for command `y`: z'));
    await expect(KioskApi.getPoliklinikList()).resolves.toEqual([]);
    await expect(KioskApi.checkAppConfigured()).resolves.toBe(false);
    const config = await KioskApi.getConfig();
    expect(config).toEqual(fallbackConfig);
    config.hospital.name = 'edited';
    expect(fallbackConfig.hospital.name).toBe('RUMAH SAKIT UMUM');
  });

  it('only warns when the window cannot be switched or focused', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    shellPostMessage().mockRejectedValue(new Error('window gone'));
    await expect(KioskApi.setKioskMode(true)).resolves.toBeUndefined();
    await expect(KioskApi.focusKioskWindow()).resolves.toBeUndefined();
    expect(warn.mock.calls).toEqual([
      ['Gagal mengatur mode kiosk:', 'window gone'],
      ['Gagal fokuskan jendela KPS:', 'window gone'],
    ]);
  });

  it('resolves setKioskMode with nothing and focusKioskWindow with the reply on success', async () => {
    answerCommands({ set_kiosk_mode_cmd: null, focus_kiosk_window_cmd: 'focused' });
    await expect(KioskApi.setKioskMode(true)).resolves.toBeUndefined();
    await expect(KioskApi.focusKioskWindow()).resolves.toBe('focused');
  });
});

describe('backend events', () => {
  it('delivers emitted payloads to subscribers until they unsubscribe', async () => {
    const seen = [];
    const unlisten = await listenEvent('updater-progress', (event) => seen.push(event));
    window.__kpsEmit('updater-progress', { percentage: 40, status: 'Mengunduh... 40%' });
    window.__kpsEmit('other-event', { ignored: true });
    unlisten();
    window.__kpsEmit('updater-progress', { percentage: 90 });
    expect(seen).toEqual([
      { event: 'updater-progress', payload: { percentage: 40, status: 'Mengunduh... 40%' } },
    ]);
  });
});

describe('KioskApi in an ordinary browser', () => {
  let api;
  const saved = window.webkit;

  beforeEach(async () => {
    delete window.webkit;
    vi.resetModules();
    api = (await import('./KioskApi.js')).KioskApi;
  });

  afterEach(() => {
    window.webkit = saved;
  });

  it('keeps the defaulting and warning methods working', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(api.getConfig()).resolves.toEqual(fallbackConfig);
    await expect(api.getPoliklinikList()).resolves.toEqual([]);
    await expect(api.checkAppConfigured()).resolves.toBe(false);
    await expect(api.setKioskMode(true)).resolves.toBeUndefined();
    await expect(api.focusKioskWindow()).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledTimes(2);
    expect(warn.mock.calls[0][1].message).toBe(
      'Vestra is not available in browser preview for command: set_kiosk_mode_cmd',
    );
  });

  it('rejects every other method with an error naming its command', async () => {
    await expect(api.searchBookingUmum('1')).rejects.toThrow(
      new Error('Vestra is not available in browser preview for command: search_booking_umum'),
    );
    await expect(api.ambilAntrianLoket()).rejects.toThrow(
      'Vestra is not available in browser preview for command: ambil_antrian_loket_cmd',
    );
  });
});
