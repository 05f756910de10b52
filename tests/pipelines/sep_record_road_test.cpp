// An SEP the insurer issued is always recorded, and a patient never gets a second one: values
// the hospital's tables cannot hold, inserts whose outcome cannot be read, and the journal
// (or, when the journal does not take it, the kiosk process) that keeps SEPs whose record the
// database did not take.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <thread>

#include "checkin/checkin_mobilejkn.h"
#include "checkin/sep_dan_registrasi.h"
#include "checkin/sep_issue.h"
#include "checkin_road.h"
#include "common/detached.h"
#include "private_server.h"
#include "running_process.h"

namespace kps::checkin::testing {
namespace {

std::string scalar(CheckinRoad& road, const std::string& sql) {
    return road.db().scalar(sql).value_or("<NULL>");
}

std::string journal_text(CheckinRoad& road) {
    std::ifstream in(road.journal_path());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Commands run in this process read the road's configuration and journal.
void use_road_folder(CheckinRoad& road) {
    setenv("APPDATA", road.journal_path().parent_path().parent_path().c_str(), 1);
}

TEST(SepRecordRoad, OnsiteValuesTheTableCannotHoldAreRecordedOrRefusedBeforeTheInsurer) {
    struct Case {
        std::string pointer;  // in the payload
        std::string value;
        std::string column;    // of bridging_sep, recorded as
        std::string recorded;  // empty: refused with `refusal`
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"/request/t_sep/catatan", std::string(150, 'c'), "catatan", std::string(100, 'c'), ""},
        {"/request/t_sep/catatan", "Kontrol rutin 王医生", "catatan", "Kontrol rutin ???", ""},
        {"/request/t_sep/rujukan/tglRujukan", "31-12-2026", "tglrujukan", "2026-12-31", ""},
        {"/request/t_sep/diagAwal", "A01.234567890", "", "",
         "Data SEP tidak dapat disimpan di SIMRS (kolom diagawal 'A01.234567890' melebihi 10 "
         "karakter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer + " = " + c.value);
        CheckinRoad road;
        Json payload = onsite_payload("000004", "0004444444444");
        payload[Json::json_pointer(c.pointer)] = c.value;
        const auto r = road.run("submit_sep_dan_registrasi", {{"payload", payload}});
        const Json reply = answer(r);
        if (c.recorded.empty()) {
            ASSERT_TRUE(reply["error"].is_string()) << r.out << r.err;
            EXPECT_TRUE(reply["error"].get<std::string>().starts_with(c.refusal)) << reply;
            EXPECT_TRUE(reply["error"].get<std::string>().ends_with(
                "SEP tidak diterbitkan; silakan menuju ke Loket Admisi / Pendaftaran."))
                << reply;
            EXPECT_TRUE(road.insurer().journal().empty()) << "the insurer was asked";
            continue;
        }
        ASSERT_EQ(reply["ok"]["no_sep"], kDemoSep) << r.out << r.err;
        EXPECT_EQ(scalar(road, "SELECT " + c.column + " FROM bridging_sep WHERE no_sep = '" +
                                   std::string(kDemoSep) + "'"),
                  c.recorded)
            << r.err;
        EXPECT_EQ(r.err.find("FORENSIK"), std::string::npos) << r.err;
    }
}

TEST(SepRecordRoad, MobileJknSepOfAPatientWithoutARecordedSexIsRecorded) {
    CheckinRoad road;
    road.db().exec("UPDATE pasien SET jk = NULL WHERE no_rkm_medis = '000004'");
    const auto first =
        road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    ASSERT_EQ(answer(first)["ok"]["no_sep"], kDemoSep) << first.out << first.err;
    EXPECT_EQ(first.err.find("FORENSIK"), std::string::npos) << first.err;
    EXPECT_EQ(scalar(road, "SELECT IFNULL(jkel, 'NULL') FROM bridging_sep WHERE no_rawat = '" +
                               visit_of_today("000040") + "'"),
              "NULL");

    const auto again =
        road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    EXPECT_EQ(answer(again)["error"],
              "SEP (" + std::string(kDemoSep) + ") untuk kunjungan No. Rawat " +
                  visit_of_today("000040") + " sudah pernah diterbitkan di sistem.")
        << again.out;
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u);
}

TEST(SepRecordRoad, AMobileJknVisitWithoutRegistrationIsRefusedBeforeTheInsurer) {
    CheckinRoad road;
    Json payload = demo_mobilejkn_payload();
    payload["no_rawat"] = visit_of_today("000099");
    payload["request"]["t_sep"]["rujukan"]["noRujukan"] = "";
    road.db().exec("DELETE FROM referensi_mobilejkn_bpjs WHERE no_rawat = '" +
                   visit_of_today("000099") + "'");
    const auto r = road.run("process_checkin_mobilejkn", {{"payload", payload}});
    EXPECT_TRUE(answer(r)["error"].get<std::string>().starts_with(
        "Data pendaftaran (reg_periksa) untuk No. Rawat " + visit_of_today("000099")))
        << r.out << r.err;
    EXPECT_TRUE(road.insurer().journal().empty()) << "the referral look-up reached the insurer";
}

// An insert the insurer may have acted on without the kiosk reading the answer: the SEP may
// exist, so the card gets no second insert that day.
TEST(SepRecordRoad, AnInsertWithAnUnknownOutcomeRefusesTheRetry) {
    struct Case {
        std::string name;
        Json reply;
        std::string cause;  // start of the cause in the reply
    };
    const std::vector<Case> cases = {
        {"reset", {{"fault", "reset"}}, "error sending request for url"},
        {"closed", {{"fault", "close"}}, "error sending request for url"},
        {"http 500",
         {{"status", 500},
          {"body", "<html>\x01\x02 upstream\nfailed</html>" + std::string(900, 'z')}},
         "BPJS HTTP 500 Internal Server Error: <html>   upstream failed</html>zz"},
        {"cut body",
         {{"fault", "cut"},
          {"json", {{"metaData", {{"code", "200"}, {"message", "OK"}}}, {"response", "x"}}}},
         "error decoding response body"},
        {"not the envelope", {{"json", {{"error", "gateway"}}}}, "BPJS HTTP 200 OK: {"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckinRoad road(with_reply(demo_fixtures(), "POST", kSepInsertPath, c.reply));
        const Json payload = onsite_payload("000004", "0004444444444");
        const auto first = road.run("submit_sep_dan_registrasi", {{"payload", payload}});
        const std::string text = answer(first)["error"].get<std::string>();
        EXPECT_TRUE(text.starts_with("Status penerbitan SEP tidak dapat dipastikan (" + c.cause))
            << text;
        EXPECT_TRUE(text.ends_with("). Silakan menuju ke Loket Admisi / Pendaftaran.")) << text;
        EXPECT_LT(text.size(), 400u) << "the body is quoted at a readable length";
        EXPECT_NE(first.err.find("[STEP 2] ❌ FORENSIK AUDIT: Status insert SEP tidak diketahui "
                                 "untuk No. RM 000004 (No. Kartu 0004444444444, tanggal " +
                                 today() + ")"),
                  std::string::npos)
            << first.err;
        EXPECT_NE(first.err.find("Request: {\"request\":{\"t_sep\""), std::string::npos);
        EXPECT_NE(journal_text(road).find("\"unknown\":"), std::string::npos) << journal_text(road);

        road.insurer().set_fixtures(demo_fixtures());  // the insurer answers again
        const auto retry = road.run("submit_sep_dan_registrasi", {{"payload", payload}});
        EXPECT_EQ(answer(retry)["error"], text) << retry.out;
        EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u) << "a second insert was sent";
        EXPECT_EQ(scalar(road,
                         "SELECT COUNT(*) FROM bridging_sep WHERE no_kartu = "
                         "'0004444444444' AND tglsep = CURDATE()"),
                  "0");
        // The Mobile JKN road of the same card is refused as well, before the insurer.
        const std::size_t asked = road.insurer().journal().size();
        const auto mjkn =
            road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
        EXPECT_EQ(answer(mjkn)["error"], text) << mjkn.out;
        EXPECT_EQ(road.insurer().journal().size(), asked);
    }
}

// A reply that does not come within the client's time-out after the request went out.
TEST(SepRecordRoad, AnInsertThatTimesOutAfterSendingIsReportedAsATimeOut) {
    CheckinRoad road(with_reply(demo_fixtures(), "POST", kSepInsertPath, {{"fault", "hang"}}));
    use_road_folder(road);
    bpjs::BpjsClient client = bpjs::make_bpjs_client(road.config().bpjs);
    client.total_timeout = std::chrono::seconds(1);
    Json body = onsite_payload("000004", "0004444444444");
    body["request"]["t_sep"]["klsRawat"]["klsRawatHak"] = "2";
    ::testing::internal::CaptureStderr();
    auto issued = issue_sep(client, road.config().bpjs, body,
                            {.step_tag = "[STEP 2]",
                             .visit = "No. RM 000004",
                             .bridging_format = "Gagal Bridging BPJS VClaim: {}",
                             .no_credentials = "-"},
                            SepIntent{.road = "onsite",
                                      .no_kartu = "0004444444444",
                                      .tanggal = today(),
                                      .visit = "No. RM 000004"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(issued);
    EXPECT_TRUE(
        issued.error().starts_with("Status penerbitan SEP tidak dapat dipastikan "
                                   "(time-out: tidak ada balasan BPJS dalam 1 detik"))
        << issued.error();
    EXPECT_NE(err.find("FORENSIK AUDIT: Status insert SEP tidak diketahui untuk No. RM "
                       "000004 (No. Kartu 0004444444444"),
              std::string::npos)
        << err;

    const auto retry = road.run("submit_sep_dan_registrasi",
                                {{"payload", onsite_payload("000004", "0004444444444")}});
    EXPECT_EQ(answer(retry)["error"], issued.error()) << retry.out;
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u);
}

// The database stops while the insurer's reply is on its way: the SEP is the patient's, the
// journal keeps its record, and once the database is back the record is written from there.
TEST(SepRecordRoad, AnSepIssuedWhileTheDatabaseIsDownIsRecordedFromTheJournal) {
    db::testing::PrivateServer server;
    Json fixtures = demo_fixtures();
    for (Json& route : fixtures["routes"]) {
        if (route.value("path", "") == kSepInsertPath) route["reply"]["holdUntil"] = "sep";
    }
    CheckinRoad road(fixtures, server.params());
    const std::string visit = visit_of_today("000040");
    auto first = std::async(std::launch::async, [&] {
        return road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    });
    ASSERT_TRUE(road.insurer().await_requests(kSepInsertPath, 1, tools::kReadyLimit))
        << "the SEP insert never reached the insurer";
    server.stop();
    road.insurer().release("sep");
    const auto r = first.get();
    EXPECT_EQ(answer(r)["ok"]["no_sep"], kDemoSep) << r.out << r.err;
    EXPECT_NE(r.err.find("[STEP 4] ❌ FORENSIK AUDIT: SEP " + std::string(kDemoSep) +
                         " (No. Kartu 0004444444444) dicatat di jurnal"),
              std::string::npos)
        << r.err;
    const std::string journal = journal_text(road);
    EXPECT_NE(journal.find("\"no_sep\":\"" + std::string(kDemoSep) + "\""), std::string::npos)
        << journal;

    server.start();
    const std::size_t asked = road.insurer().journal().size();
    const auto again =
        road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    EXPECT_EQ(answer(again)["error"], "SEP (" + std::string(kDemoSep) +
                                          ") untuk kunjungan No. Rawat " + visit +
                                          " sudah pernah diterbitkan di sistem.")
        << again.out << again.err;
    EXPECT_EQ(road.insurer().journal().size(), asked) << "the insurer was asked again";
    EXPECT_EQ(scalar(road, "SELECT no_rawat FROM bridging_sep WHERE no_sep = '" +
                               std::string(kDemoSep) + "'"),
              visit);
    EXPECT_EQ(scalar(road, "SELECT status FROM referensi_mobilejkn_bpjs WHERE no_rawat = '" +
                               visit + "'"),
              "Checkin");
    EXPECT_EQ(journal_text(road).find(std::string(kDemoSep)), std::string::npos)
        << "the written record stays in the journal";
}

// The disk is full when the insurer's reply comes and the database is down: the SEP number is
// neither in the journal nor in the database, and the log says it is only in the log. The
// kiosk process keeps it: once the database is back, its next check-in writes the row, the
// disk still full, and the check-in's lines leave the journal.
TEST(SepRecordRoad, AnSepTheJournalAndTheDatabaseBothRefusedIsRecordedOnceTheDatabaseIsBack) {
    db::testing::PrivateServer server;
    Json fixtures = demo_fixtures();
    for (Json& route : fixtures["routes"]) {
        if (route.value("path", "") == kSepInsertPath) route["reply"]["holdUntil"] = "sep";
    }
    CheckinRoad road(fixtures, server.params());
    use_road_folder(road);
    const std::string visit = visit_of_today("000040");
    // Another card's lines, with a long note: the journal is larger than the SEP page, which
    // is still written while the disk is full at the journal's size.
    const std::string others = another_cards_unknown_insert(std::string(1 << 20, 'n'));
    std::ofstream(road.journal_path(), std::ios::binary) << others;
    const auto full_at_journal = [&] {
        return std::make_unique<FullDisk>(0, std::filesystem::file_size(road.journal_path()));
    };

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto first = std::async(std::launch::async,
                            [] { return run_checkin_mobilejkn(demo_mobilejkn_payload()); });
    const bool sent = road.insurer().await_requests(kSepInsertPath, 1, tools::kReadyLimit);
    if (sent) server.stop();
    auto full = full_at_journal();
    road.insurer().release("sep");
    const auto issued = first.get();
    full.reset();  // the database server starts from this process and must not inherit it
    // The SEP page is written into the road's folder while the road still exists.
    common::wait_for_detached(tools::kReadyLimit);
    if (sent) server.start();
    full = full_at_journal();
    const auto again = run_checkin_mobilejkn(demo_mobilejkn_payload());
    full.reset();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(sent) << "the SEP insert never reached the insurer";
    ASSERT_TRUE(issued) << issued.error() << err;
    EXPECT_EQ(issued->no_sep, kDemoSep);
    EXPECT_NE(err.find("[STEP 4] ❌ FORENSIK AUDIT: SEP " + std::string(kDemoSep) +
                       " (No. Kartu 0004444444444) hanya tercatat di log ini"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("dicatat di jurnal SEP kiosk"), std::string::npos) << err;

    ASSERT_FALSE(again) << "a second check-in went through";
    EXPECT_EQ(again.error(), "SEP (" + std::string(kDemoSep) + ") untuk kunjungan No. Rawat " +
                                 visit + " sudah pernah diterbitkan di sistem.")
        << err;
    EXPECT_NE(out.find("[JURNAL SEP] ✅ SEP " + std::string(kDemoSep) +
                       " dari memori kiosk tersimpan di SIMRS"),
              std::string::npos)
        << out;
    EXPECT_EQ(scalar(road, "SELECT no_rawat FROM bridging_sep WHERE no_sep = '" +
                               std::string(kDemoSep) + "'"),
              visit);
    EXPECT_EQ(scalar(road, "SELECT status FROM referensi_mobilejkn_bpjs WHERE no_rawat = '" +
                               visit + "'"),
              "Checkin");
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u);
    EXPECT_TRUE(journal_text(road) == others) << "the check-in's lines stay in the journal";
}

// Twelve on-site check-ins at once in one process share the 10-connection pool: each holds
// one connection while it holds its locks and asks for no other.
TEST(SepRecordRoad, TwelveOnsiteCheckinsAtOnceEachGetTheirSepRecorded) {
    constexpr int kCheckins = 12;
    Json fixtures = demo_fixtures();
    for (Json& route : fixtures["routes"]) {
        if (route.value("path", "") != kSepInsertPath) continue;
        Json replies = Json::array();
        for (int i = 0; i < kCheckins; ++i) {
            Json reply = route["reply"];
            reply["json"]["response"]["sep"]["noSep"] = fmt::format("0301R0011226V9000{:02}", i);
            replies.push_back(std::move(reply));
        }
        route.erase("reply");
        route["replies"] = std::move(replies);
    }
    CheckinRoad road(fixtures);
    for (int i = 0; i < kCheckins; ++i) {
        road.db().exec(fmt::format(
            "CREATE TABLE copy_p AS SELECT * FROM pasien WHERE no_rkm_medis = '000004'; "
            "UPDATE copy_p SET no_rkm_medis = '9000{0:02}', no_peserta = '00090000000{0:02}'; "
            "INSERT INTO pasien SELECT * FROM copy_p; DROP TABLE copy_p",
            i));
    }
    use_road_folder(road);
    std::vector<std::expected<printing::TicketPrintData, std::string>> results(kCheckins);
    {
        std::latch go(kCheckins);
        std::vector<std::jthread> kiosks;
        for (int i = 0; i < kCheckins; ++i) {
            kiosks.emplace_back([&, i] {
                const Json payload =
                    onsite_payload(fmt::format("9000{:02}", i), fmt::format("00090000000{:02}", i));
                go.arrive_and_wait();
                results[i] = run_sep_dan_registrasi(payload);
            });
        }
    }
    for (int i = 0; i < kCheckins; ++i) {
        ASSERT_TRUE(results[i]) << "check-in " << i << ": " << results[i].error();
        ASSERT_TRUE(results[i]->no_sep) << i;
        EXPECT_EQ(scalar(road,
                         "SELECT r.no_rkm_medis FROM bridging_sep s JOIN reg_periksa r ON "
                         "r.no_rawat = s.no_rawat WHERE s.no_sep = '" +
                             *results[i]->no_sep + "'"),
                  fmt::format("9000{:02}", i));
    }
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), static_cast<std::size_t>(kCheckins));
    EXPECT_EQ(journal_text(road), "") << "records written stay in the journal";
}

}  // namespace
}  // namespace kps::checkin::testing
