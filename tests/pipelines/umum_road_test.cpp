// The self-pay check-in end to end, and the numbering of visits under the day's lock.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "checkin/visit_registration.h"
#include "checkin_road.h"
#include "test_printer.h"

namespace kps::checkin::testing {
namespace {

std::string scalar(CheckinRoad& road, const std::string& sql) {
    return road.db().scalar(sql).value_or("<none>");
}

const Json kBudiAtPoliAnak = {{"noRkmMedis", "000002"}, {"kdDokter", "D002"}, {"kdPoli", "ANA"}};

TEST(UmumRoad, RegistersTheVisitMarksTheBookingAndPrintsTheTicket) {
    kps::testing::TestPrinter printer("kps-umum");
    CheckinRoad road;
    road.config().hospital.auto_print_barcode = true;
    road.config().printer_name = printer.name();
    road.save();
    const auto r = road.run("process_checkin_umum", kBudiAtPoliAnak);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const Json ticket = answer(r)["ok"];
    const std::string no_rawat = visit_of_today("000041");
    EXPECT_EQ(ticket,
              Json::parse(R"({"nama_rs":"RSU KEROVANA","alamat_rs":"Jl. Sulvaki 1",)"
                          R"("no_rawat":")" +
                          no_rawat +
                          R"(","no_reg":"006",)"
                          R"("tgl_registrasi":")" +
                          today() + R"(","jam_reg":)" + ticket["jam_reg"].dump() +
                          R"(,"no_rkm_medis":"000002","nm_pasien":"BUDI SANTOSO",)"
                          R"("tgl_lahir":"1990-02-02","jk":"L","umur":)" +
                          ticket["umur"].dump() +
                          R"(,"poli":"Poli Anak","dokter":"dr. Budi, Sp.A","penjab":"UMUM",)"
                          R"("no_sep":null,"no_rujukan":null,"diagnosa":null})"));
    const auto visit = road.db().rows(
        "SELECT no_reg, kd_poli, kd_dokter, kd_pj, stts_daftar, status_poli, p_jawab FROM "
        "reg_periksa WHERE no_rawat = '" +
        no_rawat + "'");
    ASSERT_EQ(visit.size(), 1u);
    EXPECT_EQ(visit[0], (std::vector<std::optional<std::string>>{"006", "ANA", "D002", "UMU",
                                                                 "Baru", "Lama", "BUDI SANTOSO"}));
    EXPECT_EQ(scalar(road, "SELECT status FROM booking_registrasi WHERE no_rkm_medis = '000002'"),
              "Terdaftar");
    const auto job = printer.next_job();
    ASSERT_TRUE(job) << r.err;
    EXPECT_NE(job->find("BUDI SANTOSO"), std::string::npos);
    EXPECT_NE(job->find(no_rawat), std::string::npos);
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] Generate No. Rawat: " + no_rawat + ", No. Reg: 006\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] ✅ Sukses check-in UMUM untuk BUDI SANTOSO\n"),
              std::string::npos);
}

TEST(UmumRoad, UnknownPatientIsRefusedAndLogged) {
    CheckinRoad road;
    const auto r = road.run("process_checkin_umum",
                            {{"noRkmMedis", "999999"}, {"kdDokter", "D002"}, {"kdPoli", "ANA"}});
    const std::string text = "Data pasien dengan No. RM 999999 tidak ditemukan di database SIMRS";
    EXPECT_EQ(answer(r), Json({{"error", text}}));
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] ❌ " + text + "\n"), std::string::npos);
}

// The arguments are read in their order: the first that is missing ends the call unrun.
TEST(UmumRoad, MissingArgumentIsRejectedBeforeTheBody) {
    CheckinRoad road;
    const auto r = road.run("process_checkin_umum", {{"noRkmMedis", "000002"}, {"kdPoli", 7}});
    EXPECT_EQ(answer(r), Json({{"error",
                                "invalid args `kdDokter` for command `process_checkin_umum`: "
                                "command process_checkin_umum missing required key kdDokter"}}));
    EXPECT_EQ(r.err.find("Memproses check-in UMUM"), std::string::npos) << r.err;
}

// The visit and its booking stand or fall together: a retry after a failed booking update
// cannot create a second visit.
TEST(UmumRoad, FailedBookingUpdateLeavesNoVisit) {
    CheckinRoad road;
    road.db().exec(
        "CREATE TRIGGER refuse_booking BEFORE UPDATE ON booking_registrasi FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'booking terkunci'");
    const auto r = road.run("process_checkin_umum", kBudiAtPoliAnak);
    EXPECT_EQ(answer(r), Json({{"error", "Gagal update booking: booking terkunci"}})) << r.err;
    EXPECT_EQ(scalar(road, "SELECT count(*) FROM reg_periksa WHERE no_rkm_medis = '000002'"), "0");
    EXPECT_EQ(scalar(road, "SELECT status FROM booking_registrasi WHERE no_rkm_medis = '000002'"),
              "Belum");
}

// Kiosks checking in different patients at the same moment never share a visit number.
TEST(UmumRoad, ConcurrentCheckinsGetDistinctNumbers) {
    CheckinRoad road;
    constexpr int kKiosks = 6;
    // Six more self-paying patients like 000002: 000101 to 000106.
    road.db().exec(
        "CREATE TEMPORARY TABLE twin AS SELECT * FROM pasien WHERE no_rkm_medis = '000002'; "
        "UPDATE twin SET no_rkm_medis = '000101'; INSERT INTO pasien SELECT * FROM twin; "
        "UPDATE twin SET no_rkm_medis = '000102'; INSERT INTO pasien SELECT * FROM twin; "
        "UPDATE twin SET no_rkm_medis = '000103'; INSERT INTO pasien SELECT * FROM twin; "
        "UPDATE twin SET no_rkm_medis = '000104'; INSERT INTO pasien SELECT * FROM twin; "
        "UPDATE twin SET no_rkm_medis = '000105'; INSERT INTO pasien SELECT * FROM twin; "
        "UPDATE twin SET no_rkm_medis = '000106'; INSERT INTO pasien SELECT * FROM twin");
    std::vector<tools::ProcessResult> results(kKiosks);
    std::vector<std::thread> kiosks;
    for (int i = 0; i < kKiosks; ++i) {
        kiosks.emplace_back([&, i] {
            Json args = kBudiAtPoliAnak;
            args["noRkmMedis"] = "00010" + std::to_string(i + 1);
            results[i] = road.run("process_checkin_umum", args);
        });
    }
    for (auto& k : kiosks) k.join();
    std::set<std::string> visits, queue;
    for (const auto& r : results) {
        const Json ticket = answer(r)["ok"];
        ASSERT_TRUE(ticket.is_object()) << r.out << r.err;
        visits.insert(ticket["no_rawat"].get<std::string>());
        queue.insert(ticket["no_reg"].get<std::string>());
    }
    EXPECT_EQ(visits.size(), static_cast<std::size_t>(kKiosks));
    EXPECT_EQ(queue.size(), static_cast<std::size_t>(kKiosks));
    EXPECT_EQ(scalar(road, "SELECT count(*) FROM reg_periksa WHERE no_rkm_medis LIKE '0001__'"),
              std::to_string(kKiosks));
}

// The numbers, time and codes of the patient's visits of today with D002 at ANA.
std::vector<std::vector<std::optional<std::string>>> budi_visits(CheckinRoad& road) {
    return road.db().rows(
        "SELECT no_rawat, no_reg, jam_reg, kd_dokter, kd_poli FROM reg_periksa WHERE "
        "no_rkm_medis = '000002' AND tgl_registrasi = CURDATE()");
}

// A patient who checks the same booking in again (the receipt screen was lost) gets the
// visit already written, not a second one.
TEST(UmumRoad, CheckingInAgainGivesTheSameTicketAndWritesNothing) {
    CheckinRoad road;
    const auto first = road.run("process_checkin_umum", kBudiAtPoliAnak);
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    road.db().exec("UPDATE booking_registrasi SET status = 'Belum'");  // to see it stays
    const auto again = road.run("process_checkin_umum", kBudiAtPoliAnak);
    ASSERT_EQ(again.exit_code, 0) << again.out << again.err;
    EXPECT_EQ(answer(again)["ok"], answer(first)["ok"]);
    EXPECT_EQ(budi_visits(road).size(), 1u);
    EXPECT_EQ(scalar(road, "SELECT status FROM booking_registrasi WHERE no_rkm_medis = '000002'"),
              "Belum");
    EXPECT_EQ(again.err.find("Generate No. Rawat"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("[VESTRA-BACKEND] ℹ️ Pasien RM 000002 sudah terdaftar hari ini di "
                             "poli ANA dengan dokter D002: No. Rawat " +
                             answer(first)["ok"]["no_rawat"].get<std::string>() +
                             ", No. Reg 006. Tiket kunjungan itu diberikan lagi.\n"),
              std::string::npos)
        << again.err;
    // A visit cancelled at the desk stands for nothing: the next check-in writes a new one.
    road.db().exec("UPDATE reg_periksa SET stts = 'Batal' WHERE no_rkm_medis = '000002'");
    const auto after_cancel = road.run("process_checkin_umum", kBudiAtPoliAnak);
    ASSERT_EQ(after_cancel.exit_code, 0) << after_cancel.out << after_cancel.err;
    EXPECT_EQ(answer(after_cancel)["ok"]["no_reg"], "007");
    EXPECT_EQ(budi_visits(road).size(), 2u);
}

// Two kiosks with the same booking at the same moment: one visit, and both show its ticket.
TEST(UmumRoad, TwoKiosksAtOnceWriteOneVisit) {
    CheckinRoad road;
    tools::ProcessResult a, b;
    std::thread first([&] { a = road.run("process_checkin_umum", kBudiAtPoliAnak); });
    std::thread second([&] { b = road.run("process_checkin_umum", kBudiAtPoliAnak); });
    first.join();
    second.join();
    ASSERT_EQ(a.exit_code, 0) << a.out << a.err;
    ASSERT_EQ(b.exit_code, 0) << b.out << b.err;
    EXPECT_EQ(answer(a)["ok"], answer(b)["ok"]);
    const auto visits = budi_visits(road);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0][0], answer(a)["ok"]["no_rawat"].get<std::string>());
}

// The database compares codes without regard to case, accents or trailing blanks; the visit
// row carries the codes as the hospital stores them, whatever spelling was sent.
TEST(UmumRoad, VisitCarriesTheStoredCodes) {
    const std::vector<std::pair<std::string, std::string>> spellings = {
        {"d002", "ana"}, {"D002 ", "\u00C0NA"}, {"d002  ", "\u00E0na "}};
    for (const auto& [dokter, poli] : spellings) {
        CheckinRoad road;
        const auto r = road.run("process_checkin_umum",
                                {{"noRkmMedis", "000002"}, {"kdDokter", dokter}, {"kdPoli", poli}});
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        const auto visits = budi_visits(road);
        ASSERT_EQ(visits.size(), 1u) << dokter << "/" << poli;
        EXPECT_EQ(visits[0][3], "D002") << dokter;
        EXPECT_EQ(visits[0][4], "ANA") << poli;
        EXPECT_EQ(answer(r)["ok"]["dokter"], "dr. Budi, Sp.A");
        EXPECT_EQ(answer(r)["ok"]["poli"], "Poli Anak");
        EXPECT_EQ(scalar(road,
                         "SELECT status FROM booking_registrasi WHERE no_rkm_medis = "
                         "'000002'"),
                  "Terdaftar");
    }
}

// A record number or code that no row has (or that the Latin-1 tables cannot even hold)
// ends the check-in with its own message before anything is written.
TEST(UmumRoad, UnknownOrUnstorableArgumentsAreRefusedBeforeWriting) {
    CheckinRoad road;
    struct Case {
        Json args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{{"noRkmMedis", "00000\u0662"}, {"kdDokter", "D002"}, {"kdPoli", "ANA"}},
         "Data pasien dengan No. RM 00000\u0662 tidak ditemukan di database SIMRS"},
        {{{"noRkmMedis", "000002"}, {"kdDokter", "D00\u0662"}, {"kdPoli", "ANA"}},
         "Data dokter dengan kode D00\u0662 tidak ditemukan di database SIMRS"},
        {{{"noRkmMedis", "000002"}, {"kdDokter", "D002"}, {"kdPoli", "AN\u0100"}},
         "Data poliklinik dengan kode AN\u0100 tidak ditemukan di database SIMRS"},
        {{{"noRkmMedis", "000002"}, {"kdDokter", "D009"}, {"kdPoli", "ANA"}},
         "Data dokter dengan kode D009 tidak ditemukan di database SIMRS"},
        {{{"noRkmMedis", "000002"}, {"kdDokter", "D002"}, {"kdPoli", "ZZZ"}},
         "Data poliklinik dengan kode ZZZ tidak ditemukan di database SIMRS"},
    };
    for (const auto& c : cases) {
        const auto r = road.run("process_checkin_umum", c.args);
        EXPECT_EQ(answer(r), Json({{"error", c.error}})) << r.err;
        EXPECT_NE(r.err.find("[VESTRA-BACKEND] ❌ " + c.error + "\n"), std::string::npos) << r.err;
    }
    EXPECT_EQ(budi_visits(road).size(), 0u);
    EXPECT_EQ(scalar(road, "SELECT status FROM booking_registrasi WHERE no_rkm_medis = '000002'"),
              "Belum");
}

// Without the hospital database no check-in starts: the SEP check-ins name the database in
// their text, the self-pay check-in passes the pool's text on.
TEST(CheckinRoads, UnreachableDatabaseEndsEachCheckinWithItsText) {
    CheckinRoad road;
    road.config().database.port = 1;  // nothing listens there
    road.save();
    const std::string pool_text = "Gagal terhubung ke database MySQL: ";
    const std::vector<std::pair<std::string, Json>> calls = {
        {"process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}}},
        {"submit_sep_dan_registrasi", {{"payload", onsite_payload("000004", "0004444444444")}}},
        {"process_checkin_umum", kBudiAtPoliAnak},
    };
    for (const auto& [command, args] : calls) {
        const auto r = road.run(command, args);
        const std::string error = answer(r).value("error", "");
        const std::string prefix = command == "process_checkin_umum"
                                       ? pool_text
                                       : "Koneksi database SIMRS gagal: " + pool_text;
        EXPECT_TRUE(error.starts_with(prefix)) << command << ": " << error;
    }
    EXPECT_TRUE(road.insurer().journal().empty());
}

// A desk application that numbers without the lock takes the number between our read and our
// insert: the duplicate is retried with fresh numbers.
TEST(VisitNumbering, DuplicateVisitNumberIsRetriedWithFreshNumbers) {
    db::testing::TestDatabase database;
    const db::DbPool pool = database.pool();
    const std::string date = today();
    db::RegPeriksaInsert row{.tgl_registrasi = date,
                             .jam_reg = "10:00:00",
                             .kd_dokter = "D002",
                             .no_rkm_medis = "000002",
                             .kd_poli = "ANA",
                             .kd_pj = "UMU",
                             .status_bayar = "Belum Bayar",
                             .status_poli = "Lama"};
    row.stts = "Belum";
    row.stts_daftar = "Lama";
    row.status_lanjut = "Ralan";
    row.sttsumur = "Th";
    std::vector<std::string> numbers;
    auto written = register_numbered_visit(
        pool, database.params().database, row, [&](const db::RegPeriksaInsert& v) {
            numbers.push_back(v.no_rawat);
            if (numbers.size() == 1) {
                database.exec(
                    "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, "
                    "kd_dokter, no_rkm_medis, kd_poli, stts, stts_daftar, status_lanjut, "
                    "kd_pj, status_bayar, status_poli) VALUES ('009', '" +
                    v.no_rawat + "', '" + date +
                    "', '10:00:00', 'D001', '000001', 'INT', 'Belum', "
                    "'Lama', 'Ralan', 'BPJ', 'Belum Bayar', 'Lama')");
            }
        });
    ASSERT_TRUE(written) << written.error();
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0], visit_of_today("000016"));
    EXPECT_EQ(written->no_rawat, visit_of_today("000017"));
    EXPECT_EQ(database.scalar("SELECT no_rkm_medis FROM reg_periksa WHERE no_rawat = '" +
                              written->no_rawat + "'"),
              "000002");
}

}  // namespace
}  // namespace kps::checkin::testing
