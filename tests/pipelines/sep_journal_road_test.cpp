// The SEP journal written ahead of the insurer, on real check-ins: whatever point a check-in
// process is killed at, the next check-in sends no second insert and the SEP that was issued is
// recorded once; journals that cannot be written, torn lines, records the database refuses,
// the desk's own SEP row and an SEP recorded meanwhile by someone else.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "checkin/sep_issue_locks.h"
#include "checkin/sep_journal_replay.h"
#include "checkin_road.h"
#include "db/session.h"
#include "running_process.h"

namespace kps::checkin::testing {
namespace {

namespace fs = std::filesystem;
using tools::kReadyLimit;

constexpr std::string_view kCard = "0004444444444";
constexpr std::string_view kOutpatientRefusal =
    "Maaf, sebelumnya sudah dilakukan pembuatan SEP di jenis pelayanan yang sama (Rawat Jalan) "
    "pada hari ini..!!";
constexpr std::string_view kUnknownStart =
    "Status penerbitan SEP tidak dapat dipastikan (insert SEP pukul ";

std::string scalar(CheckinRoad& road, const std::string& sql) {
    return road.db().scalar(sql).value_or("<none>");
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string error_of(const tools::ProcessResult& r) {
    const Json reply = answer(r);
    return reply.contains("error") && reply["error"].is_string() ? reply["error"].get<std::string>()
                                                                 : r.out;
}

// The demo's fixtures with the SEP insert's reply held until released by name "sep".
Json held_insert() {
    Json fixtures = demo_fixtures();
    for (Json& route : fixtures["routes"]) {
        if (route.value("path", "") == kSepInsertPath) route["reply"]["holdUntil"] = "sep";
    }
    return fixtures;
}

// The journal's lock held as another kiosk process holds it.
class JournalHold {
  public:
    explicit JournalHold(const fs::path& journal)
        : fd_(::open((journal.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~JournalHold() { ::close(fd_); }

  private:
    int fd_;
};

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

// Waits until no session holds the card's lock: the server has ended the killed process's
// session (it notices a dead client only when its blocked statement ends).
void wait_card_lock_free(CheckinRoad& road) {
    auto session = db::Session::borrow(road.db().pool()).value();
    const std::string name = card_lock_name(road.db().params().database, kCard);
    const db::Param params[] = {std::string_view(name),
                                static_cast<std::int64_t>(kReadyLimit.count())};
    auto taken = session.run("SELECT GET_LOCK(?, ?)", params);
    ASSERT_TRUE(taken) << taken.error().message;
    const db::Param release[] = {std::string_view(name)};
    (void)session.run("SELECT RELEASE_LOCK(?)", release);
}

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

}  // namespace
}  // namespace kps::checkin::testing
