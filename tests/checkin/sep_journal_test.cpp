// The SEP journal's file: where it lives, appends after a cut line, temporary files of a
// rewrite, outcomes held in memory, and the trace an insert without an outcome leaves at
// start-up.
#include "checkin/sep_journal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>

#include "checkin/sep_journal_records.h"
#include "checkin/sep_journal_replay.h"
#include "common/local_clock.h"
#include "scoped_env.h"

namespace kps::checkin {
namespace {

namespace fs = std::filesystem;
using common::Json;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh application-data folder for one test.
class JournalFolder {
  public:
    JournalFolder() {
        std::string pattern = fs::temp_directory_path() / "kps-sep-journal.XXXXXX";
        root_ = mkdtemp(pattern.data());
        env_.set("APPDATA", root_.string());
    }
    ~JournalFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path journal() const { return root_ / "KerovanaSulvakiSEP" / "sep_journal.jsonl"; }

  private:
    kps::testing::ScopedEnv env_;
    fs::path root_;
};

TEST(SepJournal, LivesInAnAbsoluteFolderOrNowhere) {
    struct Case {
        const char* appdata;  // nullptr: unset
        const char* xdg;
        const char* home;
        std::string folder;  // empty: no usable folder
    };
    const Case cases[] = {
        {"/data/kiosk", "/x", "/h", "/data/kiosk/KerovanaSulvakiSEP"},
        {"", "/x", "/h", "/x/KerovanaSulvakiSEP"},
        {"", nullptr, "/h", "/h/.config/KerovanaSulvakiSEP"},
        {"relatif", "", "/h", "/h/.config/KerovanaSulvakiSEP"},
        {nullptr, nullptr, "", ""},
        {"", "sub", "rumah", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.appdata ? c.appdata : "(unset)") + " " +
                     (c.xdg ? c.xdg : "(unset)") + " " + c.home);
        kps::testing::ScopedEnv env;
        const std::pair<const char*, const char*> vars[] = {
            {"APPDATA", c.appdata}, {"XDG_CONFIG_HOME", c.xdg}, {"HOME", c.home}};
        for (const auto& [name, value] : vars) {
            if (value) {
                env.set(name, value);
            } else {
                env.unset(name);
            }
        }
        const auto folder = sep_journal_folder();
        if (c.folder.empty()) {
            ASSERT_FALSE(folder) << *folder;
            EXPECT_EQ(folder.error(),
                      "folder data aplikasi tidak diketahui: APPDATA, XDG_CONFIG_HOME dan HOME "
                      "tidak berisi path absolut");
            const auto read = read_sep_journal();
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error(), folder.error());
        } else {
            ASSERT_TRUE(folder) << folder.error();
            EXPECT_EQ(folder->string(), c.folder);
        }
    }
}

// An append never continues a cut line: it ends it first, so both stay lines of their own,
// and reading moves the cut one aside.
TEST(SepJournal, AnAppendAfterACutLineEndsItFirst) {
    JournalFolder folder;
    ASSERT_TRUE(read_sep_journal());  // creates the folder and the journal
    const std::string cut = R"({"type":"intent","id":"1-2-3","road":"mobi)";
    std::ofstream(folder.journal(), std::ios::binary | std::ios::app) << cut;
    const Json entry = {{"type", "outcome"}, {"id", "4-5-6"}, {"no_sep", "0301R0011226V000404"}};
    ASSERT_TRUE(append_sep_journal(entry));
    EXPECT_EQ(file_text(folder.journal()), cut + "\n" + entry.dump() + "\n");

    ::testing::internal::CaptureStderr();
    const auto entries = read_sep_journal();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(entries) << entries.error();
    EXPECT_EQ(*entries, std::vector<Json>{entry});
    EXPECT_EQ(file_text(folder.journal()), entry.dump() + "\n");
    EXPECT_EQ(file_text(folder.journal().parent_path() / "sep_journal.unreadable"), cut + "\n");
    EXPECT_NE(err.find("FORENSIK AUDIT: Baris jurnal SEP yang tidak terbaca dipindahkan ke "),
              std::string::npos)
        << err;
}

// A rewrite that failed half-way (a full disk) left its temporary file: the next rewrite that
// succeeds, whether it replaces the journal or empties it, takes it away.
TEST(SepJournal, TheNextRewriteTakesATemporaryFileLeftBehind) {
    for (const bool everything : {false, true}) {
        SCOPED_TRACE(everything ? "journal emptied" : "journal replaced");
        JournalFolder folder;
        const Json first = refused_entry("1-2-3", "201: Peserta tidak aktif");
        const Json second = refused_entry("4-5-6", "201: Peserta tidak aktif");
        ASSERT_TRUE(append_sep_journal(first));
        ASSERT_TRUE(append_sep_journal(second));
        const fs::path next = folder.journal().string() + ".next";
        std::ofstream(next) << R"({"type":"outc)";
        ASSERT_TRUE(
            remove_from_sep_journal([&](const Json& e) { return everything || e == first; }));
        EXPECT_FALSE(fs::exists(next));
        EXPECT_EQ(file_text(folder.journal()), everything ? "" : second.dump() + "\n");
    }
}

// An outcome the journal did not take is held in this process's memory: read with the
// journal, appended to it as soon as its intent is there and the journal takes it, read from
// memory with its intent when the journal no longer has that, and gone with its record.
TEST(SepJournal, AHeldOutcomeReachesTheJournalOrStaysInMemoryUntilItsRecordEnds) {
    JournalFolder folder;
    Json intent = intent_entry({.road = "mobilejkn", .no_kartu = "0004444444444"});
    const Json issued = issued_entry(intent["id"].get<std::string>(), "0301R0011226V000404");
    ASSERT_TRUE(append_sep_journal(intent));
    hold_sep_journal_outcome(intent, issued);
    auto entries = read_sep_journal();
    ASSERT_TRUE(entries) << entries.error();
    EXPECT_EQ(*entries, (std::vector<Json>{intent, issued}));
    EXPECT_EQ(file_text(folder.journal()), intent.dump() + "\n" + issued.dump() + "\n");
    EXPECT_TRUE(held_sep_journal_entries().empty());

    const Json lost = intent_entry({.road = "mobilejkn", .no_kartu = "0005555555555"});
    const Json lost_issued = issued_entry(lost["id"].get<std::string>(), "0301R0011226V000405");
    hold_sep_journal_outcome(lost, lost_issued);
    entries = read_sep_journal();
    ASSERT_TRUE(entries) << entries.error();
    const auto records = sep_records(*entries);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].held);
    EXPECT_TRUE(records[1].held);
    EXPECT_EQ(records[1].state, SepRecord::State::Issued);
    EXPECT_EQ(records[1].no_sep, "0301R0011226V000405");
    EXPECT_EQ(file_text(folder.journal()).find("0005555555555"), std::string::npos);

    ASSERT_TRUE(remove_from_sep_journal([&](const Json& e) { return is_line_of(records[1], e); }));
    EXPECT_TRUE(held_sep_journal_entries().empty());
    EXPECT_EQ(sep_records(*read_sep_journal()).size(), 1u);
}

// The kiosk ended between the intent and its outcome: at start-up the insert of today gets a
// FORENSIK AUDIT line with its request, once per start, and stays in the journal.
TEST(SepJournal, AnIntentWithoutOutcomeIsReportedOnceAtStartUpAndKept) {
    JournalFolder folder;
    const std::string today = common::local_text(std::chrono::system_clock::now(), "%Y-%m-%d");
    Json intent = intent_entry({.road = "onsite",
                                .no_kartu = "0004444444444",
                                .tanggal = today,
                                .visit = "No. RM 000004"});
    intent["request"] = {{"request", {{"t_sep", {{"noKartu", "0004444444444"}}}}}};
    ASSERT_TRUE(append_sep_journal(intent));
    const std::string before = file_text(folder.journal());

    ::testing::internal::CaptureStderr();
    replay_sep_journal_at_startup();
    replay_sep_journal_at_startup();
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string audit =
        "[VESTRA-BACKEND] [JURNAL SEP] ❌ FORENSIK AUDIT: Insert SEP untuk No. RM 000004 (No. "
        "Kartu 0004444444444, tanggal " +
        today + ") pukul " + intent["waktu"].get<std::string>() +
        " tidak memiliki hasil di jurnal SEP kiosk";
    const auto at = err.find(audit);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_NE(err.find("Request: {\"request\":{\"t_sep\":{\"noKartu\":\"0004444444444\"}}}", at),
              std::string::npos);
    EXPECT_EQ(err.find(audit, at + 1), std::string::npos) << "reported twice in one start";
    EXPECT_EQ(file_text(folder.journal()), before);

    const auto records = sep_records(*read_sep_journal());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(journal_unknown_outcome(records, "0004444444444", today), &records[0]);
}

}  // namespace
}  // namespace kps::checkin
