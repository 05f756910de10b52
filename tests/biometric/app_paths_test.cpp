#include "biometric/app_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "biometric_machine.h"
#include "common/unicode_trim.h"

namespace kps::biometric {
namespace {

using testing::BiometricMachine;

constexpr std::string_view kFrista = "C:\\frista\\frista.exe";
constexpr std::string_view kFingerFirst =
    "C:\\Program Files (x86)\\BPJS Kesehatan\\Aplikasi Sidik Jari BPJS Kesehatan\\After.exe";
constexpr std::string_view kFingerSecond =
    "C:\\Program Files (x86)\\Aplikasi Sidik Jari BPJS Kesehatan\\After.exe";

TEST(HostPath, DriveLetterPathsLieInsideTheWinePrefix) {
    BiometricMachine machine;
    const std::filesystem::path prefix = machine.wine_prefix();
    struct Case {
        std::string_view given;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {kFrista, prefix / "dosdevices/c:/frista/frista.exe"},
        {"D:/apps\\After.exe", prefix / "dosdevices/d:/apps/After.exe"},
        {"c:\\\\frista\\frista.exe", prefix / "dosdevices/c:/frista/frista.exe"},
        {"/opt/frista/frista.exe", "/opt/frista/frista.exe"},
        {"apps/frista.exe", "apps/frista.exe"},
        {"1:\\x.exe", "1:\\x.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(host_path(c.given), c.expected) << c.given;
}

TEST(HostPath, WithoutWinePrefixTheUsersWineFolderIsUsed) {
    BiometricMachine machine;
    kps::testing::ScopedEnv env;
    env.unset("WINEPREFIX");
    env.set("HOME", machine.root());
    EXPECT_EQ(host_path(kFrista), machine.root() / ".wine/dosdevices/c:/frista/frista.exe");
}

// Presence and the path a launch hands to the driver, for the configured path and the
// defaults on disk.
TEST(AppPaths, ConfiguredThenDefaultsInTableOrder) {
    struct Case {
        const char* name;
        BiometricApp app;
        std::string configured;                   // "@" stands for the machine's root folder
        std::vector<std::string_view> installed;  // Windows paths created in the prefix
        bool make_configured;                     // create the configured (trimmed) file
        bool present;
        std::string resolved;  // "@" root, "%" prefix's c: drive
    };
    const std::string frista_in_prefix = "%/frista/frista.exe";
    const std::string finger_first =
        "%/Program Files (x86)/BPJS Kesehatan/Aplikasi Sidik Jari BPJS Kesehatan/After.exe";
    const std::string finger_second =
        "%/Program Files (x86)/Aplikasi Sidik Jari BPJS Kesehatan/After.exe";
    const Case cases[] = {
        {"configured exists",
         BiometricApp::Frista,
         "@/opt/frista.exe",
         {kFrista},
         true,
         true,
         "@/opt/frista.exe"},
        {"configured missing, default exists",
         BiometricApp::Frista,
         "@/opt/frista.exe",
         {kFrista},
         false,
         true,
         frista_in_prefix},
        {"nothing exists: configured path",
         BiometricApp::Frista,
         "@/opt/frista.exe",
         {},
         false,
         false,
         "@/opt/frista.exe"},
        {"nothing configured, nothing exists: first default",
         BiometricApp::Fingerprint,
         "",
         {},
         false,
         false,
         finger_first},
        {"only the second default exists",
         BiometricApp::Fingerprint,
         "",
         {kFingerSecond},
         false,
         true,
         finger_second},
        {"both defaults exist: the first",
         BiometricApp::Fingerprint,
         "",
         {kFingerFirst, kFingerSecond},
         false,
         true,
         finger_first},
        {"configured Windows path in the prefix",
         BiometricApp::Fingerprint,
         "C:\\Sidik\\After.exe",
         {"C:\\Sidik\\After.exe"},
         false,
         true,
         "%/Sidik/After.exe"},
        {"blanks around an existing configured path",
         BiometricApp::Frista,
         "  @/opt/frista.exe\t",
         {},
         true,
         true,
         "@/opt/frista.exe"},
        {"blanks only count as not configured",
         BiometricApp::Frista,
         "   ",
         {kFrista},
         false,
         true,
         frista_in_prefix},
    };
    for (const Case& c : cases) {
        BiometricMachine machine;
        const auto expand = [&](std::string text) {
            for (size_t at; (at = text.find('@')) != std::string::npos;) {
                text.replace(at, 1, machine.root().string());
            }
            for (size_t at; (at = text.find('%')) != std::string::npos;) {
                text.replace(at, 1, (machine.wine_prefix() / "dosdevices/c:").string());
            }
            return text;
        };
        const std::string configured = expand(c.configured);
        if (c.make_configured) {
            machine.make_file(std::filesystem::path(std::string(common::trim_unicode(configured)))
                                  .lexically_relative(machine.root())
                                  .string());
        }
        for (std::string_view path : c.installed) machine.install(path);
        EXPECT_EQ(app_present(c.app, configured), c.present) << c.name;
        EXPECT_EQ(resolve_app_path(c.app, configured), std::filesystem::path(expand(c.resolved)))
            << c.name;
    }
}

}  // namespace
}  // namespace kps::biometric
