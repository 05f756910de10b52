// How the driver starts an application and takes its values from the environment.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app_start.h"
#include "driver_inputs.h"
#include "platform/process_table.h"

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

TEST(BiometricDriverInputs, AreReadAndEveryBiometricVariableIsRemoved) {
    setenv("BIOMETRIC_OFFICER_USER", "petugas", 1);
    setenv("BIOMETRIC_OFFICER_PASSWORD", "p'a=ss", 1);
    setenv("BIOMETRIC_CARD_NUMBER", "", 1);
    setenv("BIOMETRIC_APP_PATH", "/opt/frista/frista.exe", 1);
    setenv("BIOMETRIC_OTHER", "x", 1);
    setenv("KPS_KEEP_ME", "1", 1);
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

}  // namespace
}  // namespace kps::biometric_driver
