// The on-site registration with SEP end to end: the SEP first, then the visit numbered and
// written, its SEP record, the document and the ticket.
#include <gtest/gtest.h>

#include "checkin/sep_issue_locks.h"
#include "checkin_road.h"
#include "db/session.h"
#include "pdf/sep_folders.h"
#include "pdf_tools.h"

namespace kps::checkin::testing {
namespace {

namespace fs = std::filesystem;

std::string scalar(CheckinRoad& road, const std::string& sql) {
    return road.db().scalar(sql).value_or("<none>");
}

TEST(OnsiteRoad, IssuesTheSepThenRegistersAndRecordsTheVisit) {
    CheckinRoad road;
    const auto r = road.run("submit_sep_dan_registrasi",
                            {{"payload", onsite_payload("000004", "0004444444444")}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const Json ticket = answer(r)["ok"];
    // The demo rows end today's visits at .../000040; this clinic and doctor had "007".
    const std::string no_rawat = visit_of_today("000041");
    EXPECT_EQ(ticket["no_rawat"], no_rawat) << ticket;
    EXPECT_EQ(ticket["no_reg"], "008") << ticket;
    EXPECT_EQ(ticket["no_sep"], kDemoSep);
    EXPECT_EQ(ticket["poli"], "Poli Penyakit Dalam");
    EXPECT_EQ(ticket["dokter"], "dr. Andi, Sp.PD");
    EXPECT_EQ(ticket["penjab"], "BPJS Kesehatan");
    EXPECT_EQ(ticket["no_rujukan"], "0301U0011226P000404");
    EXPECT_EQ(ticket["diagnosa"], "I10");

    const auto visit = road.db().rows(
        "SELECT no_rkm_medis, kd_poli, kd_dokter, kd_pj, stts, status_lanjut, hubunganpj, "
        "status_poli FROM reg_periksa WHERE no_rawat = '" +
        no_rawat + "'");
    ASSERT_EQ(visit.size(), 1u);
    EXPECT_EQ(visit[0],
              (std::vector<std::optional<std::string>>{"000004", "INT", "D001", "BPJ", "Belum",
                                                       "Ralan", "DIRI SENDIRI", "Lama"}));
    const auto sep = road.db().rows(
        "SELECT no_rawat, klsrawat, nmppkrujukan, kdppkpelayanan, nmpolitujuan, kddpjp, "
        "asal_rujukan FROM bridging_sep WHERE no_sep = '0301R0011226V000404'");
    ASSERT_EQ(sep.size(), 1u);
    EXPECT_EQ(sep[0], (std::vector<std::optional<std::string>>{
                          no_rawat, "2", "PPK Faskes", "0301R001", "INT", "12345", "1. Faskes 1"}));
    // The body sent carries the participant's current class in place of the caller's null.
    const auto inserts = road.requests_to(kSepInsertPath);
    ASSERT_EQ(inserts.size(), 1u);
    const Json body = common::parse_json(inserts[0]["body"].get<std::string>()).value_or(Json());
    EXPECT_EQ(body["request"]["t_sep"]["klsRawat"]["klsRawatHak"], "2") << body;

    const fs::path pdf = road.sep_folder() / today().substr(0, 4) / "RAJAL" /
                         pdf::sep_month_folder(today()) / pdf::sep_day_folder(today()) /
                         (std::string(kDemoSep) + ".pdf");
    ASSERT_TRUE(fs::is_regular_file(pdf)) << r.err;
    kps::tests::find_word(kps::tests::pdf_words(pdf), "LESTARI");

    // The visit is numbered after the SEP came back.
    const auto issued = r.err.find("[STEP 2] ✅ BERHASIL TERBIT SEP BPJS: 0301R0011226V000404");
    const auto numbered =
        r.err.find("[VESTRA-BACKEND] [STEP 1] Generate No. Rawat Baru (Onsite): " + no_rawat +
                   ", No. Reg: 008\n");
    ASSERT_NE(issued, std::string::npos) << r.err;
    ASSERT_NE(numbered, std::string::npos) << r.err;
    EXPECT_LT(issued, numbered);
}

// The visit carries the record number and the codes as the hospital database stores them,
// whatever spelling the caller sent that the database takes as the same.
TEST(OnsiteRoad, VisitCarriesTheStoredRecordNumberAndCodes) {
    CheckinRoad road;
    Json payload = onsite_payload("000004 ", "0004444444444");
    payload["kdPoliRS"] = "int";
    payload["kdDokterRS"] = "d001 ";
    const auto r = road.run("submit_sep_dan_registrasi", {{"payload", payload}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string no_rawat = answer(r)["ok"]["no_rawat"].get<std::string>();
    EXPECT_EQ(
        road.db().rows("SELECT CONCAT('[', no_rkm_medis, ']'), CONCAT('[', kd_poli, ']'), "
                       "CONCAT('[', kd_dokter, ']') FROM reg_periksa WHERE no_rawat = '" +
                       no_rawat + "'"),
        (std::vector<std::vector<std::optional<std::string>>>{{"[000004]", "[INT]", "[D001]"}}));
    EXPECT_EQ(answer(r)["ok"]["poli"], "Poli Penyakit Dalam");
    EXPECT_EQ(answer(r)["ok"]["dokter"], "dr. Andi, Sp.PD");
}

// Clinic and doctor must be known before an SEP is asked for.
TEST(OnsiteRoad, EmptyOrUnknownClinicOrDoctorIsRefusedBeforeTheSep) {
    struct Case {
        std::string key, value, expected;
    };
    const std::vector<Case> cases = {
        {"kdPoliRS", "XYZ", "Kode poliklinik SIMRS (kdPoliRS) 'XYZ' kosong atau tidak dikenal."},
        {"kdPoliRS", "", "Kode poliklinik SIMRS (kdPoliRS) '' kosong atau tidak dikenal."},
        {"kdDokterRS", "D999", "Kode dokter SIMRS (kdDokterRS) 'D999' kosong atau tidak dikenal."},
    };
    for (const Case& c : cases) {
        CheckinRoad road;
        Json payload = onsite_payload("000004", "0004444444444");
        payload[c.key] = c.value;
        const auto r = road.run("submit_sep_dan_registrasi", {{"payload", payload}});
        EXPECT_EQ(
            answer(r),
            Json({{"error", c.expected + " SEP tidak diterbitkan; silakan menuju ke Loket Admisi / "
                                         "Pendaftaran."}}))
            << c.key << "=" << c.value << "\n"
            << r.err;
        EXPECT_TRUE(road.requests_to(kSepInsertPath).empty()) << c.key << "=" << c.value;
    }
}

// A visit that cannot be written after the SEP was issued: the SEP number travels in the
// reply and in a FORENSIK AUDIT line, and no SEP record points at a missing visit.
TEST(OnsiteRoad, VisitWriteFailingAfterTheSepCarriesTheSepNumber) {
    CheckinRoad road;
    road.db().exec(
        "CREATE TRIGGER refuse_visits BEFORE INSERT ON reg_periksa FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'registrasi ditutup'");
    const auto r = road.run("submit_sep_dan_registrasi",
                            {{"payload", onsite_payload("000004", "0004444444444")}});
    EXPECT_EQ(answer(r),
              Json({{"error",
                     "Gagal menyimpan ke tabel reg_periksa: Gagal menyimpan reg_periksa: "
                     "registrasi ditutup\n\nSEP 0301R0011226V000404 sudah terbit di BPJS. Silakan "
                     "menuju ke Loket Admisi / Pendaftaran dengan nomor SEP ini."}}))
        << r.err;
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] [ONSITE] ❌ FORENSIK AUDIT: SEP 0301R0011226V000404 "
                         "sudah terbit di BPJS tetapi kunjungan No. RM 000004 gagal disimpan: "),
              std::string::npos)
        << r.err;
    EXPECT_EQ(
        scalar(road, "SELECT count(*) FROM bridging_sep WHERE no_sep = '0301R0011226V000404'"),
        "0");

    // The journal keeps the visit and its SEP; once visits can be written again, the next
    // check-in writes them first and then counts the SEP for the same-day limit.
    road.db().exec("DROP TRIGGER refuse_visits");
    const auto again = road.run("submit_sep_dan_registrasi",
                                {{"payload", onsite_payload("000004", "0004444444444")}});
    EXPECT_EQ(answer(again)["error"],
              "Maaf, sebelumnya sudah dilakukan pembuatan SEP di jenis pelayanan yang sama (Rawat "
              "Jalan) pada hari ini..!!")
        << again.out << again.err;
    EXPECT_EQ(scalar(road,
                     "SELECT r.no_rkm_medis FROM bridging_sep s JOIN reg_periksa r ON r.no_rawat "
                     "= s.no_rawat WHERE s.no_sep = '0301R0011226V000404'"),
              "000004");
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u);
}

// The SEP may exist: no visit is written, and a retry of the card that day sends no insert.
TEST(OnsiteRoad, AcceptedReplyWithoutSepNumberWritesNoVisitAndRefusesTheRetry) {
    CheckinRoad road(with_reply(demo_fixtures(), "POST", kSepInsertPath,
                                {{"json",
                                  {{"metaData", {{"code", "200"}, {"message", "OK"}}},
                                   {"response", {{"sep", Json::object()}}}}}}));
    const auto r = road.run("submit_sep_dan_registrasi",
                            {{"payload", onsite_payload("000004", "0004444444444")}});
    const Json unknown = {{"error",
                           "Status penerbitan SEP tidak dapat dipastikan (Balasan BPJS tidak "
                           "memuat nomor SEP (noSep)). Silakan menuju ke Loket Admisi / "
                           "Pendaftaran."}};
    EXPECT_EQ(answer(r), unknown) << r.err;
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] [STEP 2] ❌ FORENSIK AUDIT: Insert SEP diterima BPJS "
                         "tanpa nomor SEP untuk No. RM 000004"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(scalar(road, "SELECT count(*) FROM reg_periksa WHERE no_rkm_medis = '000004'"), "1");

    road.insurer().set_fixtures(demo_fixtures());
    const auto retry = road.run("submit_sep_dan_registrasi",
                                {{"payload", onsite_payload("000004", "0004444444444")}});
    EXPECT_EQ(answer(retry), unknown) << retry.err;
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u) << "a second insert was sent";
}

// Another kiosk issuing an SEP for the same card holds the card's lock: refused at once,
// before anything is asked of the insurer's SEP service.
TEST(OnsiteRoad, CardLockedByAnotherKioskIsRefused) {
    CheckinRoad road;
    const db::DbPool pool = road.db().pool();
    auto other_kiosk = db::Session::borrow(pool);
    ASSERT_TRUE(other_kiosk) << other_kiosk.error().message;
    const db::NamedLock held = db::NamedLock::try_take(
        *other_kiosk, card_lock_name(road.db().params().database, "0004444444444"));
    ASSERT_TRUE(held.taken());
    const auto r = road.run("submit_sep_dan_registrasi",
                            {{"payload", onsite_payload("000004", "0004444444444")}});
    EXPECT_EQ(answer(r), Json({{"error",
                                "Proses check-in untuk pasien ini (onsite:000004) sedang "
                                "berjalan di sistem. Mohon tunggu sejenak."}}))
        << r.err;
    EXPECT_TRUE(road.requests_to(kSepInsertPath).empty());
    EXPECT_EQ(scalar(road, "SELECT count(*) FROM reg_periksa WHERE no_rkm_medis = '000004'"), "1");
}

TEST(OnsiteRoad, PayloadWithoutClassSlotIsRefusedAfterTheParticipantLookup) {
    CheckinRoad road;
    Json payload = onsite_payload("000004", "0004444444444");
    payload["request"]["t_sep"]["klsRawat"].erase("klsRawatHak");
    const auto r = road.run("submit_sep_dan_registrasi", {{"payload", payload}});
    EXPECT_EQ(answer(r), Json({{"error", "Payload SEP tidak memiliki kolom hak kelas rawat."}}));
    EXPECT_TRUE(road.requests_to(kSepInsertPath).empty());
}

}  // namespace
}  // namespace kps::checkin::testing
