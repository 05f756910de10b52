-- Rows that let a newcomer finish each check-in road of the demo (loaded by scripts/run after
-- the test sample rows). Dates are relative to CURDATE().
--   Mobile JKN: patient 000004 DEWI LESTARI, card 0004444444444, booking DEMO001 for today's
--               visit .../000040 at Poli Penyakit Dalam (registration row included).
--   Self-pay:   patient 000002 BUDI SANTOSO, booked for today at Poli Anak (sample rows).
SET SESSION sql_mode = '';
SET @today = CURDATE();
SET @d_today = DATE_FORMAT(@today, '%Y/%m/%d');

INSERT INTO pasien (no_rkm_medis, nm_pasien, no_ktp, jk, tgl_lahir, alamat, tgl_daftar, no_tlp,
                    kd_pj, no_peserta, kd_kel, kd_kec, kd_kab, perusahaan_pasien, suku_bangsa,
                    bahasa_pasien, cacat_fisik, kd_prop) VALUES
  ('000004', 'DEWI LESTARI', '3374010404850004', 'P', '1985-04-04', 'JL. KENANGA 4',
   '2019-01-10', '081344445555', 'BPJ', '0004444444444', 1, 1, 1, '-', 1, 1, 1, 1);

INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, no_rkm_medis,
                         kd_poli, p_jawab, almt_pj, hubunganpj, stts, stts_daftar,
                         status_lanjut, kd_pj, umurdaftar, sttsumur, status_bayar, status_poli)
  VALUES ('007', CONCAT(@d_today, '/000040'), @today, '07:30:00', 'D001', '000004', 'INT',
          'DEWI LESTARI', 'JL. KENANGA 4', 'DIRI SENDIRI', 'Belum', 'Lama', 'Ralan', 'BPJ', 41,
          'Th', 'Belum Bayar', 'Lama');

INSERT INTO referensi_mobilejkn_bpjs (nobooking, no_rawat, nomorkartu, nik, nohp, kodepoli,
                                      pasienbaru, norm, tanggalperiksa, kodedokter, jampraktek,
                                      jeniskunjungan, nomorreferensi, nomorantrean, angkaantrean,
                                      estimasidilayani, sisakuotajkn, kuotajkn, sisakuotanonjkn,
                                      kuotanonjkn, status, validasi, statuskirim) VALUES
  ('DEMO001', CONCAT(@d_today, '/000040'), '0004444444444', '3374010404850004', '081344445555',
   'INT', '0', '000004', @today, '12345', '08:00-12:00', '1 (Rujukan FKTP)',
   '0301U0011226P000404', 'INT-007', '7', '0', 23, 30, 23, 30, 'Belum', '0000-00-00 00:00:00',
   'Belum');
