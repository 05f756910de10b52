// The Mobile JKN check-in end to end: kps-invoke with the demo booking on a real database, the
// insurer simulator and the test printer; the rows, the SEP document, the ticket and the reply.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "checkin_road.h"
#include "pdf/sep_folders.h"
#include "pdf_tools.h"
#include "test_printer.h"

namespace kps::checkin::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kToAdmission =
    "\n\nSilakan menuju ke Loket Admisi / Pendaftaran untuk verifikasi berkas.";

fs::path dated_pdf(const fs::path& base, std::string_view no_sep) {
    return base / today().substr(0, 4) / "RAJAL" / pdf::sep_month_folder(today()) /
           pdf::sep_day_folder(today()) / (std::string(no_sep) + ".pdf");
}

std::string scalar(CheckinRoad& road, const std::string& sql) {
    return road.db().scalar(sql).value_or("<none>");
}

Json sep_reply(Json response) {
    return Json{
        {"json", {{"metaData", {{"code", "200"}, {"message", "OK"}}}, {"response", response}}}};
}

TEST(MobileJknRoad, ChecksInTheDemoBookingWithSepRecordDocumentAndTicket) {
    kps::testing::TestPrinter printer("kps-mjkn");
    CheckinRoad road;
    road.config().hospital.auto_print_barcode = true;
    road.config().printer_name = printer.name();
    road.save();

    const auto r = road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const Json ticket = answer(r)["ok"];
    ASSERT_TRUE(ticket.is_object()) << r.out << r.err;
    const std::string no_rawat = visit_of_today("000040");
    EXPECT_EQ(ticket["nama_rs"], "RSU KEROVANA");
    EXPECT_EQ(ticket["alamat_rs"], "Jl. Sulvaki 1");
    EXPECT_EQ(ticket["no_rawat"], no_rawat);
    EXPECT_EQ(ticket["no_reg"], "007");
    EXPECT_EQ(ticket["tgl_registrasi"], today());
    EXPECT_EQ(ticket["no_rkm_medis"], "000004");
    EXPECT_EQ(ticket["nm_pasien"], "DEWI LESTARI");
    EXPECT_EQ(ticket["tgl_lahir"], "1985-04-04");
    EXPECT_EQ(ticket["jk"], "P");
    EXPECT_TRUE(std::regex_match(ticket["umur"].get<std::string>(),
                                 std::regex("[0-9]+ Th [0-9]+ Bl [0-9]+ Hr")))
        << ticket["umur"];
    EXPECT_EQ(ticket["poli"], "PENYAKIT DALAM");
    EXPECT_EQ(ticket["dokter"], "ANDI BPJS");
    EXPECT_EQ(ticket["penjab"], "BPJS Kesehatan");
    EXPECT_EQ(ticket["no_sep"], kDemoSep);
    EXPECT_EQ(ticket["no_rujukan"], "0301U0011226P000404");
    EXPECT_EQ(ticket["diagnosa"], "I10");

    // The SEP record, the booking and the queue record in the hospital database.
    const auto sep = road.db().rows(
        "SELECT no_rawat, tglsep, no_kartu, klsrawat, diagawal, kdpolitujuan, nmpolitujuan, "
        "asal_rujukan, jnspelayanan, nomr FROM bridging_sep WHERE no_sep = '0301R0011226V000404'");
    ASSERT_EQ(sep.size(), 1u);
    EXPECT_EQ(sep[0][0], no_rawat);
    EXPECT_EQ(sep[0][1], today());
    EXPECT_EQ(sep[0][2], "0004444444444");
    EXPECT_EQ(sep[0][3], "2");
    EXPECT_EQ(sep[0][4], "I10");
    EXPECT_EQ(sep[0][5], "INT");
    EXPECT_EQ(sep[0][6], "PENYAKIT DALAM");
    EXPECT_EQ(sep[0][7], "1. Faskes 1");
    EXPECT_EQ(sep[0][8], "2");
    EXPECT_EQ(sep[0][9], "000004");
    EXPECT_EQ(scalar(road,
                     "SELECT CONCAT(status, '/', statuskirim) FROM referensi_mobilejkn_bpjs "
                     "WHERE nobooking = 'DEMO001'"),
              "Checkin/Sudah");
    EXPECT_EQ(scalar(road,
                     "SELECT count(*) FROM referensi_mobilejkn_bpjs_taskid_status200 WHERE "
                     "no_rawat = '" +
                         no_rawat + "'"),
              "1");

    // One queue registration and one SEP insert, the latter with the participant's class.
    EXPECT_EQ(road.requests_to(kAntreanAddPath).size(), 1u);
    const auto inserts = road.requests_to(kSepInsertPath);
    ASSERT_EQ(inserts.size(), 1u);
    const Json body = common::parse_json(inserts[0]["body"].get<std::string>()).value_or(Json());
    EXPECT_EQ(body["request"]["t_sep"]["klsRawat"]["klsRawatHak"], "2") << body;
    EXPECT_EQ(body["request"]["t_sep"]["noKartu"], "0004444444444") << body;

    // The SEP document in its dated folder, read back.
    const fs::path pdf = dated_pdf(road.sep_folder(), kDemoSep);
    ASSERT_TRUE(fs::is_regular_file(pdf)) << pdf << "\n" << r.out << r.err;
    const auto words = kps::tests::pdf_words(pdf);
    kps::tests::find_word(words, std::string(kDemoSep));
    kps::tests::find_word(words, "LESTARI");
    kps::tests::find_word(words, "0004444444444");

    // The ticket on the printer.
    const auto job = printer.next_job();
    ASSERT_TRUE(job) << "no ticket reached the printer\n" << r.out << r.err;
    EXPECT_NE(job->find("DEWI LESTARI"), std::string::npos);
    EXPECT_NE(job->find(std::string(kDemoSep)), std::string::npos);

    for (const std::string& line : std::vector<std::string>{
             "[VESTRA-BACKEND] 🚀 CHECK-IN MOBILE JKN (PIPELINE)...",
             "[VESTRA-BACKEND] [STEP 3] ✅ BERHASIL TERBIT SEP BPJS: 0301R0011226V000404",
             "[VESTRA-BACKEND] [STEP 4] ✅ Berhasil menyimpan bridging_sep untuk No. Rawat: " +
                 no_rawat,
             "[VESTRA-BACKEND] ✅ CHECK-IN MOBILE JKN SELESAI UNTUK: DEWI LESTARI"}) {
        EXPECT_NE(r.err.find(line + "\n"), std::string::npos)
            << "missing log line: " << line << "\n"
            << r.err;
    }
    // The queue step marked the booking already, so the update may change no column.
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] [STEP 4] ✅ Berhasil update status "
                         "referensi_mobilejkn_bpjs -> 'Checkin' (baris terdampak: "),
              std::string::npos)
        << r.err;
}

// Each outside step that fails ends the check-in with its own text, before any SEP exists.
TEST(MobileJknRoad, FailureAtEachOutsideStepGivesItsText) {
    const Json refused = {{"json",
                           {{"metaData", {{"code", "201"}, {"message", "Peserta tidak aktif"}}},
                            {"response", nullptr}}}};
    struct Case {
        std::string name;
        std::string method, path;
        std::string expected;  // exact text, or a prefix when it ends with "…"
    };
    const std::vector<Case> cases = {
        {"SEP insert refused", "POST", std::string(kSepInsertPath),
         "Gagal Bridging BPJS VClaim: 201: Peserta tidak aktif." + std::string(kToAdmission)},
        {"participant lookup refused", "GET", "",
         "Gagal mengambil hak kelas peserta terbaru dari BPJS: 201: Peserta tidak aktif"},
        {"queue registration refused", "POST", std::string(kAntreanAddPath),
         "Gagal sinkronisasi antrean Mobile JKN BPJS (201: Peserta tidak aktif)." +
             std::string(kToAdmission)},
    };
    for (const Case& c : cases) {
        Json fixtures = demo_fixtures();
        for (Json& route : fixtures["routes"]) {
            const bool match =
                c.path.empty() ? route.value("pathRegex", "").starts_with("^/vclaim-rest/Peserta/")
                               : route.value("path", "") == c.path;
            if (match) route["reply"] = refused;
        }
        CheckinRoad road(fixtures);
        const auto r =
            road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
        EXPECT_EQ(answer(r), Json({{"error", c.expected}})) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(scalar(road, "SELECT count(*) FROM bridging_sep WHERE no_sep LIKE '%V000404'"),
                  "0")
            << c.name;
        if (c.path != kSepInsertPath) {
            EXPECT_TRUE(road.requests_to(kSepInsertPath).empty()) << c.name;
        }
    }
}

TEST(MobileJknRoad, SepRefusedWithoutCredentialsNamesTheSettings) {
    // An insurer that checks no signature, answering in plain text.
    Json fixtures = demo_fixtures();
    fixtures.erase("credentials");
    for (Json& route : fixtures["routes"]) {
        if (route["reply"].contains("encipher")) route["reply"].erase("encipher");
    }
    fixtures =
        with_reply(fixtures, "POST", kSepInsertPath,
                   {{"json", {{"metaData", {{"code", "401"}, {"message", "Unauthorized"}}}}}});
    CheckinRoad road(fixtures);
    road.config().bpjs.cons_id = "";
    road.save();
    const auto r = road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    const std::string text =
        "Kredensial BPJS (ConsID / SecretKey) belum diisi pada konfigurasi (config.enc). Silakan "
        "isi di menu Admin Settings.";
    EXPECT_EQ(answer(r), Json({{"error", text}})) << r.out << r.err;
    EXPECT_NE(
        r.err.find("[VESTRA-BACKEND] [STEP 3] ❌ Gagal insert SEP ke BPJS: 401: Unauthorized\n"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] ❌ " + text + "\n"), std::string::npos) << r.err;
}

// An accepted insert without an SEP number is no check-in: the SEP may exist at the insurer,
// so the whole reply goes to the log, nothing is recorded as if it had succeeded, and the
// outcome counts as unknown: a retry of the visit sends no second insert.
TEST(MobileJknRoad, AcceptedReplyWithoutSepNumberIsAnUnknownOutcome) {
    const std::vector<std::pair<std::string, Json>> replies = {
        {"empty number", sep_reply({{"sep", {{"noSep", ""}}}})},
        {"no sep member", sep_reply({{"peserta", {{"noKartu", "0004444444444"}}}})},
        {"numeric code with a text response",
         Json{{"json", {{"metaData", {{"code", 200}, {"message", "OK"}}}, {"response", "x"}}}}},
        {"response that does not decipher",
         Json{{"json",
               {{"metaData", {{"code", "200"}, {"message", "OK"}}},
                {"response", {{"sep", {{"noSep", "0301R0011226V000404"}}}}}}},
              {"encipher", "uri"},
              {"cipherSecret", "bukan-rahasia"}}},
    };
    const std::string unknown =
        "Status penerbitan SEP tidak dapat dipastikan (Balasan BPJS tidak memuat nomor SEP "
        "(noSep)). Silakan menuju ke Loket Admisi / Pendaftaran.";
    for (const auto& [name, reply] : replies) {
        CheckinRoad road(with_reply(demo_fixtures(), "POST", kSepInsertPath, reply));
        const auto r =
            road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
        EXPECT_EQ(answer(r), Json({{"error", unknown}})) << name << "\n" << r.out << r.err;
        const std::string audit =
            "[VESTRA-BACKEND] [STEP 3] ❌ FORENSIK AUDIT: Insert SEP diterima BPJS tanpa nomor SEP "
            "untuk No. Rawat " +
            visit_of_today("000040");
        const auto at = r.err.find(audit);
        ASSERT_NE(at, std::string::npos) << name << "\n" << r.err;
        const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
        // The reply as received: an enciphered response stays enciphered.
        const Json& shown = reply.contains("encipher") ? reply["json"]["metaData"] : reply["json"];
        EXPECT_NE(line.find(common::dump_compact(shown)), std::string::npos) << line;
        EXPECT_EQ(scalar(road, "SELECT count(*) FROM bridging_sep WHERE no_rawat LIKE '%/000040'"),
                  "0")
            << name;
        EXPECT_EQ(r.out.find("[STEP 4]"), std::string::npos) << name << "\n" << r.out;
        EXPECT_FALSE(fs::exists(road.sep_folder())) << name;

        road.insurer().set_fixtures(demo_fixtures());  // the insurer now answers with a number
        const auto retry =
            road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
        EXPECT_EQ(answer(retry), Json({{"error", unknown}})) << name << "\n" << retry.err;
        EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u) << name << ": a second insert";
    }
}

// A visit without its registration row could never have its SEP recorded: refused before
// anything reaches the insurer.
TEST(MobileJknRoad, VisitWithoutRegistrationRowIsRefusedBeforeTheInsurer) {
    CheckinRoad road;
    road.db().exec("DELETE FROM reg_periksa WHERE no_rawat = '" + visit_of_today("000040") + "'");
    const auto r = road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    EXPECT_EQ(answer(r),
              Json({{"error", "Data pendaftaran (reg_periksa) untuk No. Rawat " +
                                  visit_of_today("000040") +
                                  " tidak ditemukan di SIMRS, sehingga SEP tidak dapat disimpan. "
                                  "Silakan menuju ke Loket Admisi / Pendaftaran untuk verifikasi "
                                  "berkas."}}))
        << r.out << r.err;
    EXPECT_TRUE(road.requests_to(kAntreanAddPath).empty());
    EXPECT_TRUE(road.requests_to(kSepInsertPath).empty());
}

// Two kiosks on one database check in the same booking while the insurer is slow to answer
// the SEP insert: exactly one SEP is asked for and recorded.
TEST(MobileJknRoad, TwoKiosksCheckingInOneBookingMakeOneSep) {
    Json slow = sep_reply({{"sep", {{"noSep", std::string(kDemoSep)}}}});
    slow["delayMs"] = 1500;
    CheckinRoad road(with_reply(demo_fixtures(), "POST", kSepInsertPath, slow));
    tools::ProcessResult first, second;
    std::thread a([&] {
        first = road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    });
    std::thread b([&] {
        second = road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    });
    a.join();
    b.join();
    const Json one = answer(first), two = answer(second);
    ASSERT_TRUE(one.contains("ok") != two.contains("ok")) << first.out << first.err << "\n----\n"
                                                          << second.out << second.err;
    const Json& refused = one.contains("ok") ? two : one;
    const std::string no_rawat = visit_of_today("000040");
    const std::string busy = "Proses check-in untuk pasien ini (" + no_rawat +
                             ") sedang berjalan di sistem. Mohon tunggu sejenak.";
    const std::string done = "SEP (" + std::string(kDemoSep) + ") untuk kunjungan No. Rawat " +
                             no_rawat + " sudah pernah diterbitkan di sistem.";
    EXPECT_TRUE(refused["error"] == busy || refused["error"] == done) << refused;
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u);
    EXPECT_EQ(scalar(road, "SELECT count(*) FROM bridging_sep WHERE no_rawat = '" + no_rawat + "'"),
              "1");
}

TEST(MobileJknRoad, WindowsSepFolderFilesTheDocumentUnderTheLocalFallback) {
    CheckinRoad road;
    road.config().sep_pdf_dir = "C:\\SEP";
    road.save();
    const auto r = road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    ASSERT_TRUE(answer(r).contains("ok")) << r.out << r.err;
    EXPECT_TRUE(fs::is_regular_file(dated_pdf(road.cwd() / "PDF_SEP", kDemoSep))) << r.err;
    EXPECT_NE(r.err.find("[PDF-SEP] ⚠️ Gagal menyimpan ke network share \"C:\\\\SEP/"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(road.cwd()), {}), 1);
}

}  // namespace
}  // namespace kps::checkin::testing
