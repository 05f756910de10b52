// The SEP journal's files as a kiosk may find them after damage or by a hand that is not the
// kiosk's, at a kiosk start: a device, FIFO or folder in place of a file beside the journal,
// a cut line at the end of one, a line longer than any the kiosk writes; and the records
// whose visit or day reads differently (a cancelled visit taken up again, a visit without a
// status, a day not written YYYY-MM-DD). No start hangs, and no record leaves the journal for
// a place it does not belong.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "checkin/sep_journal.h"
#include "checkin/sep_journal_records.h"
#include "checkin_road.h"
#include "running_process.h"
#include "sep_journal_road.h"

namespace kps::checkin::testing {
namespace {

using tools::kReadyLimit;

constexpr std::string_view kDeskSep = "0301R0011226V000998";
constexpr std::string_view kEarlierSep = "0301R0011226V000819";
// Long enough for any start here; a start that hangs stops waiting after it and fails.
constexpr int kStartLimit = 60;

Json intent_line(const SepIntent& intent) {
    Json line = intent_entry(intent);
    line["request"] = {{"request", {{"t_sep", {{"noKartu", intent.no_kartu}}}}}};
    return line;
}

// The demo patient's Mobile JKN insert of today on the demo booking, its outcome unknown: with
// the desk's SEP row on that visit it settles at the start.
Json settling_insert() {
    const std::string visit = visit_of_today("000040");
    return intent_line({.road = "mobilejkn",
                        .no_kartu = std::string(kCard),
                        .tanggal = today(),
                        .visit = "No. Rawat " + visit,
                        .no_rawat = visit,
                        .row = {{"no_kartu", std::string(kCard)}, {"nomr", "000004"}}});
}

Json settled_line(const Json& intent) {
    return Json{{"type", "settled"},
                {"id", intent["id"]},
                {"no_sep", kDeskSep},
                {"no_rawat", visit_of_today("000040")}};
}

// Another card's insert of yesterday, its outcome unknown: it moves to sep_journal.unresolved
// at the start.
Json past_insert() {
    return intent_line({.road = "onsite",
                        .no_kartu = "0001111111111",
                        .tanggal = yesterday(),
                        .visit = "No. RM 000001"});
}

// Today as a desk writes it, DD-MM-YYYY.
std::string today_day_first() {
    const std::string day = today();
    return day.substr(8, 2) + "-" + day.substr(5, 2) + "-" + day.substr(0, 4);
}

// A line longer than any reader takes in, and without a break at its end: a record that
// would otherwise count.
std::string overlong_record() {
    Json intent = past_insert();
    intent["request"]["pad"] = std::string(kLongestSepJournalLine, 'x');
    return intent.dump();
}

// An on-site registration of the demo patient at an emergency clinic.
Json emergency_payload() {
    Json payload = onsite_payload("000004", kCard);
    payload["kdPoliRS"] = "IGDK";
    payload["request"]["t_sep"]["poli"]["tujuan"] = "IGD";
    return payload;
}

// An on-site check-in killed while its insert waits at the insurer; the journal it leaves.
std::string killed_checkin(CheckinRoad& road, const Json& payload) {
    auto process = road.start("submit_sep_dan_registrasi", {{"payload", payload}});
    EXPECT_TRUE(road.insurer().await_requests(kSepInsertPath, 1, kReadyLimit));
    EXPECT_EQ(::kill(process->pid(), SIGKILL), 0);
    EXPECT_TRUE(process->wait_exit(kReadyLimit));
    wait_card_lock_free(road);
    return file_text(road.journal_path());
}

void fifo_at(const fs::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// Each case leaves a journal and the files beside it, starts the kiosk once, and checks what
// the start did with them. `stays`: the journal is as it was after the start.
TEST(SepJournalDamageRoad, DamagedFilesAndOddRecordsNeverHangAStartNorMoveARecordAmiss) {
    struct Case {
        const char* name;
        // Returns the journal's text as the start finds it.
        std::function<std::string(CheckinRoad&)> arrange;
        bool stays;
        std::vector<std::string> said;  // in the start's log lines, each once at least
        // After the start, with the journal it found and its log lines.
        std::function<void(CheckinRoad&, const std::string&, const std::string&)> check;
        bool hold_turn = false;  // another kiosk process holds the write-back's turn
    };
    const auto settling = [](CheckinRoad& road) {
        desk_sep_row(road, kDeskSep, visit_of_today("000040"), "dicatat admisi");
        return settling_insert().dump() + "\n";
    };
    const auto past = [](CheckinRoad&) { return past_insert().dump() + "\n"; };
    const auto spoiled = [](std::function<std::string(CheckinRoad&)> journal,
                            std::function<fs::path(CheckinRoad&)> file,
                            std::function<void(const fs::path&)> spoil) {
        return [=](CheckinRoad& road) {
            std::string text = journal(road);
            spoil(file(road));
            return text;
        };
    };
    const auto settled = [](CheckinRoad& road) { return road.settled_path(); };
    const auto unresolved = [](CheckinRoad& road) { return road.unresolved_path(); };
    const auto lock = [](CheckinRoad& road) {
        return fs::path(road.journal_path().string() + ".lock");
    };
    const auto turn = [](CheckinRoad& road) {
        return fs::path(road.journal_path().string() + ".replay");
    };
    const auto unreadable = [](CheckinRoad& road) {
        return road.journal_path().parent_path() / "sep_journal.unreadable";
    };
    const auto torn = [](CheckinRoad&) {
        return std::string(R"({"type":"intent","id":"cut-)") + "\n" +
               another_cards_unknown_insert();
    };
    const auto device = [](const char* name) {
        return [name](const fs::path& p) { fs::create_symlink(name, p); };
    };
    const auto fifo = [](const fs::path& p) { fifo_at(p); };
    const auto folder = [](const fs::path& p) { fs::create_directories(p); };
    const std::string fragment = R"({"type":"intent","id":"cut-off-by-a-kill","road":"onsi)";
    const std::string day_first = today_day_first();

    const std::vector<Case> cases = {
        {"sep_journal.settled a link to /dev/full",
         spoiled(settling, settled, device("/dev/full")),
         true,
         {"sep_journal.settled: bukan berkas biasa (perangkat), tidak dibuka"},
         nullptr},
        {"sep_journal.settled a FIFO",
         spoiled(settling, settled, fifo),
         true,
         {"sep_journal.settled: bukan berkas biasa (FIFO), tidak dibuka"},
         nullptr},
        {"sep_journal.settled a folder",
         spoiled(settling, settled, folder),
         true,
         {"sep_journal.settled: bukan berkas biasa (folder), tidak dibuka"},
         nullptr},
        {"sep_journal.unresolved a link to /dev/zero",
         spoiled(past, unresolved, device("/dev/zero")),
         true,
         {"sep_journal.unresolved: bukan berkas biasa (perangkat), tidak dibuka",
          "sep_journal.unresolved tidak dapat dibaca: "},
         nullptr},
        {"sep_journal.unresolved a FIFO",
         spoiled(past, unresolved, fifo),
         true,
         {"sep_journal.unresolved: bukan berkas biasa (FIFO), tidak dibuka"},
         nullptr},
        {"sep_journal.unresolved a folder",
         spoiled(past, unresolved, folder),
         true,
         {"sep_journal.unresolved: bukan berkas biasa (folder), tidak dibuka"},
         nullptr},
        {"sep_journal.unreadable a FIFO",
         spoiled(torn, unreadable, fifo),
         true,
         {"sep_journal.unreadable: bukan berkas biasa (FIFO), tidak dibuka"},
         nullptr},
        {"the journal's lock a FIFO",
         spoiled(settling, lock, fifo),
         true,
         {"Jurnal SEP kiosk tidak dapat dibaca: ",
          "sep_journal.jsonl.lock: bukan berkas biasa (FIFO), tidak dibuka"},
         nullptr},
        {"the write-back's turn a link to /dev/full",
         spoiled(settling, turn, device("/dev/full")),
         true,
         {"Penulisan kembali jurnal SEP kiosk tidak berjalan: ",
          "sep_journal.jsonl.replay: bukan berkas biasa (perangkat), tidak dibuka"},
         nullptr},
        {"the write-back's turn held by another kiosk process",
         settling,
         true,
         {"Penulisan kembali jurnal SEP kiosk tidak mendapat gilirannya: ",
          "sep_journal.jsonl.replay dipegang proses kiosk lain."},
         nullptr,
         true},
        // A kill during an append left a cut line at the end: what follows starts on a line
        // of its own, and the fragment stays.
        {"a cut line at the end of sep_journal.settled",
         [&](CheckinRoad& road) {
             std::ofstream(road.settled_path(), std::ios::binary) << fragment;
             return settling(road);
         },
         false,
         {"terselesaikan"},
         [&](CheckinRoad& road, const std::string& journal, const std::string&) {
             const Json intent = common::parse_json(journal.substr(0, journal.find('\n'))).value();
             EXPECT_EQ(file_text(road.settled_path()),
                       fragment + "\n" + journal + settled_line(intent).dump() + "\n");
         }},
        {"a cut line at the end of sep_journal.unresolved",
         [&](CheckinRoad& road) {
             std::ofstream(road.unresolved_path(), std::ios::binary) << fragment;
             return past(road);
         },
         false,
         {"[JURNAL SEP] ⚠️ 1 insert SEP dengan status tidak diketahui"},
         [&](CheckinRoad& road, const std::string& journal, const std::string&) {
             EXPECT_EQ(file_text(road.unresolved_path()), fragment + "\n" + journal);
         }},
        // Counted, a line longer than any the kiosk writes is passed over without being held.
        {"a long line without a break in sep_journal.unresolved",
         [](CheckinRoad& road) {
             std::ofstream(road.unresolved_path(), std::ios::binary) << past_insert().dump() << "\n"
                                                                     << overlong_record();
             return std::string();
         },
         true,
         {"[JURNAL SEP] ⚠️ 1 insert SEP dengan status tidak diketahui"},
         nullptr},
        // In the journal it is unreadable: moved aside whole, the other lines kept.
        {"a long line without a break in the journal",
         [](CheckinRoad& road) {
             std::ofstream(road.journal_path(), std::ios::binary)
                 << another_cards_unknown_insert() << overlong_record();
             return file_text(road.journal_path());
         },
         false,
         {"FORENSIK AUDIT: Baris jurnal SEP yang tidak terbaca dipindahkan ke ",
          fmt::format("lebih panjang dari {} byte", kLongestSepJournalLine)},
         [](CheckinRoad& road, const std::string& journal, const std::string&) {
             const std::size_t cut = journal.rfind('\n') + 1;
             EXPECT_EQ(file_text(road.journal_path()), journal.substr(0, cut));
             // Compared without printing a megabyte.
             EXPECT_TRUE(file_text(road.journal_path().parent_path() / "sep_journal.unreadable") ==
                         journal.substr(cut) + "\n")
                 << "the long line was not moved aside whole";
         }},
        // The patient's emergency visit holding an SEP was cancelled when the insert was
        // sent, and the desk took it up again since: that SEP is not this insert's.
        {"a visit cancelled at the intent and taken up again",
         [](CheckinRoad& road) {
             const std::string visit = visit_of_today("000050");
             road.db().exec(
                 "INSERT INTO poliklinik VALUES ('IGDK', 'Instalasi Gawat Darurat', 0, 0, '1'); "
                 "SET SESSION sql_mode = ''; INSERT INTO reg_periksa (no_reg, no_rawat, "
                 "tgl_registrasi, jam_reg, kd_dokter, no_rkm_medis, kd_poli, stts, kd_pj) VALUES "
                 "('050', '" +
                 visit + "', CURDATE(), '07:00:00', 'D001', '000004', 'IGDK', 'Batal', 'BPJ')");
             desk_sep_row(road, kEarlierSep, visit, "IGD pagi");
             road.insurer().set_fixtures(held_insert());
             const std::string journal = killed_checkin(road, emergency_payload());
             road.db().exec("UPDATE reg_periksa SET stts = 'Belum' WHERE no_rawat = '" + visit +
                            "'");
             return journal;
         },
         true,
         {},
         nullptr},
        // A visit without a status is not cancelled: its patient's SEP settles the insert.
        {"a visit without a status",
         [&](CheckinRoad& road) {
             std::string journal = settling(road);
             road.db().exec("UPDATE reg_periksa SET stts = NULL WHERE no_rawat = '" +
                            visit_of_today("000040") + "'");
             return journal;
         },
         false,
         {"terselesaikan: SEP " + std::string(kDeskSep)},
         [](CheckinRoad& road, const std::string&, const std::string&) {
             EXPECT_EQ(file_text(road.journal_path()), "");
         }},
        // Days not written YYYY-MM-DD (today's and a past one) never pass: both stay.
        {"a day written DD-MM-YYYY",
         [&](CheckinRoad&) {
             return intent_line({.road = "onsite",
                                 .no_kartu = "0001111111111",
                                 .tanggal = day_first,
                                 .visit = "No. RM 000001"})
                        .dump() +
                    "\n" +
                    intent_line({.road = "onsite",
                                 .no_kartu = "0002222222222",
                                 .tanggal = "05-01-2026",
                                 .visit = "No. RM 000002"})
                        .dump() +
                    "\n";
         },
         true,
         {},
         [&](CheckinRoad& road, const std::string&, const std::string& err) {
             for (const std::string& who :
                  {"No. RM 000001 (No. Kartu 0001111111111, tanggal " + day_first + ")",
                   std::string("No. RM 000002 (No. Kartu 0002222222222, tanggal 05-01-2026)")}) {
                 EXPECT_EQ(occurrences(err, "Insert SEP untuk " + who + " pukul "), 2u)
                     << "the audit line and the date's line\n"
                     << err;
             }
             EXPECT_EQ(occurrences(err,
                                   "dengan status tidak diketahui tetap di jurnal SEP kiosk: "
                                   "tanggalnya tidak terbaca sebagai YYYY-MM-DD"),
                       2u)
                 << err;
             EXPECT_FALSE(fs::exists(road.unresolved_path()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckinRoad road;
        fs::create_directories(road.journal_path().parent_path());
        std::string journal = c.arrange(road);
        if (!fs::exists(road.journal_path())) {
            std::ofstream(road.journal_path(), std::ios::binary) << journal;
        }
        ASSERT_EQ(file_text(road.journal_path()), journal);
        std::optional<JournalHold> held;
        if (c.hold_turn) held.emplace(road.journal_path(), ".replay");

        const auto started = road.start_kiosk(kStartLimit);
        EXPECT_EQ(started.exit_code, 0) << started.out << started.err;
        for (const std::string& line : c.said) {
            EXPECT_NE(started.err.find(line), std::string::npos)
                << "no line saying: " << line << "\n"
                << started.out << started.err;
        }
        if (c.stays) {
            EXPECT_EQ(file_text(road.journal_path()), journal) << started.err;
            EXPECT_EQ(started.err.find("terselesaikan"), std::string::npos) << started.err;
        }
        if (c.check) c.check(road, journal, started.err);
    }
}

// kps-invoke --setup takes a whole number of seconds from 1 to a day; anything else is a
// usage error (exit 2) before the start-up step runs.
TEST(SepJournalDamageRoad, SetupTakesOnlyAWholeNumberOfSecondsUpToADay) {
    CheckinRoad road;
    for (const char* wrong : {"abc", "-1", "0", "9300000000", "1.5", "86401", "+5", " 5", ""}) {
        SCOPED_TRACE(wrong);
        const auto r = tools::run_process({KPS_INVOKE_PATH, "--setup", wrong});
        EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: kps-invoke <command> [<json-args>] | --setup [<seconds>]"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("a whole number from 1 to 86400"), std::string::npos) << r.err;
    }
    for (int seconds : {60, 86400}) {
        SCOPED_TRACE(seconds);
        const auto started = road.start_kiosk(seconds);
        EXPECT_EQ(started.exit_code, 0) << started.err;
        EXPECT_EQ(answer(started), Json::parse(R"({"ok":null})"));
    }
}

}  // namespace
}  // namespace kps::checkin::testing
