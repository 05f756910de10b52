// The SEP journal written ahead of the insurer, on real check-ins: whatever point a check-in
// process is killed at, the next check-in sends no second insert and the SEP that was issued is
// recorded once; journals that cannot be written, torn lines, records the database refuses,
// the desk's own SEP row and an SEP recorded meanwhile by someone else; inserts whose outcome
// is unknown moved aside after their day, and a disk that fills between the insert and its
// record.
#include "sep_journal_road.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include "checkin/sep_issue_locks.h"
#include "checkin/sep_journal_records.h"
#include "checkin/sep_journal_replay.h"
#include "checkin_road.h"
#include "db/session.h"
#include "running_process.h"

namespace kps::checkin::testing {
namespace {

using tools::kReadyLimit;

// A write lock on one table, held by a session of the test (another desk application).
class TableHold {
  public:
    TableHold(const db::DbPool& pool, std::string_view table)
        : session_(db::Session::borrow(pool).value()) {
        auto locked = session_.run(fmt::format("LOCK TABLES {} WRITE", table));
        EXPECT_TRUE(locked) << locked.error().message;
    }
    void release() { (void)session_.run("UNLOCK TABLES"); }
    ~TableHold() { release(); }

  private:
    db::Session session_;
};

// Waits until the SEP's row is committed: a locking read of it waits for the writer.
void wait_row_committed(CheckinRoad& road) {
    auto session = db::Session::borrow(road.db().pool()).value();
    const db::Param params[] = {kDemoSep};
    auto read =
        session.run("SELECT no_sep FROM bridging_sep WHERE no_sep = ? LOCK IN SHARE MODE", params);
    ASSERT_TRUE(read) << read.error().message;
}

enum class Kill {
    WaitingAtInsurer,      // intent written, request sent, no reply yet
    ReplyReadNoOutcome,    // reply read, the outcome waits for the journal
    AtSuccessLineRowHeld,  // as soon as the success line is logged, the row write held
    OutcomeWrittenRowHeld,
    RowWrittenNotRemoved,
};

struct CheckinKind {
    const char* name;
    std::string command;
    Json payload;
    std::string success_line;  // logged as the reply is read
    std::string row_line;      // logged after the outcome, before the SEP row
    std::string written_line;  // logged once the SEP row is written
};

TEST(SepJournalRoad, KilledBetweenAnyTwoStepsTheNextCheckinSendsNoSecondInsert) {
    const std::string visit = visit_of_today("000040");
    const std::vector<CheckinKind> kinds = {
        {"Mobile JKN", "process_checkin_mobilejkn", demo_mobilejkn_payload(),
         "[VESTRA-BACKEND] [STEP 3] ✅ BERHASIL TERBIT SEP BPJS", "[VESTRA-BACKEND] [STEP 4] Simpan",
         "[VESTRA-BACKEND] [STEP 4] ✅ Berhasil menyimpan bridging_sep untuk No. Rawat"},
        {"on site", "submit_sep_dan_registrasi", onsite_payload("000004", kCard),
         "[VESTRA-BACKEND] [STEP 2] ✅ BERHASIL TERBIT SEP BPJS",
         "[VESTRA-BACKEND] [STEP 1] Generate No. Rawat Baru (Onsite)",
         "[VESTRA-BACKEND] [ONSITE] ✅ Berhasil menyimpan bridging_sep"},
    };
    const std::vector<std::pair<Kill, const char*>> kills = {
        {Kill::WaitingAtInsurer, "waiting at the insurer"},
        {Kill::ReplyReadNoOutcome, "reply read, outcome not written"},
        {Kill::AtSuccessLineRowHeld, "at the success line, row write held"},
        {Kill::OutcomeWrittenRowHeld, "outcome written, row write held"},
        {Kill::RowWrittenNotRemoved, "row written, journal lines not removed"},
    };
    for (const CheckinKind& kind : kinds) {
        for (const auto& [kill, kill_name] : kills) {
            SCOPED_TRACE(std::string(kind.name) + ", killed " + kill_name);
            CheckinRoad road(held_insert());
            const std::string visits_before =
                scalar(road, "SELECT count(*) FROM reg_periksa WHERE no_rkm_medis = '000004'");
            auto process = road.start(kind.command, {{"payload", kind.payload}});
            ASSERT_TRUE(road.insurer().await_requests(kSepInsertPath, 1, kReadyLimit));
            std::optional<JournalHold> journal;
            std::optional<TableHold> table;
            auto wait_line = [&](const std::string& line) {
                ASSERT_TRUE(process->wait_for_line(line, kReadyLimit)) << line;
            };
            switch (kill) {
                case Kill::WaitingAtInsurer:
                    break;
                case Kill::ReplyReadNoOutcome:
                    journal.emplace(road.journal_path());
                    road.insurer().release("sep");
                    wait_line(kind.success_line);
                    break;
                case Kill::AtSuccessLineRowHeld:
                    table.emplace(road.db().pool(), "bridging_sep");
                    road.insurer().release("sep");
                    wait_line(kind.success_line);
                    break;
                case Kill::OutcomeWrittenRowHeld:
                    table.emplace(road.db().pool(), "bridging_sep");
                    road.insurer().release("sep");
                    wait_line(kind.row_line);
                    break;
                case Kill::RowWrittenNotRemoved:
                    table.emplace(road.db().pool(), "bridging_sep");
                    road.insurer().release("sep");
                    wait_line(kind.row_line);
                    journal.emplace(road.journal_path());
                    table->release();
                    wait_line(kind.written_line);
                    wait_row_committed(road);
                    break;
            }
            ASSERT_EQ(::kill(process->pid(), SIGKILL), 0);
            ASSERT_TRUE(process->wait_exit(kReadyLimit));
            table.reset();
            journal.reset();
            wait_card_lock_free(road);
            // A second insert, should one be sent, is answered rather than held.
            road.insurer().set_fixtures(demo_fixtures());

            const auto retry = road.run(kind.command, {{"payload", kind.payload}});
            EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u) << "a second insert was sent";
            const std::string error = error_of(retry);
            const bool unknown = error.starts_with(kUnknownStart);
            const std::string recorded_sep =
                scalar(road, "SELECT count(*) FROM bridging_sep WHERE no_sep = '" +
                                 std::string(kDemoSep) + "'");
            if (kill == Kill::WaitingAtInsurer || kill == Kill::ReplyReadNoOutcome ||
                (kill == Kill::AtSuccessLineRowHeld && unknown)) {
                EXPECT_TRUE(unknown) << error << "\n" << retry.err;
                EXPECT_NE(retry.err.find("FORENSIK AUDIT: Insert SEP untuk"), std::string::npos)
                    << retry.err;
                EXPECT_EQ(recorded_sep, "0");
                EXPECT_NE(file_text(road.journal_path()).find("\"type\":\"intent\""),
                          std::string::npos)
                    << "the intent was dropped";
                continue;
            }
            // The SEP issued is recorded once, from the journal, and its lines are gone.
            EXPECT_EQ(recorded_sep, "1") << retry.err;
            EXPECT_EQ(file_text(road.journal_path()), "");
            if (kind.command == "process_checkin_mobilejkn") {
                EXPECT_EQ(error, "SEP (" + std::string(kDemoSep) + ") untuk kunjungan No. Rawat " +
                                     visit + " sudah pernah diterbitkan di sistem.")
                    << retry.err;
                EXPECT_EQ(scalar(road, "SELECT no_rawat FROM bridging_sep WHERE no_sep = '" +
                                           std::string(kDemoSep) + "'"),
                          visit);
            } else {
                EXPECT_EQ(error, kOutpatientRefusal) << retry.err;
                EXPECT_EQ(scalar(road,
                                 "SELECT r.no_rkm_medis FROM bridging_sep s JOIN reg_periksa r ON "
                                 "r.no_rawat = s.no_rawat WHERE s.no_sep = '" +
                                     std::string(kDemoSep) + "'"),
                          "000004");
                // Written back, the SEP goes to the patient's visit of the day with that doctor
                // and clinic (the demo booking's) instead of a visit of its own.
                const bool written_by_checkin = kill == Kill::RowWrittenNotRemoved;
                EXPECT_EQ(
                    scalar(road, "SELECT count(*) FROM reg_periksa WHERE no_rkm_medis = '000004'"),
                    std::to_string(std::stoi(visits_before) + (written_by_checkin ? 1 : 0)));
                if (!written_by_checkin) {
                    EXPECT_EQ(scalar(road, "SELECT no_rawat FROM bridging_sep WHERE no_sep = '" +
                                               std::string(kDemoSep) + "'"),
                              visit);
                }
            }
        }
    }
}

constexpr std::string_view kJournalRefusalStart = "Jurnal SEP kiosk tidak dapat ditulis (";
constexpr std::string_view kJournalRefusalEnd =
    "). SEP tidak diterbitkan; silakan menuju ke Loket Admisi / Pendaftaran.";

// A journal that cannot take the intent issues no SEP: refused before the insert, with the
// cause in the reply. A journal or lock that cannot even be opened is found before the
// insurer is asked anything at all.
TEST(SepJournalRoad, AJournalThatCannotBeWrittenRefusesBeforeTheInsert) {
    struct Case {
        const char* name;
        std::string command;
        Json payload;
        std::function<void(CheckinRoad&)> spoil;
        std::vector<std::string> wrapper;
        std::string cause;       // in the reply
        bool no_request_at_all;  // not even the look-ups or the queue registration
    };
    const std::vector<Case> cases = {
        {"journal is a folder",
         "process_checkin_mobilejkn",
         demo_mobilejkn_payload(),
         [](CheckinRoad& road) { fs::create_directories(road.journal_path()); },
         {},
         "sep_journal.jsonl: tidak dapat dibuka (Is a directory)",
         true},
        {"lock is a folder",
         "submit_sep_dan_registrasi",
         onsite_payload("000004", kCard),
         [](CheckinRoad& road) { fs::create_directories(road.journal_path().string() + ".lock"); },
         {},
         "sep_journal.jsonl.lock: tidak dapat dibuka (Is a directory)",
         true},
        // A full disk: the intent is cut after 200 bytes; the write fails and is cut back.
        {"disk full while the intent is written",
         "submit_sep_dan_registrasi",
         onsite_payload("000004", kCard),
         [](CheckinRoad& road) {
             // The configuration is taken in (written) by a run without the limit.
             ASSERT_EQ(road.run("get_app_config", Json::object()).exit_code, 0);
         },
         {"/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=200 -- \"$0\" \"$@\""},
         "sep_journal.jsonl: tidak dapat ditulis (File too large)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckinRoad road;
        c.spoil(road);
        const auto r = road.run(c.command, {{"payload", c.payload}}, c.wrapper);
        const std::string error = error_of(r);
        EXPECT_TRUE(error.starts_with(kJournalRefusalStart)) << error << "\n" << r.err;
        EXPECT_TRUE(error.ends_with(std::string(c.cause) + std::string(kJournalRefusalEnd)))
            << error;
        EXPECT_NE(r.err.find("[VESTRA-BACKEND] ❌ " + error), std::string::npos) << r.err;
        EXPECT_TRUE(road.requests_to(kSepInsertPath).empty()) << "an SEP insert was sent";
        if (c.no_request_at_all) {
            EXPECT_TRUE(road.insurer().journal().empty()) << "the insurer was asked";
        }
        if (fs::is_regular_file(road.journal_path())) {
            EXPECT_EQ(file_text(road.journal_path()), "") << "a cut intent stayed behind";
        }
    }
}

// A cut line left by an append that failed half-way (a full disk), and a line of an older
// kiosk that appended onto such a cut line: the cut parts are moved beside the journal with a
// FORENSIK AUDIT line, and every SEP in the journal is still read and written back.
TEST(SepJournalRoad, TornLinesAreMovedAsideAndNoSepBehindThemIsLost) {
    const std::string visit = visit_of_today("000040");
    const std::string cut =
        R"({"booking":true,"bridging_sep":{"asal_rujukan":"1. Faskes 1","catat)";

    // A cut last line, then an on-site SEP whose row the database refuses.
    {
        CheckinRoad road;
        std::ofstream(road.journal_path(), std::ios::binary) << cut;
        refuse_sep_rows(road);
        const auto first =
            road.run("submit_sep_dan_registrasi", {{"payload", onsite_payload("000004", kCard)}});
        EXPECT_TRUE(error_of(first).starts_with("Gagal menyimpan ke tabel reg_periksa: "))
            << first.out << first.err;
        const fs::path aside = road.journal_path().parent_path() / "sep_journal.unreadable";
        EXPECT_EQ(file_text(aside), cut + "\n");
        EXPECT_NE(first.err.find("[JURNAL SEP] ❌ FORENSIK AUDIT: Baris jurnal SEP yang tidak "
                                 "terbaca dipindahkan ke " +
                                 aside.string() + ": " + cut),
                  std::string::npos)
            << first.err;
        for (const std::string& line : {std::string("\"type\":\"intent\""),
                                        std::string("\"no_sep\":\"") + std::string(kDemoSep)}) {
            EXPECT_NE(file_text(road.journal_path()).find(line), std::string::npos) << line;
        }

        take_sep_rows(road);
        const auto again =
            road.run("submit_sep_dan_registrasi", {{"payload", onsite_payload("000004", kCard)}});
        EXPECT_EQ(error_of(again), kOutpatientRefusal) << again.err;
        EXPECT_EQ(scalar(road, "SELECT count(*) FROM bridging_sep WHERE no_sep = '" +
                                   std::string(kDemoSep) + "'"),
                  "1");
        EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u);
        EXPECT_EQ(file_text(road.journal_path()), "");
    }

    // An older kiosk's line: the cut part and an issued SEP joined on one line.
    {
        CheckinRoad road;
        const Json earlier = {{"type", "sep"},
                              {"road", "mobilejkn"},
                              {"no_sep", kDemoSep},
                              {"no_kartu", kCard},
                              {"tglsep", today()},
                              {"no_rawat", visit},
                              {"emergency", false},
                              {"booking", true},
                              {"bridging_sep",
                               {{"no_sep", kDemoSep},
                                {"no_rawat", visit},
                                {"tglsep", today()},
                                {"jnspelayanan", "2"},
                                {"no_kartu", kCard},
                                {"nomr", "000004"},
                                {"kdpolitujuan", "INT"},
                                {"nmpolitujuan", "PENYAKIT DALAM"},
                                {"asal_rujukan", "1. Faskes 1"},
                                {"notelep", "081344445555"},
                                {"noskdp", ""},
                                {"kddpjp", "12345"},
                                {"nmdpdjp", "dr. Demo"},
                                {"tujuankunjungan", "0"},
                                {"asesmenpelayanan", ""},
                                {"kddpjplayanan", "12345"},
                                {"nmdpjplayanan", "dr. Demo"},
                                {"catatan", "dari jurnal lama"}}}};
        std::ofstream(road.journal_path(), std::ios::binary) << cut << earlier.dump() << "\n";
        const auto r =
            road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
        EXPECT_EQ(error_of(r), "SEP (" + std::string(kDemoSep) + ") untuk kunjungan No. Rawat " +
                                   visit + " sudah pernah diterbitkan di sistem.")
            << r.err;
        EXPECT_EQ(scalar(road, "SELECT catatan FROM bridging_sep WHERE no_rawat = '" + visit + "'"),
                  "dari jurnal lama");
        EXPECT_EQ(scalar(road, "SELECT status FROM referensi_mobilejkn_bpjs WHERE no_rawat = '" +
                                   visit + "'"),
                  "Checkin");
        EXPECT_TRUE(road.requests_to(kSepInsertPath).empty());
        EXPECT_EQ(file_text(road.journal_path()), "");
    }
}

// The on-site reply sends the patient to the desk with the SEP number; the desk records that
// SEP on a visit of its own. Writing the record back then adds no visit and leaves the desk's
// row as it is.
TEST(SepJournalRoad, TheDesksOwnSepRowOnItsOwnVisitIsLeftAsItIs) {
    CheckinRoad road;
    refuse_sep_rows(road);
    const auto first =
        road.run("submit_sep_dan_registrasi", {{"payload", onsite_payload("000004", kCard)}});
    ASSERT_NE(error_of(first).find("SEP " + std::string(kDemoSep) + " sudah terbit di BPJS"),
              std::string::npos)
        << first.out << first.err;
    take_sep_rows(road);
    const std::string desk_visit = visit_of_today("000777");
    road.db().exec(
        "SET SESSION sql_mode = ''; INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, "
        "jam_reg, kd_dokter, no_rkm_medis, kd_poli, stts, kd_pj) VALUES ('009', '" +
        desk_visit + "', CURDATE(), '09:00:00', 'D002', '000004', 'ANA', 'Belum', 'BPJ')");
    desk_sep_row(road, kDemoSep, desk_visit, "dicatat admisi");
    const std::string visits =
        scalar(road, "SELECT count(*) FROM reg_periksa WHERE no_rkm_medis = '000004'");

    const auto again =
        road.run("submit_sep_dan_registrasi", {{"payload", onsite_payload("000004", kCard)}});
    EXPECT_EQ(error_of(again), kOutpatientRefusal) << again.err;
    EXPECT_EQ(scalar(road, "SELECT count(*) FROM reg_periksa WHERE no_rkm_medis = '000004'"),
              visits);
    EXPECT_EQ(scalar(road,
                     "SELECT CONCAT(no_rawat, ' ', catatan, ' ', user) FROM bridging_sep "
                     "WHERE no_sep = '" +
                         std::string(kDemoSep) + "'"),
              desk_visit + " dicatat admisi admisi");
    EXPECT_EQ(file_text(road.journal_path()), "");
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u);
}

// Two SEPs wait in the journal; the visit of the first is deleted, so the database keeps
// refusing it. The second is written all the same, and the first stays with one FORENSIK
// AUDIT line (the database's text) per kiosk start.
TEST(SepJournalRoad, ARecordTheDatabaseRefusesDoesNotHoldBackTheOthers) {
    constexpr std::string_view kSecondSep = "0301R0011226V000405";
    Json fixtures = demo_fixtures();
    for (Json& route : fixtures["routes"]) {
        if (route.value("path", "") != kSepInsertPath) continue;
        Json second = route["reply"];
        second["json"]["response"]["sep"]["noSep"] = kSecondSep;
        route["replies"] = Json::array({route["reply"], second});
        route.erase("reply");
    }
    CheckinRoad road(fixtures);
    road.db().exec(
        "CREATE TABLE copy_p AS SELECT * FROM pasien WHERE no_rkm_medis = '000004'; "
        "UPDATE copy_p SET no_rkm_medis = '900001', no_peserta = '0009000000001'; "
        "INSERT INTO pasien SELECT * FROM copy_p; DROP TABLE copy_p");
    refuse_sep_rows(road);
    const auto mobile =
        road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    ASSERT_EQ(answer(mobile)["ok"]["no_sep"], kDemoSep) << mobile.out << mobile.err;
    const auto onsite = road.run("submit_sep_dan_registrasi",
                                 {{"payload", onsite_payload("900001", "0009000000001")}});
    ASSERT_NE(error_of(onsite).find(std::string(kSecondSep)), std::string::npos) << onsite.err;
    take_sep_rows(road);
    road.db().exec("SET FOREIGN_KEY_CHECKS = 0; DELETE FROM reg_periksa WHERE no_rawat = '" +
                   visit_of_today("000040") + "'");

    setenv("APPDATA", road.journal_path().parent_path().parent_path().c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(replay_sep_journal(road.db().pool(), road.db().params().database));
    EXPECT_TRUE(replay_sep_journal(road.db().pool(), road.db().params().database));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(scalar(road,
                     "SELECT r.no_rkm_medis FROM bridging_sep s JOIN reg_periksa r ON r.no_rawat "
                     "= s.no_rawat WHERE s.no_sep = '" +
                         std::string(kSecondSep) + "'"),
              "900001");
    const std::string audit = "[JURNAL SEP] ❌ FORENSIK AUDIT: SEP " + std::string(kDemoSep) +
                              " (No. Rawat " + visit_of_today("000040") +
                              ", No. Kartu 0004444444444) belum dapat disimpan ke SIMRS dan tetap "
                              "di jurnal: Cannot add or update a child row";
    const auto at = err.find(audit);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(audit, at + 1), std::string::npos) << "reported twice in one start";
    const std::string journal = file_text(road.journal_path());
    EXPECT_NE(journal.find(std::string(kDemoSep)), std::string::npos) << "the refused SEP left";
    EXPECT_EQ(journal.find(std::string(kSecondSep)), std::string::npos) << journal;
}

// Another SEP reaches the visit's row while this check-in waits at the insurer (the desk, or
// a kiosk whose locks died with its database session): the new SEP is not written over it.
TEST(SepJournalRoad, AnotherSepRecordedMeanwhileIsNotWrittenOver) {
    constexpr std::string_view kDeskSep = "0301R0011226V000999";
    const std::string visit = visit_of_today("000040");
    CheckinRoad road(held_insert());
    auto process = road.start("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    ASSERT_TRUE(road.insurer().await_requests(kSepInsertPath, 1, kReadyLimit));
    desk_sep_row(road, kDeskSep, visit, "dicatat admisi");
    road.insurer().release("sep");
    ASSERT_TRUE(process->wait_exit(kReadyLimit));
    const auto reply = std::find_if(process->lines().begin(), process->lines().end(),
                                    [](const std::string& l) { return l.starts_with("{\""); });
    ASSERT_NE(reply, process->lines().end());
    EXPECT_EQ(common::parse_json(*reply).value_or(Json())["error"],
              "Kunjungan No. Rawat " + visit + " sudah memiliki SEP " + std::string(kDeskSep) +
                  " di SIMRS, sedangkan SEP " + std::string(kDemoSep) +
                  " baru terbit di BPJS.\n\nSilakan menuju ke Loket Admisi / Pendaftaran dengan "
                  "nomor SEP " +
                  std::string(kDemoSep) + ".");
    const std::string audit = "[VESTRA-BACKEND] [STEP 4] ❌ FORENSIK AUDIT: SEP " +
                              std::string(kDemoSep) + " tidak disimpan untuk No. Rawat " + visit +
                              ": kunjungan itu sudah memiliki SEP " + std::string(kDeskSep);
    EXPECT_TRUE(std::any_of(process->lines().begin(), process->lines().end(),
                            [&](const std::string& l) { return l.starts_with(audit); }));
    EXPECT_EQ(scalar(road,
                     "SELECT GROUP_CONCAT(CONCAT(no_sep, ' ', catatan)) FROM bridging_sep "
                     "WHERE no_rawat = '" +
                         visit + "'"),
              std::string(kDeskSep) + " dicatat admisi");
    EXPECT_NE(file_text(road.journal_path()).find(std::string(kDemoSep)), std::string::npos)
        << "the SEP not recorded left the journal";
}

// The database server drops the session that holds the check-in's locks while its insert
// waits at the insurer: a second check-in of the visit gets the locks, but the intent in the
// journal refuses it, and the SEP of the first is recorded once.
TEST(SepJournalRoad, LocksLostWithTheSessionLetNoSecondInsertThrough) {
    const std::string visit = visit_of_today("000040");
    CheckinRoad road(held_insert());
    auto first = road.start("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    ASSERT_TRUE(road.insurer().await_requests(kSepInsertPath, 1, kReadyLimit));
    const std::string holder = scalar(
        road, "SELECT IS_USED_LOCK('" + card_lock_name(road.db().params().database, kCard) + "')");
    ASSERT_NE(holder, "<none>");
    road.db().exec("KILL " + holder);

    const auto second =
        road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    EXPECT_TRUE(error_of(second).starts_with(kUnknownStart)) << second.out << second.err;
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u) << "a second insert was sent";

    road.insurer().release("sep");
    ASSERT_TRUE(first->wait_exit(kReadyLimit));
    const auto third =
        road.run("process_checkin_mobilejkn", {{"payload", demo_mobilejkn_payload()}});
    EXPECT_EQ(error_of(third), "SEP (" + std::string(kDemoSep) + ") untuk kunjungan No. Rawat " +
                                   visit + " sudah pernah diterbitkan di sistem.")
        << third.err;
    EXPECT_EQ(scalar(road, "SELECT GROUP_CONCAT(no_sep) FROM bridging_sep WHERE no_rawat = '" +
                               visit + "'"),
              std::string(kDemoSep));
    EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u);
}

// The disk fills while the insurer answers: the outcome cannot be appended, the SEP row is
// written, and the journal cannot be rewritten without the check-in's intent (another card's
// lines stay in it). Once the disk is free, the next start settles the intent by that row: no
// FORENSIK AUDIT line for an SEP that is in bridging_sep, and no temporary file left.
TEST(SepJournalRoad, AfterADiskFullCheckinTheNextStartSettlesItsIntentWithoutForensikLines) {
    struct Case {
        const char* name;
        std::string command;
        Json payload;
    };
    const std::vector<Case> cases = {
        {"Mobile JKN", "process_checkin_mobilejkn", demo_mobilejkn_payload()},
        {"on site", "submit_sep_dan_registrasi", onsite_payload("000004", kCard)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckinRoad road(held_insert());
        const std::string others = another_cards_unknown_insert();
        std::ofstream(road.journal_path(), std::ios::binary) << others;
        auto process = road.start(c.command, {{"payload", c.payload}}, kIgnoreFileSizeSignal);
        ASSERT_TRUE(road.insurer().await_requests(kSepInsertPath, 1, kReadyLimit));
        {
            const FullDisk full(process->pid(), 0);
            road.insurer().release("sep");
            ASSERT_EQ(process->wait_exit(kReadyLimit), 0) << joined(process->lines());
        }
        const std::string log = joined(process->lines());
        EXPECT_NE(log.find("{\"ok\":"), std::string::npos) << log;
        EXPECT_NE(
            log.find("FORENSIK AUDIT: Hasil insert SEP tidak dapat dicatat di jurnal (" +
                     road.journal_path().string() + ": tidak dapat ditulis (File too large))"),
            std::string::npos)
            << log;
        EXPECT_NE(log.find("belum dapat dihapus"), std::string::npos) << log;
        EXPECT_EQ(scalar(road, "SELECT count(*) FROM bridging_sep WHERE no_sep = '" +
                                   std::string(kDemoSep) + "'"),
                  "1");
        const std::string journal = file_text(road.journal_path());
        EXPECT_TRUE(journal.starts_with(others) && journal.size() > others.size()) << journal;
        EXPECT_FALSE(fs::exists(road.journal_path().string() + ".next"));

        const auto started = road.start_kiosk();
        EXPECT_NE(started.err.find("terselesaikan: SEP " + std::string(kDemoSep) +
                                   " tercatat di SIMRS pada No. Rawat "),
                  std::string::npos)
            << started.err;
        EXPECT_EQ(started.err.find("FORENSIK"), std::string::npos) << started.err;
        EXPECT_EQ(file_text(road.journal_path()), others);
        EXPECT_FALSE(fs::exists(road.journal_path().string() + ".next"));

        const auto retry = road.run(c.command, {{"payload", c.payload}});
        EXPECT_FALSE(answer(retry).contains("ok")) << retry.out;
        EXPECT_EQ(road.requests_to(kSepInsertPath).size(), 1u) << "a second insert was sent";
    }
}

// Inserts whose outcome stayed unknown through their day move, whole, to
// sep_journal.unresolved at the next start, each with one FORENSIK AUDIT line: one left by a
// kill, one whose reply was not read, a line of the earlier form, one whose visit has another
// patient's SEP row. One of that day whose visit has its own patient's SEP row by now is
// settled instead, and one of today stays. Later starts say in one
// line how many the file holds, and the file is left as it is.
TEST(SepJournalRoad, APastDaysUnknownOutcomeMovesAsideOnceAndLaterStartsCountIt) {
    CheckinRoad road;
    const std::string day = yesterday();
    std::string day_visit = day;
    std::replace(day_visit.begin(), day_visit.end(), '-', '/');
    day_visit += "/000040";
    const std::string visit = visit_of_today("000040");
    const std::string desk_sep = "0301R0011226V000997";
    auto intent_line = [](const SepIntent& intent) {
        Json line = intent_entry(intent);
        line["request"] = {{"request", {{"t_sep", {{"noKartu", intent.no_kartu}}}}}};
        return line;
    };
    const Json killed = intent_line({.road = "mobilejkn",
                                     .no_kartu = "0001111111111",
                                     .tanggal = day,
                                     .visit = "No. Rawat " + day_visit,
                                     .no_rawat = day_visit});
    db::RegPeriksaInsert reg;
    reg.no_rkm_medis = "000004";
    reg.tgl_registrasi = day;
    reg.kd_dokter = "D001";
    reg.kd_poli = "INT";
    const Json unread = intent_line({.road = "onsite",
                                     .no_kartu = std::string(kCard),
                                     .tanggal = day,
                                     .visit = "No. RM 000004",
                                     .reg = reg,
                                     .seps_before = std::vector<std::string>{}});
    const Json unread_outcome = unknown_entry(unread["id"].get<std::string>(),
                                              "time-out: tidak ada balasan BPJS dalam 60 detik");
    const Json earlier = {{"type", "unknown"},
                          {"road", "onsite"},
                          {"no_kartu", "0002222222222"},
                          {"tanggal", day},
                          {"visit", "No. RM 000002"},
                          {"cause", "BPJS HTTP 502 Bad Gateway: -"},
                          {"request", {{"request", {{"t_sep", {{"noKartu", "0002222222222"}}}}}}}};
    // The visit has an SEP row of the demo patient: it settles that patient's insert, and says
    // nothing about another card's.
    desk_sep_row(road, desk_sep, visit, "dicatat admisi");
    const Json own = intent_line({.road = "mobilejkn",
                                  .no_kartu = std::string(kCard),
                                  .tanggal = day,
                                  .visit = "No. Rawat " + visit,
                                  .no_rawat = visit,
                                  .row = {{"no_kartu", std::string(kCard)}, {"nomr", "000004"}}});
    const Json others = intent_line({.road = "mobilejkn",
                                     .no_kartu = "0003333333333",
                                     .tanggal = day,
                                     .visit = "No. Rawat " + visit,
                                     .no_rawat = visit,
                                     .row = {{"no_kartu", "0003333333333"}, {"nomr", "000003"}}});
    const Json of_today = intent_line({.road = "onsite",
                                       .no_kartu = "0005555555555",
                                       .tanggal = today(),
                                       .visit = "No. RM 000005"});
    const std::vector<Json> moving = {killed, unread, unread_outcome, earlier, others};
    std::ofstream(road.journal_path(), std::ios::binary)
        << joined({killed.dump(), unread.dump(), unread_outcome.dump(), earlier.dump(), own.dump(),
                   others.dump(), of_today.dump()});
    // A move cut short after its append left one of the lines there already.
    std::ofstream(road.unresolved_path(), std::ios::binary) << unread.dump() << "\n";

    const std::string moved = "dipindahkan ke " + road.unresolved_path().string() + ": ";
    const std::string counted =
        "[JURNAL SEP] ⚠️ 4 insert SEP dengan status tidak diketahui dari "
        "hari yang sudah lewat tersimpan di " +
        road.unresolved_path().string() + "; cek di VClaim.";
    const std::string today_forensik =
        "FORENSIK AUDIT: Insert SEP untuk No. RM 000005 (No. Kartu 0005555555555";
    const auto first = road.start_kiosk();
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(occurrences(first.err, moved), 4u) << first.err;
    for (const std::string& who : {"No. Rawat " + day_visit + " (No. Kartu 0001111111111",
                                   "No. RM 000004 (No. Kartu " + std::string(kCard),
                                   std::string("No. RM 000002 (No. Kartu 0002222222222"),
                                   "No. Rawat " + visit + " (No. Kartu 0003333333333"}) {
        EXPECT_EQ(occurrences(first.err, "FORENSIK AUDIT: Insert SEP untuk " + who), 1u)
            << who << "\n"
            << first.err;
    }
    EXPECT_NE(first.err.find("(time-out: tidak ada balasan BPJS dalam 60 detik) " + moved),
              std::string::npos)
        << first.err;
    EXPECT_EQ(occurrences(first.err,
                          "No. Rawat " + visit + " (No. Kartu " + std::string(kCard) +
                              ", tanggal " + day + ") pukul " + own["waktu"].get<std::string>() +
                              " yang statusnya tidak diketahui kini terselesaikan: SEP " +
                              desk_sep + " tercatat di SIMRS pada No. Rawat " + visit + "."),
              1u)
        << first.err;
    const Json settled_on = {
        {"type", "settled"}, {"id", own["id"]}, {"no_sep", desk_sep}, {"no_rawat", visit}};
    EXPECT_EQ(file_text(road.settled_path()), own.dump() + "\n" + settled_on.dump() + "\n");
    EXPECT_EQ(occurrences(first.err, counted), 1u) << first.err;
    EXPECT_EQ(occurrences(first.err, today_forensik), 1u) << first.err;
    EXPECT_EQ(file_text(road.journal_path()), of_today.dump() + "\n");
    const std::string aside = file_text(road.unresolved_path());
    for (const Json& line : moving) {
        EXPECT_EQ(occurrences(aside, line.dump() + "\n"), 1u) << line.dump();
    }
    EXPECT_EQ(occurrences(aside, "\n"), moving.size()) << aside;

    const auto second = road.start_kiosk();
    EXPECT_EQ(occurrences(second.err, road.unresolved_path().string()), 1u) << second.err;
    EXPECT_EQ(occurrences(second.err, counted), 1u) << second.err;
    EXPECT_EQ(occurrences(second.err, "FORENSIK"), 1u) << second.err;
    EXPECT_EQ(occurrences(second.err, today_forensik), 1u) << second.err;
    EXPECT_EQ(file_text(road.unresolved_path()), aside);
    EXPECT_EQ(file_text(road.journal_path()), of_today.dump() + "\n");
}

}  // namespace
}  // namespace kps::checkin::testing
