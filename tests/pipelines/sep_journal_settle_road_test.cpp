// The SEP journal's write-back at a kiosk start, on real check-ins and a second kiosk: an
// insert whose outcome is unknown settles only on an SEP of its own patient and keeps its
// request in sep_journal.settled; the journal is rewritten once per write-back, and a
// write-back cut short is done again without doubles; a start that cannot finish says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>

#include "checkin/sep_journal_records.h"
#include "checkin_road.h"
#include "running_process.h"
#include "sep_journal_road.h"

namespace kps::checkin::testing {
namespace {

using tools::kReadyLimit;

constexpr std::string_view kDeskSep = "0301R0011226V000998";
constexpr std::string_view kOtherKioskSep = "0301R0011226V000405";
constexpr std::string_view kEarlierSep = "0301R0011226V000401";

// The demo's fixtures whose SEP inserts are answered in turn with `replies`, the last
// repeating.
Json insert_replies(const std::vector<Json>& replies) {
    Json fixtures = demo_fixtures();
    for (Json& route : fixtures["routes"]) {
        if (route.value("path", "") != kSepInsertPath) continue;
        route.erase("reply");
        route["replies"] = replies;
    }
    return fixtures;
}

// The demo's reply to an SEP insert with the SEP number `no_sep`; held until released by name
// "sep" when `held`.
Json issued_reply(std::string_view no_sep, bool held) {
    Json reply;
    const Json fixtures = demo_fixtures();
    for (const Json& route : fixtures["routes"]) {
        if (route.value("path", "") == kSepInsertPath) reply = route["reply"];
    }
    reply["json"]["response"]["sep"]["noSep"] = no_sep;
    if (held) reply["holdUntil"] = "sep";
    return reply;
}

// An on-site registration of the demo patient at an emergency clinic of its own.
Json emergency_payload() {
    Json payload = onsite_payload("000004", kCard);
    payload["kdPoliRS"] = "IGDK";
    payload["request"]["t_sep"]["poli"]["tujuan"] = "IGD";
    return payload;
}

Json settled_line(const Json& intent, std::string_view no_sep, std::string_view no_rawat) {
    return Json{
        {"type", "settled"}, {"id", intent["id"]}, {"no_sep", no_sep}, {"no_rawat", no_rawat}};
}

// A check-in is killed while its insert waits at the insurer; by the next kiosk start the
// database holds an SEP row for its visit, or its patient's. Only an SEP of the insert's own
// patient settles it, and a settled insert keeps its lines (its request) in
// sep_journal.settled with the SEP and visit it was settled on: that SEP may be another
// request's (another kiosk's insert for the same booking, an earlier emergency SEP written back
// late), and staff compare it with VClaim.
TEST(SepJournalSettleRoad, AnUnknownOutcomeSettlesOnlyOnItsOwnPatientsSepAndKeepsItsRequest) {
    const std::string visit = visit_of_today("000040");
    struct Case {
        const char* name;
        Json fixtures;
        std::function<void(CheckinRoad&)> before;  // before the check-in that is killed
        std::string command;
        Json payload;
        std::function<void(CheckinRoad&)> arrange;  // after the kill, before the start
        std::string settled_sep;  // the SEP it settles on; empty: the insert stays
        std::function<std::string(CheckinRoad&)> settled_visit;
        std::string who;       // in the settled line
        std::string refusal;   // of the check-in tried again after a settle; empty: not tried
        std::string kept_why;  // an insert that stays: the line that says why, if any
    };
    const auto the_visit = [visit](CheckinRoad&) { return visit; };
    const auto nothing = [](CheckinRoad&) {};
    const std::string mobile_refusal = "SEP (" + std::string(kDeskSep) +
                                       ") untuk kunjungan No. Rawat " + visit +
                                       " sudah pernah diterbitkan di sistem.";
    const std::vector<Case> cases = {
        {"Mobile JKN, the desk's SEP of the right patient", held_insert(), nothing,
         "process_checkin_mobilejkn", demo_mobilejkn_payload(),
         [&](CheckinRoad& road) { desk_sep_row(road, kDeskSep, visit, "dicatat admisi"); },
         std::string(kDeskSep), the_visit, "No. Rawat " + visit, mobile_refusal, ""},
        // On site the desk's row is on the patient's visit of the day with that doctor and
        // clinic: the demo booking's.
        {"on site, the desk's SEP of the right patient", held_insert(), nothing,
         "submit_sep_dan_registrasi", onsite_payload("000004", kCard),
         [&](CheckinRoad& road) { desk_sep_row(road, kDeskSep, visit, "dicatat admisi"); },
         std::string(kDeskSep), the_visit, "No. RM 000004", std::string(kOutpatientRefusal), ""},
        {"another patient's row on the visit", held_insert(), nothing, "process_checkin_mobilejkn",
         demo_mobilejkn_payload(),
         [&](CheckinRoad& road) {
             desk_sep_row(road, kDeskSep, visit, "salah kunjungan", "0001234567890", "000001");
         },
         "", nullptr, "", "", ""},
        {"the visit number given to another patient", held_insert(), nothing,
         "process_checkin_mobilejkn", demo_mobilejkn_payload(),
         [&](CheckinRoad& road) {
             road.db().exec(
                 "SET FOREIGN_KEY_CHECKS = 0; DELETE FROM reg_periksa WHERE no_rawat = '" + visit +
                 "'; SET SESSION sql_mode = ''; INSERT INTO reg_periksa (no_reg, "
                 "no_rawat, tgl_registrasi, jam_reg, kd_dokter, no_rkm_medis, kd_poli, "
                 "stts, kd_pj) VALUES ('007', '" +
                 visit +
                 "', CURDATE(), '10:00:00', 'D001', '000001', 'INT', 'Belum', "
                 "'BPJ')");
             desk_sep_row(road, kDeskSep, visit, "pasien lain", "0001234567890", "000001");
         },
         "", nullptr, "", "", ""},
        {"the visit cancelled, with the patient's SEP", held_insert(), nothing,
         "process_checkin_mobilejkn", demo_mobilejkn_payload(),
         [&](CheckinRoad& road) {
             road.db().exec("UPDATE reg_periksa SET stts = 'Batal' WHERE no_rawat = '" + visit +
                            "'");
             desk_sep_row(road, kDeskSep, visit, "dicatat admisi");
         },
         "", nullptr, "", "", ""},
        {"sep_journal.settled that cannot be written", held_insert(), nothing,
         "process_checkin_mobilejkn", demo_mobilejkn_payload(),
         [&](CheckinRoad& road) {
             desk_sep_row(road, kDeskSep, visit, "dicatat admisi");
             fs::create_directories(road.settled_path());
         },
         "", nullptr, "", "",
         "sudah tercatat sebagai SEP " + std::string(kDeskSep) + " pada No. Rawat " + visit +
             ", tetapi catatannya belum dapat disimpan di sep_journal.settled dan tetap di "
             "jurnal SEP kiosk: "},
        // Kiosk A's session died with it, so kiosk B, whose journal knows nothing of A's
        // insert, checks the booking in and records the SEP the insurer gave it.
        {"another kiosk's SEP on the same booking", held_insert(), nothing,
         "process_checkin_mobilejkn", demo_mobilejkn_payload(),
         [&](CheckinRoad& road) {
             road.insurer().set_fixtures(insert_replies({issued_reply(kOtherKioskSep, false)}));
             const auto b = road.run_second_kiosk("process_checkin_mobilejkn",
                                                  {{"payload", demo_mobilejkn_payload()}});
             ASSERT_EQ(answer(b)["ok"]["no_sep"], kOtherKioskSep) << b.out << b.err;
         },
         std::string(kOtherKioskSep), the_visit, "No. Rawat " + visit, "", ""},
        // Kiosk B issued an emergency SEP of the patient before A's insert and could not record
        // it; B writes it back after A was killed, on the patient's visit of the day.
        {"an earlier emergency SEP written back late",
         insert_replies({issued_reply(kEarlierSep, false), issued_reply(kDemoSep, true)}),
         [](CheckinRoad& road) {
             road.db().exec(
                 "INSERT INTO poliklinik VALUES ('IGDK', 'Instalasi Gawat Darurat', 0, 0, '1')");
             refuse_sep_rows(road);
             const auto b = road.run_second_kiosk("submit_sep_dan_registrasi",
                                                  {{"payload", emergency_payload()}});
             ASSERT_NE(error_of(b).find(std::string(kEarlierSep)), std::string::npos) << b.err;
         },
         "submit_sep_dan_registrasi", emergency_payload(),
         [](CheckinRoad& road) {
             take_sep_rows(road);
             const auto b = road.start_second_kiosk();
             ASSERT_EQ(b.exit_code, 0) << b.err;
             ASSERT_EQ(file_text(road.second_journal_path()), "") << b.err;
         },
         std::string(kEarlierSep),
         [](CheckinRoad& road) {
             return scalar(road, "SELECT no_rawat FROM bridging_sep WHERE no_sep = '" +
                                     std::string(kEarlierSep) + "'");
         },
         "No. RM 000004", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckinRoad road(c.fixtures);
        c.before(road);
        const std::size_t inserts_before = road.requests_to(kSepInsertPath).size();
        auto process = road.start(c.command, {{"payload", c.payload}});
        ASSERT_TRUE(road.insurer().await_requests(kSepInsertPath, inserts_before + 1, kReadyLimit));
        ASSERT_EQ(::kill(process->pid(), SIGKILL), 0);
        ASSERT_TRUE(process->wait_exit(kReadyLimit));
        wait_card_lock_free(road);
        c.arrange(road);
        const std::string journal = file_text(road.journal_path());
        const Json intent = common::parse_json(journal.substr(0, journal.find('\n'))).value();
        ASSERT_EQ(intent["type"], "intent") << journal;

        const auto started = road.start_kiosk();
        EXPECT_EQ(started.exit_code, 0) << started.out << started.err;
        if (c.settled_sep.empty()) {
            EXPECT_EQ(started.err.find("terselesaikan"), std::string::npos) << started.err;
            EXPECT_EQ(file_text(road.journal_path()), journal) << "the insert left the journal";
            if (!c.kept_why.empty()) {
                EXPECT_NE(started.err.find(c.kept_why), std::string::npos) << started.err;
            } else {
                EXPECT_FALSE(fs::exists(road.settled_path()));
            }
            const auto retry = road.run(c.command, {{"payload", c.payload}});
            EXPECT_FALSE(answer(retry).contains("ok")) << retry.out;
            EXPECT_EQ(road.requests_to(kSepInsertPath).size(), inserts_before + 1)
                << "a second insert was sent";
            continue;
        }
        const std::string settled_visit = c.settled_visit(road);
        EXPECT_EQ(
            occurrences(started.err,
                        "[JURNAL SEP] ✅ Insert SEP untuk " + c.who + " (No. Kartu " +
                            std::string(kCard) + ", tanggal " + today() + ") pukul " +
                            intent["waktu"].get<std::string>() +
                            " yang statusnya tidak diketahui kini terselesaikan: SEP " +
                            c.settled_sep + " tercatat di SIMRS pada No. Rawat " + settled_visit +
                            ". Catatannya, dengan request-nya, dipindahkan ke " +
                            road.settled_path().string() +
                            ". SEP itu belum tentu yang diterbitkan BPJS untuk request ini: "
                            "bandingkan dengan VClaim."),
            1u)
            << started.err;
        EXPECT_EQ(started.err.find("FORENSIK"), std::string::npos) << started.err;
        EXPECT_EQ(file_text(road.journal_path()), "");
        // The request the insurer was sent is kept with the SEP it was settled on.
        EXPECT_TRUE(intent.contains("request")) << journal;
        EXPECT_EQ(file_text(road.settled_path()),
                  journal + settled_line(intent, c.settled_sep, settled_visit).dump() + "\n");
        if (!c.refusal.empty()) {
            const auto retry = road.run(c.command, {{"payload", c.payload}});
            EXPECT_EQ(error_of(retry), c.refusal) << retry.err;
            EXPECT_EQ(road.requests_to(kSepInsertPath).size(), inserts_before + 1)
                << "a second insert was sent";
        }
    }
}

// A Mobile JKN intent with its record, as a check-in writes it.
Json mobilejkn_intent(std::string_view no_kartu, std::string_view nomr, const std::string& visit,
                      const std::string& day) {
    db::SepRow row;
    const std::pair<const char*, std::string> columns[] = {{"no_rawat", visit},
                                                           {"tglsep", day},
                                                           {"tglrujukan", day},
                                                           {"no_rujukan", "0301U0011226P000404"},
                                                           {"kdppkrujukan", "0301U001"},
                                                           {"nmppkrujukan", "PUSKESMAS"},
                                                           {"kdppkpelayanan", "0301R001"},
                                                           {"nmppkpelayanan", "RSU KEROVANA"},
                                                           {"jnspelayanan", "2"},
                                                           {"catatan", "-"},
                                                           {"diagawal", "I10"},
                                                           {"nmdiagnosaawal", "I10"},
                                                           {"kdpolitujuan", "INT"},
                                                           {"nmpolitujuan", "PENYAKIT DALAM"},
                                                           {"klsrawat", "3"},
                                                           {"nomr", std::string(nomr)},
                                                           {"nama_pasien", "PASIEN"},
                                                           {"tanggal_lahir", "1985-04-04"},
                                                           {"peserta", "PEGAWAI SWASTA"},
                                                           {"jkel", "P"},
                                                           {"no_kartu", std::string(no_kartu)},
                                                           {"notelep", "081344445555"},
                                                           {"asal_rujukan", "1. Faskes 1"},
                                                           {"noskdp", ""},
                                                           {"kddpjp", "12345"},
                                                           {"nmdpdjp", "dr. Demo"},
                                                           {"tujuankunjungan", "0"},
                                                           {"asesmenpelayanan", ""},
                                                           {"kddpjplayanan", "12345"},
                                                           {"nmdpjplayanan", "dr. Demo"}};
    for (const auto& [column, value] : columns) row.insert_or_assign(column, value);
    Json intent = intent_entry({.road = "mobilejkn",
                                .no_kartu = std::string(no_kartu),
                                .tanggal = day,
                                .visit = "No. Rawat " + visit,
                                .no_rawat = visit,
                                .row = row});
    intent["request"] = {{"request", {{"t_sep", {{"noKartu", no_kartu}}}}}};
    return intent;
}

// The renames onto sep_journal.jsonl in its folder, counted from the time it is made. The
// renames away from the temporary file are watched too: the kernel merges an event into the
// one before it when both are the same, and they never are then.
class JournalRenames {
  public:
    explicit JournalRenames(const fs::path& journal)
        : name_(journal.filename().string()), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(
            inotify_add_watch(fd_, journal.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
    }
    ~JournalRenames() { ::close(fd_); }
    // The renames so far (the events are queued until read).
    std::size_t count() {
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && name_ == event->name) {
                    ++count_;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

  private:
    std::string name_;
    int fd_;
    std::size_t count_ = 0;
};

// A journal of many records the write-back finishes (SEPs already recorded, refused inserts,
// one SEP to write, an unknown outcome settled by its patient's SEP, one of a past day) beside
// another card's unknown insert of today that stays. The first start's rewrite fails (its
// temporary file cannot be made): the SEP is written, the settled and unresolved lines are
// kept beside it, and the journal is left whole. The next start finishes it in one rewrite, and
// nothing is written twice: no second row, no line twice beside the journal.
TEST(SepJournalSettleRoad,
     AWriteBackRewritesTheJournalOnceAndOneCutShortIsDoneAgainWithoutDoubles) {
    CheckinRoad road;
    const std::string visit = visit_of_today("000040");
    const std::string free_visit = visit_of_today("000012");  // patient 000001, no SEP
    const std::string day = today();
    std::vector<std::string> lines;
    for (int i = 0; i < 6; ++i) {
        const std::string card = fmt::format("00060000000{:02}", i);
        const std::string sep = fmt::format("0301R0011226V0006{:02}", i);
        const Json intent = mobilejkn_intent(card, "000001", visit_of_today("000010"), day);
        lines.push_back(intent.dump());
        lines.push_back(issued_entry(intent["id"].get<std::string>(), sep).dump());
        desk_sep_row(road, sep, visit_of_today("000010"), "sudah dicatat", card, "000001");
    }
    for (int i = 0; i < 2; ++i) {
        const Json intent =
            mobilejkn_intent(fmt::format("00070000000{:02}", i), "000001", free_visit, day);
        lines.push_back(intent.dump());
        lines.push_back(
            refused_entry(intent["id"].get<std::string>(), "201: Peserta tidak aktif").dump());
    }
    const Json to_write = mobilejkn_intent("0001234567890", "000001", free_visit, day);
    lines.push_back(to_write.dump());
    lines.push_back(issued_entry(to_write["id"].get<std::string>(), "0301R0011226V000700").dump());
    const Json settling = mobilejkn_intent(kCard, "000004", visit, day);
    lines.push_back(settling.dump());
    desk_sep_row(road, kDeskSep, visit, "dicatat admisi");
    const Json past =
        mobilejkn_intent("0001111111111", "000001", visit_of_today("000010"), yesterday());
    const Json past_outcome =
        unknown_entry(past["id"].get<std::string>(), "BPJS HTTP 502 Bad Gateway: -");
    lines.push_back(past.dump());
    lines.push_back(past_outcome.dump());
    const std::string others = another_cards_unknown_insert();
    const std::string journal = joined(lines) + others;
    std::ofstream(road.journal_path(), std::ios::binary) << journal;
    const fs::path next = road.journal_path().string() + ".next";
    fs::create_directories(next);

    const auto cut_short = road.start_kiosk();
    EXPECT_EQ(cut_short.exit_code, 0) << cut_short.err;
    EXPECT_EQ(file_text(road.journal_path()), journal);
    EXPECT_EQ(occurrences(cut_short.err, "belum dapat dihapus: "), 9u) << cut_short.err;
    EXPECT_EQ(occurrences(cut_short.err, "belum dapat dihapus dari jurnal SEP kiosk: "), 1u)
        << cut_short.err;
    EXPECT_EQ(occurrences(cut_short.err, "belum dapat dipindahkan dari jurnal SEP kiosk"), 1u)
        << cut_short.err;
    const std::string settled =
        settling.dump() + "\n" + settled_line(settling, kDeskSep, visit).dump() + "\n";
    const std::string unresolved = past.dump() + "\n" + past_outcome.dump() + "\n";
    EXPECT_EQ(file_text(road.settled_path()), settled);
    EXPECT_EQ(file_text(road.unresolved_path()), unresolved);
    const std::string written =
        "SELECT count(*) FROM bridging_sep WHERE no_sep = '0301R0011226V000700' AND no_rawat = '" +
        free_visit + "'";
    EXPECT_EQ(scalar(road, written), "1");

    fs::remove(next);
    const std::string rows = scalar(road, "SELECT count(*) FROM bridging_sep");
    JournalRenames renames(road.journal_path());
    const auto done = road.start_kiosk();
    EXPECT_EQ(done.exit_code, 0) << done.err;
    EXPECT_EQ(renames.count(), 1u) << "the journal was not rewritten once\n" << done.err;
    EXPECT_EQ(file_text(road.journal_path()), others);
    EXPECT_EQ(file_text(road.settled_path()), settled);
    EXPECT_EQ(file_text(road.unresolved_path()), unresolved);
    EXPECT_EQ(scalar(road, "SELECT count(*) FROM bridging_sep"), rows);
    EXPECT_EQ(occurrences(done.err,
                          "SEP 0301R0011226V000700 sudah tercatat di SIMRS pada No. "
                          "Rawat " +
                              free_visit),
              1u)
        << done.err;
}

// The start's write-back cannot end while another process holds the journal: kps-invoke
// stops waiting, says so and fails, rather than reporting a start that did not finish.
TEST(SepJournalSettleRoad, AStartWhoseWriteBackHasNotEndedIsNotReportedAsDone) {
    CheckinRoad road;
    const std::string others = another_cards_unknown_insert();
    std::ofstream(road.journal_path(), std::ios::binary) << others;
    {
        const JournalHold held(road.journal_path());
        const auto stopped = road.start_kiosk(1);
        EXPECT_EQ(stopped.exit_code, 1) << stopped.out << stopped.err;
        EXPECT_EQ(error_of(stopped),
                  "kps-invoke --setup stopped waiting after 1 s: the kiosk's start-up work (the "
                  "SEP journal's write-back) has not ended");
    }
    const auto started = road.start_kiosk();
    EXPECT_EQ(started.exit_code, 0) << started.err;
    EXPECT_EQ(answer(started), Json::parse(R"({"ok":null})"));
    EXPECT_EQ(file_text(road.journal_path()), others);
}

}  // namespace
}  // namespace kps::checkin::testing
