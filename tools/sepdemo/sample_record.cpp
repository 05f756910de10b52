#include "sample_record.h"

namespace kps::sepdemo {

kps::pdf::SepPrintData sample_sep_record() {
    kps::pdf::SepPrintData d;
    d.no_sep = "9999R0010826V000001";  // a made-up provider code, then the SEP serial
    d.tgl_sep = "2026-08-19";
    d.no_kartu = "0001234567890";
    d.no_rm = "999999";
    d.nama_peserta = "PASIEN DUMMY CONTOH";
    d.tgl_lahir = "1990-01-01";
    d.no_telepon = "081234567890";
    d.sub_spesialis = "PENYAKIT DALAM";
    d.dokter = "dr. Contoh Dokter, Sp.PD";
    d.faskes_perujuk = "PUSKESMAS CONTOH";
    d.diagnosa_awal = "Dyspepsia";
    d.catatan = "KONTROL ULANG POLIKLINIK";
    d.no_rawat = "2026/08/19/000001";
    d.no_reg = "001";
    d.peserta = "BPJS SULVAKI";
    d.jns_rawat = "Rawat Jalan";
    d.jns_kunjungan = "Kunjungan Kontrol(ulangan)";
    d.poli_perujuk = "-";
    d.kls_hak = "Kelas 3";
    d.kls_rawat = "";
    d.penjamin = "BPJS Kesehatan";
    d.cetakan_ke = 1;
    d.waktu_cetak = "19/08/2026 4:58:00 PM";
    d.nama_rs = "RUMAH SAKIT DERVANTA";
    d.kabupaten = "Dervanta";  // bare: the page adds "Kabupaten/Kota"
    d.tgl_ttd = "2026-08-19";
    return d;
}

}  // namespace kps::sepdemo
