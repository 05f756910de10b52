// A throwaway kiosk computer for the biometric tests: a Wine prefix of its own
// (WINEPREFIX), the fake driver in place of kps-biometric-driver (KPS_BIOMETRIC_DRIVER), and
// the records the fake driver leaves of each drive.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "scoped_env.h"

namespace kps::biometric::testing {

// One run of the fake driver as it recorded it.
struct Drive {
    pid_t pid = 0;
    std::vector<std::string> args;             // after the program
    std::map<std::string, std::string> env;    // its BIOMETRIC_* variables
    std::map<std::string, std::string> input;  // the values read from its standard input
    std::int64_t start_ns = 0;                 // wall clock, nanoseconds since 1970
    std::optional<std::int64_t> end_ns;        // absent when it did not end by itself
    std::optional<pid_t> child;                // the process a hanging driver started
};

// Nanoseconds since 1970 on the wall clock, comparable with the drives' times.
std::int64_t now_ns();

// True while `pid` exists as a process or an unreaped zombie.
bool process_exists(pid_t pid);
// True while `pid` is running (a zombie no longer runs).
bool process_running(pid_t pid);

class BiometricMachine {
  public:
    BiometricMachine();
    ~BiometricMachine();
    BiometricMachine(const BiometricMachine&) = delete;
    BiometricMachine& operator=(const BiometricMachine&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Sets a variable for this machine's life; the old value comes back with it.
    void set_env(const std::string& name, const std::string& value) { env_.set(name, value); }
    std::filesystem::path wine_prefix() const { return root_ / "wine"; }

    // Creates the file that `windows_path` ("C:\…") names inside the Wine prefix.
    std::filesystem::path install(std::string_view windows_path) const;
    // Creates a file at `path` (relative to the root) and returns its full path.
    std::filesystem::path make_file(std::string_view path) const;

    // Settings with the officer account "petugas" / "rahasia-pw" and no configured paths.
    static config::BiometricConfig settings(config::BiometricMethods methods);

    // Every drive recorded so far, by start time.
    std::vector<Drive> drives() const;
    // Waits until `count` drives have ended by themselves (kReadyLimit only ends a hang); the
    // drives by start time.
    std::vector<Drive> wait_for_ended(size_t count) const;

  private:
    kps::testing::ScopedEnv env_;
    std::filesystem::path root_;
};

}  // namespace kps::biometric::testing
