#include "platform/executable_name.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "eventually.h"

extern char** environ;

namespace kps::platform {
namespace {

namespace fs = std::filesystem;

// Runs a copy of sleep(1) under `file_name` with `argv0` as its first word, long enough to be
// looked at.
class Sleeper {
  public:
    Sleeper(const fs::path& folder, const std::string& file_name, std::string argv0) {
        const fs::path program = folder / file_name;
        fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
        std::string seconds = "30";
        char* argv[] = {argv0.data(), seconds.data(), nullptr};
        EXPECT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
        // posix_spawn returns once the new program's file is in place, a moment before the
        // kernel has laid out its arguments; a pop-up's process is never that young.
        const std::string cmdline = "/proc/" + std::to_string(pid_) + "/cmdline";
        EXPECT_TRUE(tools::eventually([&] { return std::ifstream(cmdline).peek() != EOF; },
                                      std::chrono::milliseconds(5)));
    }
    ~Sleeper() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

TEST(ExecutableName, NamesTheProgramFileAndTheWindowsProgramUnderWine) {
    char pattern[] = "/tmp/kps-exe-name.XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    {
        const Sleeper native(folder, "After.exe", "whatever");
        const Sleeper wine(folder, "wine64-preloader", R"(C:\Program Files\BPJS\Frista.exe)");
        const Sleeper loader_only(folder, "wine", "wine");
        EXPECT_EQ(executable_name(native.pid()), "After.exe");
        EXPECT_EQ(executable_name(wine.pid()), "Frista.exe");
        EXPECT_EQ(executable_name(loader_only.pid()), "wine");
    }
    EXPECT_EQ(executable_name(999999999), "");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kps::platform
