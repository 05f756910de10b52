// Visit numbers, queue numbers, the visit row and the operation check.
#include "db/queries/registrations.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "test_database.h"

namespace kps::db {
namespace {

using testing::TestDatabase;

// A session on a pool of the test database; the pool stays open as long as the session.
struct Borrowed {
    explicit Borrowed(const TestDatabase& db) : pool(db.pool()), session(borrow(pool)) {}
    static Session borrow(const DbPool& pool) {
        auto session = Session::borrow(pool);
        if (!session) throw std::runtime_error(session.error().message);
        return std::move(*session);
    }
    DbPool pool;
    Session session;
};

void add_visit(const TestDatabase& db, const char* no_rawat, const char* date, const char* no_reg,
               const char* poli, const char* dokter) {
    db.exec(fmt::format(
        "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
        "no_rkm_medis, kd_poli, stts, stts_daftar, status_lanjut, kd_pj, status_bayar, "
        "status_poli) VALUES ('{}', '{}', '{}', '08:00:00', '{}', '000001', '{}', 'Belum', "
        "'Lama', 'Ralan', 'BPJ', 'Belum Bayar', 'Lama')",
        no_reg, no_rawat, date, dokter, poli));
}

TEST(VisitNumbers, FollowTheHighestSequenceOfTheDay) {
    TestDatabase db;
    Borrowed b(db);
    Session& pool = b.session;
    auto first = get_next_no_rawat(pool, "2026-01-05");
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(*first, "2026/01/05/000001");

    add_visit(db, "2026/01/05/000041", "2026-01-05", "001", "INT", "D001");
    add_visit(db, "2026/01/05/000007", "2026-01-05", "002", "INT", "D001");
    add_visit(db, "2026/01/06/000090", "2026-01-06", "001", "INT", "D001");
    EXPECT_EQ(get_next_no_rawat(pool, "2026-01-05"), "2026/01/05/000042");

    add_visit(db, "2026/01/05/999999", "2026-01-05", "003", "INT", "D001");
    EXPECT_EQ(get_next_no_rawat(pool, "2026-01-05"), "2026/01/05/1000000");
}

TEST(QueueNumbers, CountPerDayClinicAndDoctor) {
    TestDatabase db;
    Borrowed b(db);
    Session& pool = b.session;
    EXPECT_EQ(get_next_no_reg(pool, "2026-01-05", "INT", "D001"), "001");
    add_visit(db, "2026/01/05/000001", "2026-01-05", "009", "INT", "D001");
    add_visit(db, "2026/01/05/000002", "2026-01-05", "050", "ANA", "D001");  // other clinic
    add_visit(db, "2026/01/05/000003", "2026-01-05", "060", "INT", "D002");  // other doctor
    add_visit(db, "2026/01/04/000001", "2026-01-04", "070", "INT", "D001");  // other day
    EXPECT_EQ(get_next_no_reg(pool, "2026-01-05", "INT", "D001"), "010");
    add_visit(db, "2026/01/05/000004", "2026-01-05", "999", "INT", "D001");
    EXPECT_EQ(get_next_no_reg(pool, "2026-01-05", "INT", "D001"), "1000");
}

TEST(VisitNumbers, FailuresCarryTheClientsText) {
    TestDatabase db;
    Borrowed b(db);
    Session& pool = b.session;
    db.exec("SET FOREIGN_KEY_CHECKS=0; DROP TABLE reg_periksa");
    const std::string missing = "Table '" + db.params().database + ".reg_periksa' doesn't exist";
    EXPECT_EQ(get_next_no_rawat(pool, "2026-01-05").error().message, missing);
    EXPECT_EQ(get_next_no_reg(pool, "2026-01-05", "INT", "D001").error().message, missing);
}

RegPeriksaInsert self_pay_visit() {
    return RegPeriksaInsert{
        .no_reg = "001",
        .no_rawat = "2026/01/05/000001",
        .tgl_registrasi = "2026-01-05",
        .jam_reg = "08:15:30",
        .kd_dokter = "D002",
        .no_rkm_medis = "000002",
        .kd_poli = "ANA",
        .p_jawab = "BUDI SANTOSO",
        .almt_pj = "JL. MELATI 2",
        .hubunganpj = "DIRI SENDIRI",
        .biaya_reg = 15000.5,
        .stts = "Belum",
        .stts_daftar = "Lama",
        .status_lanjut = "Ralan",
        .kd_pj = "UMU",
        .umurdaftar = 35,
        .sttsumur = "Th",
        .status_bayar = "Belum Bayar",
        .status_poli = "Baru",
    };
}

TEST(VisitRow, IsWrittenWithEveryColumn) {
    TestDatabase db;
    Borrowed b(db);
    auto written = insert_reg_periksa(b.session, self_pay_visit());
    ASSERT_TRUE(written) << written.error().message;
    const auto rows = db.rows(
        "SELECT no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, no_rkm_medis, kd_poli, "
        "p_jawab, almt_pj, hubunganpj, biaya_reg, stts, stts_daftar, status_lanjut, kd_pj, "
        "umurdaftar, sttsumur, status_bayar, status_poli FROM reg_periksa "
        "WHERE no_rawat = '2026/01/05/000001'");
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::optional<std::string>> expected = {"001",          "2026/01/05/000001",
                                                              "2026-01-05",   "08:15:30",
                                                              "D002",         "000002",
                                                              "ANA",          "BUDI SANTOSO",
                                                              "JL. MELATI 2", "DIRI SENDIRI",
                                                              "15000.5",      "Belum",
                                                              "Lama",         "Ralan",
                                                              "UMU",          "35",
                                                              "Th",           "Belum Bayar",
                                                              "Baru"};
    EXPECT_EQ(rows[0], expected);
}

TEST(VisitRow, RefusedWritesAreReportedAndLeaveNoRow) {
    TestDatabase db;
    Borrowed b(db);
    Session& pool = b.session;
    ASSERT_TRUE(insert_reg_periksa(pool, self_pay_visit()));
    auto duplicate = insert_reg_periksa(pool, self_pay_visit());
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().code, kErDuplicateEntry);
    EXPECT_EQ(duplicate.error().message, "Duplicate entry '2026/01/05/000001' for key 'PRIMARY'");

    RegPeriksaInsert bad_status = self_pay_visit();
    bad_status.no_rawat = "2026/01/05/000002";
    bad_status.stts_daftar = "Unknown";
    auto refused = insert_reg_periksa(pool, bad_status);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Data truncated for column 'stts_daftar' at row 1");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM reg_periksa WHERE no_rawat = '2026/01/05/000002'"),
              "0");
}

TEST(OperationRecord, IsFoundInEitherTable) {
    TestDatabase db;
    auto pool = db.pool();
    const std::string today = *db.scalar("SELECT DATE_FORMAT(CURDATE(), '%Y/%m/%d')");
    const std::string reported = today + "/000010";
    const std::string operated = today + "/000012";
    db.exec(fmt::format(
        "SET SESSION sql_mode='';"
        "INSERT INTO paket_operasi (kode_paket, nm_perawatan) VALUES ('P1', 'Appendektomi');"
        "INSERT INTO laporan_operasi (no_rawat, tanggal, laporan_operasi) VALUES "
        "('{}', NOW(), 'ok');"
        "INSERT INTO operasi (no_rawat, tgl_operasi, operator1, operator2, operator3, "
        "dokter_anak, dokter_anestesi, kode_paket) VALUES ('{}', NOW(), 'D001', 'D001', 'D001', "
        "'D001', 'D001', 'P1')",
        reported, operated));
    EXPECT_TRUE(has_operasi_record(pool, reported));
    EXPECT_TRUE(has_operasi_record(pool, operated));
    EXPECT_FALSE(has_operasi_record(pool, today + "/000011"));
    EXPECT_FALSE(has_operasi_record(pool, ""));
    db.exec("DROP TABLE laporan_operasi");
    EXPECT_FALSE(has_operasi_record(pool, operated)) << "a failed statement counts as none";
}

}  // namespace
}  // namespace kps::db
