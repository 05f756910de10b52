// A whole check-in road for one test: a fresh hospital database (the real table definitions,
// the sample rows and the demo's check-in rows), the insurer simulator answering with the
// demo's fixtures, and the kiosk's real dispatcher (kps-invoke) with a stored configuration
// that points at both, a private SEP folder and, when asked, a printer of the test spooler.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "config/app_config.h"
#include "insurer_sim.h"
#include "run_process.h"
#include "running_process.h"
#include "test_database.h"

namespace kps::checkin::testing {

using common::Json;

// The demo's insurer fixtures (scripts/demo/insurer-fixtures.json).
Json demo_fixtures();
// The same with the reply of the route for `method` `path` replaced.
Json with_reply(Json fixtures, std::string_view method, std::string_view path, Json reply);

// The local date as the kiosk formats it.
std::string today();
// The local date of the day before today.
std::string yesterday();
// Today's visit number with the given six-digit sequence, e.g. "2026/12/14/000040".
std::string visit_of_today(std::string_view sequence);

class CheckinRoad {
  public:
    explicit CheckinRoad(const Json& fixtures = demo_fixtures());
    // The same with the hospital database on another server.
    CheckinRoad(const Json& fixtures, const db::ConnectParams& server);
    ~CheckinRoad();

    db::testing::TestDatabase& db() { return db_; }
    sim::InsurerSim& insurer() { return sim_; }
    config::AppConfig& config() { return config_; }
    // Stores the configuration for the next runs (a technician's plain file the kiosk takes in).
    void save();

    // Runs one command through kps-invoke, working folder `cwd()`; `wrapper` goes before it
    // on the command line (a program that runs the rest, e.g. with a limit).
    tools::ProcessResult run(const std::string& command, const Json& args,
                             const std::vector<std::string>& wrapper = {}) const;
    // Starts one command through kps-invoke in the background, its log lines (standard
    // error) and its answer line read together as lines of the process; `wrapper` as for run.
    std::unique_ptr<tools::RunningProcess> start(
        const std::string& command, const Json& args,
        const std::vector<std::string>& wrapper = {}) const;
    // Runs the kiosk's start-up step (kps-invoke --setup) to its end, background work included;
    // with `wait_seconds`, kps-invoke stops waiting for that work after so long.
    tools::ProcessResult start_kiosk(std::optional<int> wait_seconds = std::nullopt) const;

    // A second kiosk on the same database and insurer, with the same configuration and a
    // folder of its own (its own SEP journal): one command, and its start-up step.
    tools::ProcessResult run_second_kiosk(const std::string& command, const Json& args) const;
    tools::ProcessResult start_second_kiosk() const;

    const std::filesystem::path& sep_folder() const { return sep_folder_; }
    // The kiosk's journal of SEPs without their record.
    std::filesystem::path journal_path() const {
        return root_ / "appdata" / "KerovanaSulvakiSEP" / "sep_journal.jsonl";
    }
    // Beside it, the inserts whose outcome stayed unknown after their day, and those settled on
    // an SEP found in the database.
    std::filesystem::path unresolved_path() const {
        return root_ / "appdata" / "KerovanaSulvakiSEP" / "sep_journal.unresolved";
    }
    std::filesystem::path settled_path() const {
        return root_ / "appdata" / "KerovanaSulvakiSEP" / "sep_journal.settled";
    }
    // The second kiosk's journal.
    std::filesystem::path second_journal_path() const {
        return root_ / "appdata2" / "KerovanaSulvakiSEP" / "sep_journal.jsonl";
    }
    // The folder the kiosk runs in (its relative PDF_SEP fallback lies here).
    std::filesystem::path cwd() const { return root_ / "cwd"; }

    // Requests the insurer received at `path` (exact), in order.
    std::vector<Json> requests_to(std::string_view path) const;

  private:
    std::map<std::string, std::string> environment(const char* appdata = "appdata") const;

    db::testing::TestDatabase db_;
    sim::InsurerSim sim_;
    std::filesystem::path root_;
    std::filesystem::path sep_folder_;
    config::AppConfig config_;
};

// A disk that is full, as one process sees it: from now on no file it writes grows past
// `bytes` (RLIMIT_FSIZE); a write beyond fails with "File too large". The process must ignore
// SIGXFSZ: a command started behind kIgnoreFileSizeSignal does; for this process itself (pid 0)
// the signal is ignored here. The limit and the signal are restored when this ends (for
// another process only when it still runs).
class FullDisk {
  public:
    FullDisk(pid_t pid, std::uint64_t bytes);
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk();

  private:
    pid_t pid_;
    rlimit before_{};
    void (*signal_before_)(int) = nullptr;
};

// The wrapper, for run or start, under which a full disk fails writes instead of the process.
inline const std::vector<std::string> kIgnoreFileSizeSignal = {"/bin/sh", "-c",
                                                               "trap '' XFSZ; exec \"$0\" \"$@\""};

// The one answer line of kps-invoke, parsed; null when it is not JSON.
Json answer(const tools::ProcessResult& result);

// The journal lines of another card's on-site insert of today whose outcome is unknown (its
// intent, with `note` in the request, and the outcome): lines a check-in of the demo card, and
// a kiosk start, leave where they are.
std::string another_cards_unknown_insert(std::string_view note = "-");

// The Mobile JKN check-in payload of the demo booking, as the page sends it.
Json demo_mobilejkn_payload();
// An on-site registration payload for patient `rm` at clinic INT with doctor D001.
Json onsite_payload(std::string_view rm, std::string_view no_kartu);

inline constexpr std::string_view kSepInsertPath = "/vclaim-rest/SEP/2.0/insert";
inline constexpr std::string_view kAntreanAddPath = "/antreanrs/antrean/add";
inline constexpr std::string_view kDemoSep = "0301R0011226V000404";

}  // namespace kps::checkin::testing
