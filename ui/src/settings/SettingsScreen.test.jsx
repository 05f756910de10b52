import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { SoundFeedback } from '../shared/SoundFeedback.js';
import { answerCommands, resetShell, sentCommands } from '../test/shell.js';
import { EXPORT_CONFIRM_TEXT } from './exportConfig.js';
import SettingsScreen from './SettingsScreen.jsx';
import { PORT_RANGE_TEXT, SVG_TOO_LARGE_TEXT } from './settingsRules.js';

const STORED = {
  database: { host: 'db.rs', port: 3306, user: 'kps', password: 'rahasia', database: 'sik' },
  bpjs: { cons_id: '123', secret_key: 's', user_key: 'u', base_url_vclaim: '   ', base_url_antrean: 'http://a' },
  satusehat: { host_hybrid_web: 'h', port_web: '80', hybrid_web: 'webapps', default_agent_nik: '1' },
  hospital: { name: 'RSUD', location: 'admisi', logo: '/logo-hospital.png' },
  printer_name: 'POS-58',
};

const blobText = (blob) =>
  new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.readAsText(blob);
  });
const settle = () => act(async () => {});
const calls = (name) => sentCommands().filter(({ cmd }) => cmd === name);
const tab = (label) => fireEvent.click(screen.getByRole('tab', { name: label }));

async function openSettings(replies = {}) {
  answerCommands({ get_app_config: STORED, set_kiosk_mode_cmd: null, get_poliklinik_list_cmd: [], ...replies });
  const back = vi.fn();
  render(<SettingsScreen onBackToHome={back} />);
  await settle();
  return back;
}

beforeEach(() => {
  resetShell();
  vi.spyOn(SoundFeedback, 'playClick').mockImplementation(() => {});
});

describe('SettingsScreen', () => {
  it('saves the completed working copy and applies its placement', async () => {
    await openSettings({ save_app_config: null });
    fireEvent.click(screen.getByText('SIMPAN KONFIGURASI'));
    await settle();
    const [saved] = calls('save_app_config');
    expect(saved.args.config.security).toEqual({ admin_pin: '5807', officer_pin: '5807' });
    expect(saved.args.config.bpjs.base_url_vclaim).toBe(`${import.meta.env.VITE_KPS_INSURER_HOST}/vclaim-rest`);
    expect(saved.args.config.satusehat).toEqual(STORED.satusehat);
    expect(calls('set_kiosk_mode_cmd').map(({ args }) => args)).toEqual([{ enable: false }]);
    expect(screen.getByText('Konfigurasi Disimpan')).toBeTruthy();
  });

  it('reports a failed save with its own sentence, not the backend text, and keeps the edits', async () => {
    await openSettings({ save_app_config: new Error('Permission denied (os error 13)') });
    tab('Keamanan & PIN');
    fireEvent.change(screen.getAllByPlaceholderText('••••')[0], { target: { value: '12a34' } });
    fireEvent.click(screen.getByText('SIMPAN KONFIGURASI'));
    await settle();
    expect(screen.getByText('Gagal Menyimpan')).toBeTruthy();
    expect(screen.getByText('Terjadi kesalahan saat menulis file konfigurasi.')).toBeTruthy();
    expect(calls('set_kiosk_mode_cmd')).toHaveLength(0);
    expect(calls('save_app_config')[0].args.config.security.admin_pin).toBe('1234');
  });

  it('exports only after confirmation, as a blob file named config.json holding unsaved edits', async () => {
    await openSettings();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    const blobs = [];
    URL.createObjectURL = vi.fn((blob) => {
      blobs.push(blob);
      return 'blob:kps/1';
    });
    URL.revokeObjectURL = vi.fn();
    const clicked = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function record() {
      clicked.links.push([this.href, this.download]);
    });
    clicked.links = [];

    fireEvent.click(screen.getByTitle('Ekspor konfigurasi saat ini ke berkas config.json untuk disalin ke kiosk lain'));
    expect(confirm).toHaveBeenCalledWith(EXPORT_CONFIRM_TEXT);
    expect(clicked.links).toEqual([]);

    tab('Database MySQL');
    fireEvent.change(screen.getByLabelText('Host Server MySQL'), { target: { value: 'db-baru ' } });
    fireEvent.click(screen.getByTitle('Ekspor konfigurasi saat ini ke berkas config.json untuk disalin ke kiosk lain'));
    expect(clicked.links).toEqual([['blob:kps/1', 'config.json']]);
    const text = await blobText(blobs[0]);
    expect(text).toBe(JSON.stringify(JSON.parse(text), null, 2));
    expect(JSON.parse(text).database).toEqual({ ...STORED.database, host: 'db-baru ' });
    expect(screen.getByText('Ekspor Berhasil')).toBeTruthy();
    expect(screen.getByText(/dikirim ke folder Unduhan/)).toBeTruthy();
  });

  it('imports a file into the working copy, and keeps everything on a refused file', async () => {
    const imported = { ...STORED, hospital: { name: 'RS IMPOR' } };
    const replies = [imported, 'Format berkas JSON tidak valid: missing field `satusehat`'];
    await openSettings({
      import_config_json_cmd: () => {
        const reply = replies.shift();
        return typeof reply === 'string' ? new Error(reply) : reply;
      },
    });
    const chooser = screen.getByTestId('import-file');
    const file = new File(['{"x":1}'], 'config.json', { type: 'application/json' });
    fireEvent.change(chooser, { target: { files: [file] } });
    expect(await screen.findByText('Impor Berhasil!')).toBeTruthy();
    expect(calls('import_config_json_cmd')[0].args).toEqual({ jsonContent: '{"x":1}' });
    fireEvent.click(screen.getByText('MENGERTI'));
    tab('Profil Faskes & Printer');
    expect(screen.getByLabelText('Nama Rumah Sakit').value).toBe('RS IMPOR');

    fireEvent.change(chooser, { target: { files: [file] } });
    expect(await screen.findByText('Format Tidak Sesuai')).toBeTruthy();
    expect(calls('import_config_json_cmd')).toHaveLength(2);
    expect(screen.getByText('Gagal membaca berkas JSON konfigurasi.')).toBeTruthy();
    expect(screen.getByLabelText('Nama Rumah Sakit').value).toBe('RS IMPOR');
  });

  it('refuses a port outside 1–65535 at the field and keeps the last good port', async () => {
    await openSettings({ save_app_config: null });
    tab('Database MySQL');
    const port = screen.getByLabelText('Port');
    fireEvent.change(port, { target: { value: '70000' } });
    expect(screen.getByRole('alert').textContent).toBe(PORT_RANGE_TEXT);
    fireEvent.click(screen.getByText('SIMPAN KONFIGURASI'));
    await settle();
    expect(calls('save_app_config')[0].args.config.database.port).toBe(3306);
    fireEvent.click(screen.getByText('MENGERTI'));

    fireEvent.change(port, { target: { value: '3307' } });
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.change(port, { target: { value: '' } });
    expect(port.value).toBe('3306');
    fireEvent.change(port, { target: { value: '3310' } });
    fireEvent.click(screen.getByText('SIMPAN KONFIGURASI'));
    await settle();
    expect(calls('save_app_config')[1].args.config.database.port).toBe(3310);
  });

  it('shows the test result of the values as typed and clears it when the tab is left', async () => {
    await openSettings({ test_db_connection: new Error('Gagal terhubung ke database MySQL: Access denied') });
    tab('Database MySQL');
    fireEvent.click(screen.getByText('Uji Koneksi Database'));
    await settle();
    expect(calls('test_db_connection')[0].args).toEqual({ config: STORED.database });
    expect(screen.getByTestId('db-test-result').textContent).toBe('Koneksi GAGAL: Gagal terhubung ke database MySQL: Access denied');
    tab('Menu Layanan Kiosk');
    tab('Database MySQL');
    expect(screen.queryByTestId('db-test-result')).toBeNull();
  });

  it('refuses an SVG logo over 200 KB and stores a smaller one as its own data address', async () => {
    await openSettings({ save_app_config: null });
    tab('Profil Faskes & Printer');
    const chooser = screen.getByTestId('logo-file');
    const big = new File(['<svg/>'.padEnd(200 * 1024 + 1, ' ')], 'big.svg', { type: 'image/svg+xml' });
    fireEvent.change(chooser, { target: { files: [big] } });
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(SVG_TOO_LARGE_TEXT);
    expect(screen.getByTestId('logo-badge').textContent).toBe('Logo Bawaan Sistem');

    const small = new File(['<svg xmlns="http://www.w3.org/2000/svg"/>'], 'logo.svg', { type: 'image/svg+xml' });
    fireEvent.change(chooser, { target: { files: [small] } });
    await waitFor(() => expect(screen.getByTestId('logo-badge').textContent).toBe('Logo Kustom'));
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByText('SIMPAN KONFIGURASI'));
    await settle();
    expect(calls('save_app_config')[0].args.config.hospital.logo).toMatch(/^data:image\/svg\+xml;base64,/);
  });

  it('shows only the latest biometric readiness answer', async () => {
    const answers = [];
    await openSettings({
      get_app_config: { ...STORED, biometric: { methods: 'none', user_finger: '', password_finger: '' } },
      check_biometric_readiness_cmd: () => new Promise((resolve) => answers.push(resolve)),
    });
    tab('BPJS VClaim & Antrean');
    expect(calls('check_biometric_readiness_cmd')).toHaveLength(0);
    fireEvent.change(screen.getByLabelText('Metode yang tersedia'), { target: { value: 'both' } });
    await settle();
    fireEvent.change(screen.getByLabelText('Username Petugas BPJS'), { target: { value: 'petugas' } });
    await settle();
    expect(calls('check_biometric_readiness_cmd').map(({ args }) => args.config.user_finger)).toEqual(['', 'petugas']);
    await act(async () => answers[1](['Kredensial biometrik belum lengkap.']));
    await act(async () => answers[0](['Aplikasi FRISTA tidak ditemukan.', 'Kredensial biometrik belum lengkap.']));
    expect(screen.getByTestId('biometric-readiness').textContent).toBe('Kredensial biometrik belum lengkap.');
  });

  it('leaves with "Kembali"', async () => {
    const back = await openSettings();
    fireEvent.click(screen.getByText('Kembali'));
    expect(back).toHaveBeenCalledTimes(1);
  });
});

describe('SettingsScreen left alone', () => {
  it('goes home after 3 minutes without a touch, showing the countdown over the last 30 s; a touch starts again', async () => {
    vi.useFakeTimers();
    const back = await openSettings({ save_app_config: null });
    const advance = (ms) => act(() => vi.advanceTimersByTime(ms));
    const countdown = () => screen.queryByTestId('idle-countdown');

    advance(149_000);
    expect(countdown()).toBeNull();
    advance(1000);
    expect(countdown().textContent).toBe('Sisa Waktu:30s');
    fireEvent.pointerDown(document.body);
    expect(countdown()).toBeNull();
    advance(149_000);
    expect(countdown()).toBeNull();
    // With an alert open over the screen it still counts, and goes home with the alert.
    fireEvent.click(screen.getByText('SIMPAN KONFIGURASI'));
    await settle();
    screen.getByText('Konfigurasi Disimpan');
    advance(179_000);
    expect(back).not.toHaveBeenCalled();
    expect(countdown().textContent).toBe('Sisa Waktu:1s');
    advance(1000);
    expect(back).toHaveBeenCalledTimes(1);
  });
});
