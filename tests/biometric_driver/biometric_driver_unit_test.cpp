// How the driver starts an application and takes its values from the environment.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app_start.h"
#include "drive_lock.h"
#include "driver_inputs.h"
#include "eventually.h"
#include "platform/process_table.h"
#include "scoped_env.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;

TEST(BiometricDriverStart, ExecutableFilesRunDirectlyOtherExeFilesUnderWine) {
    const fs::path dir =
        fs::temp_directory_path() / ("kps-driver-start-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto make = [&](const std::string& name, bool executable) {
        const fs::path path = dir / name;
        std::ofstream(path) << "x";
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path.string();
    };
    struct Case {
        std::string path;
        std::vector<std::string> command;
    };
    const std::string native_exe = make("After.exe", true);
    const std::string windows_exe = make("frista.EXE", false);
    const std::string native = make("frista", true);
    const std::string missing_exe = (dir / "C" / "After.exe").string();
    const std::vector<Case> cases = {
        {native_exe, {native_exe}},
        {windows_exe, {"wine", windows_exe}},
        {native, {native}},
        {missing_exe, {"wine", missing_exe}},
        {"After.exe", {"wine", "After.exe"}},
        {"frista", {"./frista"}},
    };
    for (const Case& c : cases) EXPECT_EQ(app_command(c.path), c.command) << c.path;
    fs::remove_all(dir);
}

TEST(BiometricDriverStart, AProgramThatCannotStartFailsWithTheSystemsText) {
    const auto started = start_app("/nonexistent/folder/After");
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("os error"), std::string::npos) << started.error();
}

TEST(BiometricDriverStart, ProgramNamesDropTheExeEndingAndLetterCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"After.exe", "after"}, {"FRISTA.EXE", "frista"},           {"frista", "frista"},
        {"after", "after"},     {"after.exe.bak", "after.exe.bak"}, {"", ""},
    };
    for (const auto& [executable, name] : cases) {
        EXPECT_EQ(platform::program_name(executable), name) << executable;
    }
}

// Only programs on the driver's own display count: another session's are never ended.
TEST(BiometricDriverStart, ProcessesOfAnotherDisplayAreNotCountedOrEnded) {
    const fs::path dir =
        fs::temp_directory_path() / ("kps-driver-procs-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path program = dir / "After.exe";
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
    const auto start = [&](const char* display) {
        std::string env = std::string("DISPLAY=") + display;
        std::string seconds = "30";
        char* argv[] = {const_cast<char*>(program.c_str()), seconds.data(), nullptr};
        char* envp[] = {env.data(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp), 0);
        return pid;
    };
    const pid_t here = start(":41");
    const pid_t elsewhere = start(":42");
    kps::testing::ScopedEnv env;
    env.set("DISPLAY", ":41");
    // posix_spawn returns a moment before the program's file is in place.
    std::vector<pid_t> found;
    EXPECT_TRUE(kps::tools::eventually(
        [&] {
            found = platform::processes_named("after");
            return !found.empty();
        },
        std::chrono::milliseconds(5)));
    EXPECT_EQ(found, std::vector<pid_t>{here});
    platform::kill_processes_named("after");
    int status = 0;
    EXPECT_EQ(waitpid(here, &status, 0), here);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(waitpid(elsewhere, &status, WNOHANG), 0) << "the other display's program was ended";
    kill(elsewhere, SIGKILL);
    waitpid(elsewhere, nullptr, 0);
    fs::remove_all(dir);
}

TEST(BiometricDriverInputs, AreReadAndEveryBiometricVariableIsRemoved) {
    kps::testing::ScopedEnv env;
    env.set("BIOMETRIC_OFFICER_USER", "petugas");
    env.set("BIOMETRIC_OFFICER_PASSWORD", "p'a=ss");
    env.set("BIOMETRIC_CARD_NUMBER", "");
    env.set("BIOMETRIC_APP_PATH", "/opt/frista/frista.exe");
    env.set("BIOMETRIC_OTHER", "x");
    env.set("KPS_KEEP_ME", "1");
    const DriverInputs inputs = take_driver_inputs();
    EXPECT_EQ(inputs.officer_user, "petugas");
    EXPECT_EQ(inputs.officer_password, "p'a=ss");
    EXPECT_EQ(inputs.card_number, "");
    EXPECT_EQ(inputs.app_path, "/opt/frista/frista.exe");
    for (const char* name : {"BIOMETRIC_OFFICER_USER", "BIOMETRIC_OFFICER_PASSWORD",
                             "BIOMETRIC_CARD_NUMBER", "BIOMETRIC_APP_PATH", "BIOMETRIC_OTHER"}) {
        EXPECT_EQ(getenv(name), nullptr) << name;
    }
    EXPECT_NE(getenv("KPS_KEEP_ME"), nullptr);
}

// One lock file per display: the screen number names no other display.
TEST(BiometricDriverLock, EachDisplayHasOneLockFileInTheRuntimeFolder) {
    const char* saved = getenv("XDG_RUNTIME_DIR");
    const std::string before = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {":1", "kps-biometric-drive-:1.lock"},
        {":1.0", "kps-biometric-drive-:1.lock"},
        {"localhost:10.2", "kps-biometric-drive-localhost:10.lock"},
        {"/tmp/launch-x/org.x:0", "kps-biometric-drive-_tmp_launch-x_org.x:0.lock"},
    };
    for (const auto& [display, name] : cases) {
        EXPECT_EQ(drive_lock_path(display), fs::path("/run/user/1000") / name) << display;
    }
    unsetenv("XDG_RUNTIME_DIR");
    const fs::path fallback = drive_lock_path(":3").parent_path();
    EXPECT_EQ(fallback, fs::path("/tmp/kps-" + std::to_string(getuid())));
    struct stat info {};
    ASSERT_EQ(stat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, getuid());
    EXPECT_EQ(info.st_mode & 022, 0u) << "other users can write into the fallback folder";
    if (!before.empty()) setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
}

}  // namespace
}  // namespace kps::biometric_driver
