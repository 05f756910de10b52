// The clinic list and the row records handed to the page.
#include <gtest/gtest.h>

#include "db/queries/bookings.h"
#include "db/queries/poliklinik.h"
#include "db/queries/sep.h"
#include "test_database.h"

namespace kps::db {
namespace {

using testing::Sample;
using testing::TestDatabase;

TEST(ClinicList, ListsActiveClinicsByName) {
    TestDatabase db;
    db.exec("INSERT INTO poliklinik VALUES ('XYZ', NULL, 0, 0, '1')");
    auto clinics = get_poliklinik_list(db.pool());
    ASSERT_TRUE(clinics) << clinics.error();
    const common::Json json = *clinics;
    EXPECT_EQ(json.dump(),
              R"([{"kd_poli":"XYZ","nm_poli":""},{"kd_poli":"ANA","nm_poli":"Poli Anak"},)"
              R"({"kd_poli":"INT","nm_poli":"Poli Penyakit Dalam"}])");
}

TEST(ClinicList, EmptyAndFailing) {
    TestDatabase db(Sample::None);
    auto pool = db.pool();
    auto none = get_poliklinik_list(pool);
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());
    db.exec("SET FOREIGN_KEY_CHECKS=0; DROP TABLE poliklinik");
    auto failed = get_poliklinik_list(pool);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Gagal memuat data poliklinik: Table '" + db.params().database +
                                  ".poliklinik' doesn't exist");
}

TEST(RowRecords, SelfPayBookingReadsNullsAsEmptyTexts) {
    TestDatabase db;
    auto result = db.pool()->execute(
        "SELECT CONCAT(b.no_rkm_medis, '-', b.tanggal_periksa) AS no_booking, b.no_rkm_medis, "
        "p.nm_pasien, b.tanggal_periksa, b.kd_dokter, d.nm_dokter, b.kd_poli, pl.nm_poli, "
        "b.no_reg, b.status, b.kd_pj, NULL AS png_jawab "
        "FROM booking_registrasi b JOIN pasien p ON b.no_rkm_medis = p.no_rkm_medis "
        "JOIN dokter d ON b.kd_dokter = d.kd_dokter JOIN poliklinik pl ON b.kd_poli = pl.kd_poli");
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->rows.size(), 1u);
    const BookingUmumRow row = read_booking_umum_row(RowReader(*result, 0));
    const std::string today = *db.scalar("SELECT CURDATE()");
    const common::Json json = row;
    EXPECT_EQ(json.dump(), R"({"no_booking":"000002-)" + today +
                               R"(","no_rkm_medis":"000002","nm_pasien":"BUDI SANTOSO",)"
                               R"("tanggal_periksa":")" +
                               today +
                               R"(","kd_dokter":"D002","nm_dokter":"dr. Budi, Sp.A",)"
                               R"("kd_poli":"ANA","nm_poli":"Poli Anak","no_reg":"001",)"
                               R"("status":"Belum","kd_pj":"UMU","png_jawab":""})");

    auto undated = db.pool()->execute("SELECT NULL AS tanggal_periksa");
    EXPECT_EQ(read_booking_umum_row(RowReader(*undated, 0)).tanggal_periksa, "");
}

TEST(RowRecords, ControlLetterWithoutItsSepKeepsItsOwnFields) {
    TestDatabase db;
    db.exec(
        "SET SESSION sql_mode=''; INSERT INTO bridging_surat_kontrol_bpjs (no_sep, tgl_surat, "
        "no_surat, tgl_rencana, kd_dokter_bpjs, nm_dokter_bpjs, kd_poli_bpjs, nm_poli_bpjs) "
        "VALUES (NULL, '2026-01-05', 'SK-LONE', NULL, '12345', 'ANDI BPJS', 'INT', "
        "'PENYAKIT DALAM')");
    auto result = db.pool()->execute(
        "SELECT bsk.no_surat, bsk.no_sep, bsk.tgl_surat, bsk.tgl_rencana, bsk.kd_dokter_bpjs, "
        "bsk.nm_dokter_bpjs, bsk.kd_poli_bpjs, bsk.nm_poli_bpjs, bs.no_kartu, "
        "bs.nama_pasien AS nm_pasien, bs.nomr AS no_rkm_medis, bs.klsrawat AS kls_rawat "
        "FROM bridging_surat_kontrol_bpjs bsk LEFT JOIN bridging_sep bs ON bsk.no_sep = bs.no_sep "
        "WHERE bsk.no_surat IN ('SK-LONE', '0301R0011225K000777') ORDER BY bsk.no_surat");
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->rows.size(), 2u);
    const common::Json known = read_surat_kontrol_row(RowReader(*result, 0));
    const common::Json lone = read_surat_kontrol_row(RowReader(*result, 1));
    EXPECT_EQ(lone.dump(),
              R"({"no_surat":"SK-LONE","no_sep":"","tgl_surat":"2026-01-05","tgl_rencana":"",)"
              R"("kd_dokter_bpjs":"12345","nm_dokter_bpjs":"ANDI BPJS","kd_poli_bpjs":"INT",)"
              R"("nm_poli_bpjs":"PENYAKIT DALAM","no_kartu":"","nm_pasien":"","no_rkm_medis":"",)"
              R"("kls_rawat":""})");
    EXPECT_EQ(known["no_rkm_medis"], "000001");
    EXPECT_EQ(known["kls_rawat"], "3");
    EXPECT_EQ(known["nm_pasien"], "SITI AMINAH");
}

}  // namespace
}  // namespace kps::db
