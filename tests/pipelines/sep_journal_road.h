// What the SEP journal's road tests share: the demo card, the texts the check-ins answer
// with, reading files and replies, the insurer's insert held, the journal's lock held as
// another kiosk holds it, and the database's SEP rows refused, taken again or written by the
// desk.
#pragma once

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "checkin/sep_issue_locks.h"
#include "checkin_road.h"
#include "db/session.h"
#include "running_process.h"

namespace kps::checkin::testing {

namespace fs = std::filesystem;

inline constexpr std::string_view kCard = "0004444444444";
inline constexpr std::string_view kOutpatientRefusal =
    "Maaf, sebelumnya sudah dilakukan pembuatan SEP di jenis pelayanan yang sama (Rawat Jalan) "
    "pada hari ini..!!";
inline constexpr std::string_view kUnknownStart =
    "Status penerbitan SEP tidak dapat dipastikan (insert SEP pukul ";

inline std::string scalar(CheckinRoad& road, const std::string& sql) {
    return road.db().scalar(sql).value_or("<none>");
}

inline std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

inline std::string error_of(const tools::ProcessResult& r) {
    const Json reply = answer(r);
    return reply.contains("error") && reply["error"].is_string() ? reply["error"].get<std::string>()
                                                                 : r.out;
}

// The demo's fixtures with the SEP insert's reply held until released by name "sep".
inline Json held_insert() {
    Json fixtures = demo_fixtures();
    for (Json& route : fixtures["routes"]) {
        if (route.value("path", "") == kSepInsertPath) route["reply"]["holdUntil"] = "sep";
    }
    return fixtures;
}

// The journal's lock (or, with ".replay", the write-back's turn) held as another kiosk process
// holds it.
class JournalHold {
  public:
    explicit JournalHold(const fs::path& journal, std::string_view file = ".lock")
        : fd_(::open((journal.string() + std::string(file)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                     0600)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~JournalHold() { ::close(fd_); }

  private:
    int fd_;
};

// Waits until no session holds the card's lock: the server has ended the killed process's
// session (it notices a dead client only when its blocked statement ends).
inline void wait_card_lock_free(CheckinRoad& road) {
    auto session = db::Session::borrow(road.db().pool()).value();
    const std::string name = card_lock_name(road.db().params().database, kCard);
    const db::Param params[] = {std::string_view(name),
                                static_cast<std::int64_t>(tools::kReadyLimit.count())};
    auto taken = session.run("SELECT GET_LOCK(?, ?)", params);
    ASSERT_TRUE(taken) << taken.error().message;
    const db::Param release[] = {std::string_view(name)};
    (void)session.run("SELECT RELEASE_LOCK(?)", release);
}

// The bridging_sep rows of the hospital database refused by a trigger (a constraint of its
// own), as a stand-in for a database that does not take the record.
inline void refuse_sep_rows(CheckinRoad& road) {
    road.db().exec(
        "CREATE TRIGGER refuse_seps BEFORE INSERT ON bridging_sep FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'bridging_sep ditutup'");
}

inline void take_sep_rows(CheckinRoad& road) {
    road.db().exec("DROP TRIGGER refuse_seps");
}

// An SEP row of the admission desk for a visit, with the columns the hospital system fills: by
// default the demo patient's (card and record number).
inline void desk_sep_row(CheckinRoad& road, std::string_view no_sep, std::string_view no_rawat,
                         std::string_view catatan, std::string_view no_kartu = kCard,
                         std::string_view nomr = "000004") {
    road.db().exec(fmt::format(
        "SET SESSION sql_mode = ''; INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, "
        "jnspelayanan, no_kartu, nomr, kdpolitujuan, nmpolitujuan, catatan, user) VALUES ('{}', "
        "'{}', CURDATE(), '2', '{}', '{}', 'INT', 'PENYAKIT DALAM', '{}', 'admisi')",
        no_sep, no_rawat, no_kartu, nomr, catatan));
}

}  // namespace kps::checkin::testing
