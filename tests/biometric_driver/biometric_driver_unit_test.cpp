// How the driver starts an application and takes its values from the environment.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app_start.h"
#include "drive_lock.h"
#include "driver_inputs.h"
#include "eventually.h"
#include "own_address.h"
#include "platform/process_table.h"
#include "platform/x_server_name.h"
#include "scoped_env.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;

TEST(BiometricDriverStart, WindowsProgramsRunUnderWineOtherExecutablesDirectly) {
    const fs::path dir =
        fs::temp_directory_path() / ("kps-driver-start-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto make = [&](const std::string& name, bool executable,
                          const std::string& content = "x") {
        const fs::path path = dir / name;
        std::ofstream(path) << content;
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
    // As every file on a FAT or NTFS stick is, whatever its name.
    const std::string windows_marked = make("Setup", true, "MZ\x90");
    const std::vector<Case> cases = {
        {native_exe, {native_exe}},
        {windows_marked, {"wine", windows_marked}},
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

// Only programs on the driver's own X server count, however their DISPLAY spells it: another
// session's are never ended.
TEST(BiometricDriverStart, ProcessesOfAnotherXServerAreNotCountedOrEnded) {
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
    // The same server in three spellings, and another server.
    std::vector<pid_t> here = {start(":41"), start("unix:41.0")};
    if (const auto own = tools::own_address()) here.push_back(start((*own + ":41").c_str()));
    const pid_t elsewhere = start(":42");
    kps::testing::ScopedEnv env;
    env.set("DISPLAY", ":41");
    // posix_spawn returns a moment before the program's file is in place.
    std::vector<pid_t> found;
    EXPECT_TRUE(kps::tools::eventually(
        [&] {
            found = platform::processes_named("after");
            std::ranges::sort(found);
            return found.size() >= here.size();
        },
        std::chrono::milliseconds(5)));
    std::ranges::sort(here);
    EXPECT_EQ(found, here);
    platform::kill_processes_named("after");
    int status = 0;
    for (const pid_t pid : here) {
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    EXPECT_EQ(waitpid(elsewhere, &status, WNOHANG), 0) << "the other display's program was ended";
    kill(elsewhere, SIGKILL);
    waitpid(elsewhere, nullptr, 0);
    fs::remove_all(dir);
}

// The kiosk's form on the driver's standard input: a byte count before each value, so that
// any byte (a newline, a blank, "=") arrives as it was.
TEST(BiometricDriverInputs, AreDecodedByteForByte) {
    const std::string password = "p'a=ss\nword ";
    const auto inputs =
        parse_driver_inputs("user 7\npetugas\npassword " + std::to_string(password.size()) + "\n" +
                            password + "\ncard 0\n\napp 22\n/opt/frista/frista.exe\n");
    ASSERT_TRUE(inputs) << inputs.error();
    EXPECT_EQ(inputs->officer_user, "petugas");
    EXPECT_EQ(inputs->officer_password, password);
    EXPECT_EQ(inputs->card_number, "");
    EXPECT_EQ(inputs->app_path, "/opt/frista/frista.exe");
    for (const std::string malformed : {"user 7\npetugas", "user 8\npetugas\n", "user x\npetugas\n",
                                        "user\n", "other 1\nx\n", "user 7\npetugasX"}) {
        EXPECT_FALSE(parse_driver_inputs(malformed)) << malformed;
    }
}

// The lock is named after the server at the other end of the X connection: every way of
// reaching display 1 of this computer gives one name, another server another; a DISPLAY text
// is named by the same rule.
TEST(BiometricDriverLock, OneNamePerXServer) {
    const auto unix_peer = [](std::string_view path, bool abstract) {
        sockaddr_un peer{};
        peer.sun_family = AF_UNIX;
        const size_t start = abstract ? 1 : 0;
        std::memcpy(peer.sun_path + start, path.data(), path.size());
        return platform::x_server_name(
            reinterpret_cast<const sockaddr*>(&peer),
            offsetof(sockaddr_un, sun_path) + start + path.size() + (abstract ? 0 : 1));
    };
    const auto inet_peer = [](const char* address, int port) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address, &peer.sin_addr);
        return platform::x_server_name(reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    };
    const auto inet6_peer = [](const char* address, int port) {
        sockaddr_in6 peer{};
        peer.sin6_family = AF_INET6;
        peer.sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, address, &peer.sin6_addr);
        return platform::x_server_name(reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    };
    EXPECT_EQ(unix_peer("/tmp/.X11-unix/X1", false), "x1");
    EXPECT_EQ(unix_peer("/tmp/.X11-unix/X1", true), "x1");
    EXPECT_EQ(inet_peer("127.0.0.1", 6001), "x1");
    EXPECT_EQ(inet6_peer("::1", 6001), "x1");
    EXPECT_EQ(inet6_peer("::ffff:127.0.0.1", 6001), "x1");
    EXPECT_EQ(unix_peer("/tmp/.X11-unix/X12", false), "x12");
    EXPECT_EQ(unix_peer("/tmp/launch-x/org.x:0", false), "unix_tmp_launch-x_org.x:0");
    EXPECT_EQ(inet_peer("192.0.2.7", 6001), "tcp-192.0.2.7-6001");
    if (const auto own = tools::own_address()) {
        EXPECT_EQ(inet_peer(own->c_str(), 6001), "x1") << *own;
    }

    const std::vector<std::pair<std::string, std::string>> displays = {
        {":1", "x1"},
        {":1.0", "x1"},
        {"unix:1", "x1"},
        {"unix:1.0", "x1"},
        {"unix/:1", "x1"},
        {"localhost:1.0", "x1"},
        {"127.0.0.1:1", "x1"},
        {"tcp/127.0.0.1:1", "x1"},
        {"[::1]:1", "x1"},
        {"/tmp/.X11-unix/X1", "x1"},
        {"/tmp/.X11-unix/X1:1", "x1"},
        {":12", "x12"},
        {"192.0.2.7:1", "tcp-192.0.2.7-6001"},
        {"", ""},
        {"garbage", ""},
        {":x", ""},
    };
    for (const auto& [display, name] : displays) {
        EXPECT_EQ(platform::x_server_of_display(display), name) << display;
    }
    if (const auto own = tools::own_address()) {
        EXPECT_EQ(platform::x_server_of_display(*own + ":1.0"), "x1") << *own;
    }
}

}  // namespace
}  // namespace kps::biometric_driver
