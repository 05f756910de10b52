// Times a patient drive of the fingerprint application when it is already logged in: from the
// start of kps-biometric-driver to the Enter in the application's card box, as the application
// logs it ("enter …" with the card number), for one or more drivers run in turns, one drive of
// each per round. Before every timed drive the application is started afresh and warmed up by
// the same driver (logged in and minimised), untimed.
//
//   biometric_drive_bench [--runs N] [<label>=<driver>,<application> ...]
//
// Without drivers it times this build's driver against the Windows fake under Wine. It runs on
// an Xvfb display of its own with openbox, in a Wine prefix of its own (made at start, which
// takes a while) unless WINEPREFIX is set. Prints every run and the median of each driver.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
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

struct Driver {
    std::string label;
    std::string program;
    std::string application;
    std::vector<double> enter_ms;
    std::vector<double> exit_ms;
};

std::string driver_input(const std::string& card, const std::string& application) {
    std::string input;
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"user", "petugas01"},
                                                          {"password", "rahasia-01"},
                                                          {"card", card},
                                                          {"app", application}}) {
        input += name + " " + std::to_string(value.size()) + "\n" + value + "\n";
    }
    return input;
}

bool entered(const fs::path& log) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("enter") && line.find(kCard) != std::string::npos) return true;
    }
    return false;
}

void end_applications() {
    kps::platform::kill_processes_named("after");
    kps::tools::eventually([] { return kps::platform::processes_named("after").empty(); });
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One round of a driver: a fresh application warmed up, then the timed patient drive.
bool run_once(Driver& driver, const std::map<std::string, std::string>& env, const fs::path& log) {
    end_applications();
    fs::remove(log);
    const auto warm_up = kps::tools::run_process({driver.program, "fingerprint", "warm-up"}, env,
                                                 "", driver_input("", driver.application));
    if (warm_up.exit_code != 0) {
        std::fprintf(stderr, "%s: the warm-up failed: %s", driver.label.c_str(),
                     warm_up.err.c_str());
        return false;
    }
    fs::remove(log);
    const auto start = Clock::now();
    kps::tools::RunningProcess drive({driver.program, "fingerprint"}, env,
                                     driver_input(kCard, driver.application));
    const auto elapsed = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    double enter_ms = -1;
    for (;;) {
        if (entered(log)) {
            enter_ms = elapsed();
            break;
        }
        if (drive.wait_exit(1ms)) {
            // A posted Enter may reach the application after the driver has ended.
            if (kps::tools::eventually([&] { return entered(log); }, 1ms)) enter_ms = elapsed();
            break;
        }
    }
    const auto code = drive.wait_exit(kps::tools::kReadyLimit);
    const double exit_ms = elapsed();
    if (code != 0 || enter_ms < 0) {
        std::fprintf(stderr, "%s: the patient drive failed (exit %d)\n", driver.label.c_str(),
                     code.value_or(-1));
        return false;
    }
    driver.enter_ms.push_back(enter_ms);
    driver.exit_ms.push_back(exit_ms);
    std::printf("%-10s enter %8.1f ms   exit %8.1f ms\n", driver.label.c_str(), enter_ms, exit_ms);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::vector<Driver> drivers;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
            continue;
        }
        const size_t equals = arg.find('=');
        const size_t comma = arg.find(',', equals);
        if (equals == std::string::npos || comma == std::string::npos) {
            std::fprintf(stderr,
                         "usage: biometric_drive_bench [--runs N] "
                         "[<label>=<driver>,<application> ...]\n");
            return 2;
        }
        drivers.push_back({arg.substr(0, equals), arg.substr(equals + 1, comma - equals - 1),
                           arg.substr(comma + 1)});
    }
    if (drivers.empty()) {
        drivers.push_back({"this-build", KPS_DRIVER_PATH, KPS_WINDOWS_FAKE_AFTER});
    }

    std::string error;
    const auto session = kps::tools::XSession::start(error);
    if (!session) {
        std::fprintf(stderr, "no X session: %s\n", error.c_str());
        return 1;
    }
    char pattern[] = "/tmp/kps-drive-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path dir = pattern;
    std::map<std::string, std::string> env = {{"KPS_FAKE_BIO_LOG", (dir / "fake.log").string()},
                                              {"WINEDEBUG", "-all"},
                                              {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
    const char* own_prefix = std::getenv("WINEPREFIX");
    if (own_prefix == nullptr) {
        env["WINEPREFIX"] = (dir / "prefix").string();
        if (kps::tools::run_process({"wineboot", "-i"}, env).exit_code != 0) {
            std::fprintf(stderr, "wineboot failed\n");
            return 1;
        }
    }

    bool ok = true;
    for (int round = 0; round < runs && ok; ++round) {
        for (Driver& driver : drivers) ok = ok && run_once(driver, env, dir / "fake.log");
    }
    end_applications();
    if (own_prefix == nullptr) kps::tools::run_process({"wineserver", "-k"}, env);
    for (const Driver& driver : drivers) {
        if (driver.enter_ms.empty()) continue;
        std::printf("%-10s median over %zu runs: enter %.1f ms, exit %.1f ms\n",
                    driver.label.c_str(), driver.enter_ms.size(), median(driver.enter_ms),
                    median(driver.exit_ms));
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return ok ? 0 : 1;
}
