// Patient lookup by record number against the sample patients.
#include "db/queries/patients.h"

#include <gtest/gtest.h>

#include <ctime>

#include "test_database.h"

namespace kps::db {
namespace {

using testing::TestDatabase;

TEST(PatientLookup, ReadsThePatientWithDerivedFields) {
    TestDatabase db;
    auto found = get_pasien_by_norm(db.pool(), "000001");
    ASSERT_TRUE(found) << found.error();
    ASSERT_TRUE(found->has_value());
    const PatientRow& p = **found;
    EXPECT_EQ(p.no_rkm_medis, "000001");
    EXPECT_EQ(p.nm_pasien, "SITI AMINAH");
    EXPECT_EQ(p.no_ktp, "3374010101800001");
    EXPECT_EQ(p.no_peserta, "0001234567890");
    EXPECT_EQ(p.jk, "P");
    EXPECT_EQ(p.tgl_lahir, "1980-01-01");
    EXPECT_EQ(p.alamat, "JL. MAWAR 1, BULUSAN, TEMBALANG, KOTA SEMARANG");
    EXPECT_EQ(p.no_tlp, "081234567890");
    EXPECT_EQ(p.kd_pj, "BPJ");
    EXPECT_EQ(p.png_jawab, "BPJS KESEHATAN");
    EXPECT_EQ(p.status_daftar, "Lama");
    // Born on 1 January: the age is the years, months and days since the year began.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    EXPECT_EQ(p.umur_tahun, today.tm_year + 1900 - 1980);
    EXPECT_EQ(p.umur_bulan, today.tm_mon);
    EXPECT_EQ(p.umur_hari, today.tm_mday - 1);
}

TEST(PatientLookup, EdgeRowsTakeTheirDefaults) {
    TestDatabase db;
    db.exec(
        "SET FOREIGN_KEY_CHECKS=0; SET SESSION sql_mode='';"
        "INSERT INTO pasien (no_rkm_medis, nm_pasien, alamat, tgl_lahir, tgl_daftar, kd_pj, "
        "kd_kel, kd_kec, kd_kab, perusahaan_pasien, suku_bangsa, bahasa_pasien, cacat_fisik, "
        "kd_prop) VALUES "
        "('000004', 'NO REGION', 'JL. X', CURDATE(), CURDATE() - INTERVAL 1 DAY, 'ZZZ', 99, 98, "
        "97, '-', 1, 1, 1, 1)");
    auto pool = db.pool();

    struct Case {
        const char* norm;
        const char* alamat;
        const char* tgl_lahir;
        const char* status_daftar;
        const char* png_jawab;
    };
    const Case cases[] = {
        // Registered today: new patient.
        {"000002", "JL. MELATI 2, BULUSAN, TEMBALANG, KOTA SEMARANG", "1990-02-02", "Baru", "UMUM"},
        // No address, birth date or registration date.
        {"000003", "", "", "Lama", "PBI BPJS"},
        // Region codes and payer that match nothing; born today; registered yesterday.
        {"000004", "JL. X, , , ", nullptr, "Lama", ""},
    };
    for (const auto& c : cases) {
        auto found = get_pasien_by_norm(pool, c.norm);
        ASSERT_TRUE(found) << found.error();
        ASSERT_TRUE(found->has_value()) << c.norm;
        const PatientRow& p = **found;
        EXPECT_EQ(p.alamat, c.alamat) << c.norm;
        if (c.tgl_lahir != nullptr) {
            EXPECT_EQ(p.tgl_lahir, c.tgl_lahir) << c.norm;
        }
        EXPECT_EQ(p.status_daftar, c.status_daftar) << c.norm;
        EXPECT_EQ(p.png_jawab, c.png_jawab) << c.norm;
    }
    for (const char* ageless : {"000003", "000004"}) {
        const PatientRow p = **get_pasien_by_norm(pool, ageless);
        EXPECT_EQ(p.umur_tahun, 0) << ageless;
        EXPECT_EQ(p.umur_bulan, 0) << ageless;
        EXPECT_EQ(p.umur_hari, 0) << ageless;
    }
    EXPECT_EQ((*get_pasien_by_norm(pool, "000004"))->kd_pj, "ZZZ");
}

TEST(PatientLookup, AbsentPatientsAndFailuresAreTold) {
    TestDatabase db;
    auto pool = db.pool();
    for (const char* norm : {"999999", " 000001", ""}) {
        auto found = get_pasien_by_norm(pool, norm);
        ASSERT_TRUE(found) << found.error();
        EXPECT_FALSE(found->has_value()) << "'" << norm << "' is used exactly as passed";
    }
    db.exec("SET FOREIGN_KEY_CHECKS=0; DROP TABLE penjab");
    auto failed = get_pasien_by_norm(pool, "000001");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Table '" + db.params().database + ".penjab' doesn't exist");
}

TEST(PatientLookup, JsonKeepsTheFieldOrder) {
    TestDatabase db;
    const PatientRow p = **get_pasien_by_norm(db.pool(), "000003");
    const common::Json json = p;
    EXPECT_EQ(json.dump(),
              R"({"no_rkm_medis":"000003","nm_pasien":"CICI","no_ktp":"3374010303000003",)"
              R"("no_peserta":"0003333333333","jk":"P","tgl_lahir":"","alamat":"",)"
              R"("no_tlp":"","kd_pj":"A09","png_jawab":"PBI BPJS","status_daftar":"Lama",)"
              R"("umur_tahun":0,"umur_bulan":0,"umur_hari":0})");
}

}  // namespace
}  // namespace kps::db
