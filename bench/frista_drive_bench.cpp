// Drives the Windows stand-in for FRISTA under Wine and counts and times what a patient meets:
//   cold drives: FRISTA and its whole Wine session ended before each drive, which starts
//     FRISTA, logs the officer in and pastes the card number; how many succeed, and their time;
//   warm drives: FRISTA already on its dashboard; the time from the driver's start to the card
//     number in FRISTA's box, and to the driver's end.
//
//   frista_drive_bench [--cold N] [--warm N] [--busy] [<label>=<driver> ...]
//
// --busy keeps every core busy with spinning processes for the whole run. Without drivers it
// runs this build's driver. It runs on an Xvfb display of its own with openbox, in a Wine prefix
// of its own (made at start, which takes a while). Prints every drive, then each driver's counts
// and medians (of the drives that succeeded).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "platform/process_table.h"
#include "run_process.h"
#include "running_process.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kCard = "0001234567890";
const fs::path kFrista = KPS_WINDOWS_FAKE_FRISTA;

struct Driver {
    std::string label;
    std::string program;
    int cold_ok = 0;
    int cold_runs = 0;
    int warm_runs = 0;
    std::vector<double> cold_ms;
    std::vector<double> card_ms;
    std::vector<double> exit_ms;
};

std::string driver_input(const std::string& card) {
    std::string input;
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"user", "petugas01"},
                                                          {"password", "rahasia-01"},
                                                          {"card", card},
                                                          {"app", kFrista.string()}}) {
        input += name + " " + std::to_string(value.size()) + "\n" + value + "\n";
    }
    return input;
}

bool card_entered(const fs::path& log) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line == "card " + kCard) return true;
    }
    return false;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void end_frista(const std::map<std::string, std::string>& env, bool whole_session) {
    kps::platform::kill_processes_named("frista");
    kps::tools::eventually([] { return kps::platform::processes_named("frista").empty(); });
    if (whole_session) kps::tools::run_process({"wineserver", "-k"}, env);
}

void cold_drive(Driver& driver, const std::map<std::string, std::string>& env,
                const fs::path& log) {
    end_frista(env, true);
    fs::remove(log);
    const auto start = Clock::now();
    const auto result =
        kps::tools::run_process({driver.program, "frista"}, env, "", driver_input(kCard));
    const double took = ms_since(start);
    ++driver.cold_runs;
    const bool ok =
        result.exit_code == 0 && kps::tools::eventually([&] { return card_entered(log); }, 1ms);
    if (ok) {
        ++driver.cold_ok;
        driver.cold_ms.push_back(took);
    }
    // What the driver wrote on standard error, a successful drive's too (a paste offered twice).
    std::printf("%-10s cold %8.1f ms  %s\n%s", driver.label.c_str(), took, ok ? "ok" : "FAILED",
                result.err.c_str());
    std::fflush(stdout);
}

void warm_drive(Driver& driver, const std::map<std::string, std::string>& env,
                const fs::path& log) {
    fs::remove(log);
    const auto start = Clock::now();
    kps::tools::RunningProcess drive({driver.program, "frista"}, env, driver_input(kCard));
    double card_ms = -1;
    while (card_ms < 0) {
        if (card_entered(log)) card_ms = ms_since(start);
        if (drive.wait_exit(1ms)) {
            if (kps::tools::eventually([&] { return card_entered(log); }, 1ms)) {
                card_ms = ms_since(start);
            }
            break;
        }
    }
    const auto code = drive.wait_exit(kps::tools::kReadyLimit);
    const double exit_ms = ms_since(start);
    ++driver.warm_runs;
    if (code != 0 || card_ms < 0) {
        std::printf("%-10s warm FAILED (exit %d) after %.1f ms\n", driver.label.c_str(),
                    code.value_or(-1), exit_ms);
        return;
    }
    driver.card_ms.push_back(card_ms);
    driver.exit_ms.push_back(exit_ms);
    std::printf("%-10s warm card %8.1f ms   exit %8.1f ms\n", driver.label.c_str(), card_ms,
                exit_ms);
    std::fflush(stdout);
}

// One spinning process per core, ended with the run.
std::vector<pid_t> keep_cores_busy() {
    std::vector<pid_t> spinners;
    for (unsigned core = 0; core < std::thread::hardware_concurrency(); ++core) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        }
        if (pid > 0) spinners.push_back(pid);
    }
    return spinners;
}

}  // namespace

int main(int argc, char** argv) {
    int cold = 10;
    int warm = 10;
    bool busy = false;
    std::vector<Driver> drivers;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cold" && i + 1 < argc) {
            cold = std::atoi(argv[++i]);
        } else if (arg == "--warm" && i + 1 < argc) {
            warm = std::atoi(argv[++i]);
        } else if (arg == "--busy") {
            busy = true;
        } else if (const size_t equals = arg.find('='); equals != std::string::npos) {
            drivers.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
        } else {
            std::fprintf(stderr,
                         "usage: frista_drive_bench [--cold N] [--warm N] [--busy] "
                         "[<label>=<driver> ...]\n");
            return 2;
        }
    }
    if (drivers.empty()) drivers.push_back({"this-build", KPS_DRIVER_PATH});

    std::string error;
    const auto session = kps::tools::XSession::start(error);
    if (!session) {
        std::fprintf(stderr, "no X session: %s\n", error.c_str());
        return 1;
    }
    char pattern[] = "/tmp/kps-frista-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path dir = pattern;
    const fs::path log = dir / "frista.log";
    const std::map<std::string, std::string> env = {{"KPS_FAKE_BIO_LOG", log.string()},
                                                    {"WINEPREFIX", (dir / "prefix").string()},
                                                    {"WINEDEBUG", "-all"},
                                                    {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
    if (kps::tools::run_process({"wineboot", "-i"}, env).exit_code != 0) {
        std::fprintf(stderr, "wineboot failed\n");
        return 1;
    }
    const std::vector<pid_t> spinners = busy ? keep_cores_busy() : std::vector<pid_t>{};

    bool ok = true;
    for (Driver& driver : drivers) {
        for (int run = 0; run < cold; ++run) cold_drive(driver, env, log);
        if (warm == 0) continue;
        // FRISTA logged in and on its dashboard, by a drive of the same driver, untimed.
        end_frista(env, false);
        const auto login = kps::tools::run_process({driver.program, "frista", "warm-up"}, env, "",
                                                   driver_input(""));
        if (login.exit_code != 0) {
            std::fprintf(stderr, "%s: the warm-up failed: %s", driver.label.c_str(),
                         login.err.c_str());
            ok = false;
            continue;
        }
        for (int run = 0; run < warm; ++run) warm_drive(driver, env, log);
    }
    for (const pid_t spinner : spinners) {
        kill(spinner, SIGKILL);
        waitpid(spinner, nullptr, 0);
    }
    end_frista(env, true);
    for (const Driver& driver : drivers) {
        std::printf(
            "%-10s cold: %d of %d succeeded, median %.1f ms; warm: %zu of %d succeeded, "
            "median card %.1f ms, exit %.1f ms\n",
            driver.label.c_str(), driver.cold_ok, driver.cold_runs, median(driver.cold_ms),
            driver.card_ms.size(), driver.warm_runs, median(driver.card_ms),
            median(driver.exit_ms));
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return ok ? 0 : 1;
}
