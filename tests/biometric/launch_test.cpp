#include "biometric/launch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <future>
#include <thread>

#include "biometric/drive_turn.h"
#include "biometric_machine.h"
#include "config_folder.h"
#include "eventually.h"

namespace kps::biometric {
namespace {

using config::BiometricMethods;
using testing::BiometricMachine;
using testing::Drive;
using testing::process_exists;
using testing::process_running;
using namespace std::chrono_literals;

constexpr std::string_view kFrista = "C:\\frista\\frista.exe";
constexpr std::string_view kFinger =
    "C:\\Program Files (x86)\\BPJS Kesehatan\\Aplikasi Sidik Jari BPJS Kesehatan\\After.exe";

// The checks of a patient launch decide in their order, and a refused launch starts nothing.
TEST(LaunchChecks, FirstFailingCheckDecidesAndNothingStarts) {
    struct Case {
        BiometricMethods methods;
        std::string jenis;
        std::string user;
        std::string password;
        bool installed;
        std::string expected;
    };
    const std::string creds = "Kredensial aplikasi biometrik belum diisi.";
    const Case cases[] = {
        {BiometricMethods::Both, "Frista", "u", "p", true,
         "Metode biometrik Frista tidak diaktifkan pada pengaturan."},
        {BiometricMethods::Both, "FRISTA", "u", "p", true,
         "Metode biometrik FRISTA tidak diaktifkan pada pengaturan."},
        {BiometricMethods::Both, "face", "u", "p", true,
         "Metode biometrik face tidak diaktifkan pada pengaturan."},
        {BiometricMethods::None, "frista", "", "", false,
         "Metode biometrik frista tidak diaktifkan pada pengaturan."},
        {BiometricMethods::Frista, "fingerprint", "u", "p", true,
         "Metode biometrik fingerprint tidak diaktifkan pada pengaturan."},
        {BiometricMethods::Fingerprint, "frista", "u", "p", true,
         "Metode biometrik frista tidak diaktifkan pada pengaturan."},
        {BiometricMethods::Both, "frista", "u", " \t", true, creds},
        {BiometricMethods::Both, "fingerprint", "  ", "p", false, creds},
        {BiometricMethods::Both, "fingerprint", "u", "p", false,
         "Aplikasi fingerprint tidak ditemukan di komputer ini."},
        {BiometricMethods::Frista, "frista", "u", "p", false,
         "Aplikasi frista tidak ditemukan di komputer ini."},
    };
    for (const Case& c : cases) {
        BiometricMachine machine;
        if (c.installed) {
            machine.install(kFrista);
            machine.install(kFinger);
        }
        config::BiometricConfig biometric = BiometricMachine::settings(c.methods);
        biometric.user_finger = c.user;
        biometric.password_finger = c.password;
        const auto launched = launch_biometric_method(c.jenis, "0001234567890", biometric);
        ASSERT_FALSE(launched) << c.jenis;
        EXPECT_EQ(launched.error(), c.expected);
        // A drive that must not start gets a moment to show; one later still goes unseen on a
        // loaded machine, but the pause cannot fail the test.
        std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(machine.drives().empty()) << c.expected;
    }
}

TEST(LaunchCommand, WithoutBiometricSectionNothingIsConfigured) {
    app::testing::ConfigFolder folder;
    config::AppConfig stored = config::default_app_config();
    stored.biometric.reset();
    folder.store(stored);
    BiometricMachine machine;
    machine.install(kFrista);
    const auto launched = launch_biometric_cmd("frista", "0001234567890");
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), "Metode biometrik belum dikonfigurasi.");
    EXPECT_TRUE(machine.drives().empty());
}

TEST(LaunchCommand, StoredSettingsLaunchTheDriverWithTheCardAndLogTheRequest) {
    app::testing::ConfigFolder folder;
    BiometricMachine machine;
    config::AppConfig stored = config::default_app_config();
    stored.biometric = BiometricMachine::settings(BiometricMethods::Fingerprint);
    stored.biometric->url_aplikasi_fingerprint = machine.make_file("sidik/After.exe").string();
    folder.store(stored);

    ::testing::internal::CaptureStdout();
    const auto launched = launch_biometric_cmd("fingerprint", " 0001234567890 ");
    const std::vector<Drive> drives = machine.wait_for_ended(1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(launched) << launched.error();
    EXPECT_NE(out.find("[VESTRA-BACKEND] Membuka Biometrik BPJS: fingerprint untuk No. Kartu:  "
                       "0001234567890 \n"),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find("[VESTRA-BACKEND] 🚀 Menjalankan Smart Biometric Sidik Jari BPJS (After.exe: " +
                 (machine.root() / "sidik/After.exe").string() +
                 ", sync: false) untuk No.Kartu: 0001234567890\n"),
        std::string::npos)
        << out;
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].input.at("card"), "0001234567890");
}

// Anything but 13 digits (once trimmed) is refused where the launch receives it, before any
// other check and before anything starts; a blank card is no warm-up.
TEST(LaunchChecks, OnlyACardNumberOfThirteenDigitsIsLaunched) {
    const std::string cards[] = {
        "",
        "   ",
        "000123456789",
        "00012345678901",
        "000123456789O",
        "0001234567890\nEXTRA",
        "0001234567890; $(id) %s%n",
        "000123\t4567890",
        "\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660\u0661\u0662\u0663",
    };
    BiometricMachine machine;
    machine.install(kFrista);
    machine.install(kFinger);
    const config::BiometricConfig biometric = BiometricMachine::settings(BiometricMethods::Both);
    for (const std::string& card : cards) {
        for (const char* jenis : {"frista", "fingerprint"}) {
            const auto launched = launch_biometric_method(jenis, card, biometric);
            ASSERT_FALSE(launched) << card;
            EXPECT_EQ(launched.error(), "Nomor kartu BPJS harus 13 digit angka.") << card;
        }
        const auto waited = launch_frista_app(card, biometric, true);
        EXPECT_EQ(waited ? "" : waited.error(), card.find_first_not_of(' ') == std::string::npos
                                                    ? ""
                                                    : "Nomor kartu BPJS harus 13 digit angka.")
            << card;
    }
    // Only the two warm-ups (the blank cards given to the warm-up's own launcher) ran.
    const std::vector<Drive> drives = machine.wait_for_ended(2);
    ASSERT_EQ(drives.size(), 2u);
    for (const Drive& drive : drives) {
        EXPECT_EQ(drive.args, (std::vector<std::string>{"frista", "warm-up"}));
    }
}

// What the driver receives: its application's word (and "warm-up" for the warm-up form) as
// arguments, every value (trimmed) on its standard input, nothing in its environment (no stale
// BIOMETRIC_* variable of the kiosk's either); the password reaches nothing else.
TEST(LaunchDriver, ValuesTravelOnTheStandardInputOnly) {
    BiometricMachine machine;
    machine.install(kFrista);
    machine.set_env("BIOMETRIC_STALE", "from-the-kiosk");
    machine.set_env("BIOMETRIC_CARD_NUMBER", "9999999999999");
    const std::filesystem::path temp = machine.root() / "tmp";
    std::filesystem::create_directories(temp);
    machine.set_env("TMPDIR", temp);

    config::BiometricConfig biometric = BiometricMachine::settings(BiometricMethods::Both);
    biometric.user_finger = "  o'fficer ";
    biometric.password_finger = " pa$$ 'wörd\" ";
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const auto waited = launch_frista_app(" 0001234567890 ", biometric, true);
    const auto detached = launch_frista_app("", biometric, false);
    const std::vector<Drive> drives = machine.wait_for_ended(2);
    const std::string logged =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(waited) << waited.error();
    ASSERT_TRUE(detached) << detached.error();
    ASSERT_EQ(drives.size(), 2u);
    const std::string app_path =
        (machine.wine_prefix() / "dosdevices/c:/frista/frista.exe").string();
    const std::map<std::string, std::string> first = {
        {"app", app_path},
        {"card", "0001234567890"},
        {"password", "pa$$ 'wörd\""},
        {"user", "o'fficer"},
    };
    EXPECT_EQ(drives[0].input, first);
    EXPECT_EQ(drives[0].args, std::vector<std::string>{"frista"});
    EXPECT_EQ(drives[1].input.at("card"), "");
    EXPECT_EQ(drives[1].args, (std::vector<std::string>{"frista", "warm-up"}));
    for (const Drive& drive : drives) {
        EXPECT_TRUE(drive.env.empty()) << drive.env.begin()->first;
    }
    EXPECT_NE(logged.find("(Pengenalan Wajah, sync: true) untuk No.Kartu: '0001234567890'"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("wörd"), std::string::npos) << logged;
    EXPECT_EQ(getenv("BIOMETRIC_OFFICER_PASSWORD"), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << "a launch wrote a file";
}

// A waiting drive (the warm-up's) reports how its driver ended.
TEST(LaunchDriver, WaitingOutcomes) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        std::string fingerprint;
        std::string frista;
    };
    const Case cases[] = {
        {"exit 0", {}, "", ""},
        {"exit 1",
         {{"FAKE_DRIVER_EXIT", "1"}},
         "Otomasi sidik jari gagal (kode: 1)",
         "Otomasi login FRISTA gagal (kode: 1)"},
        {"exit 7",
         {{"FAKE_DRIVER_EXIT", "7"}},
         "Otomasi sidik jari gagal (kode: 7)",
         "Otomasi login FRISTA gagal (kode: 7)"},
        {"killed by a signal",
         {{"FAKE_DRIVER_MODE", "signal"}},
         "Otomasi sidik jari gagal (kode: -9)",
         "Otomasi login FRISTA gagal (kode: -9)"},
        {"missing driver",
         {{"KPS_BIOMETRIC_DRIVER", "/nonexistent/kps-biometric-driver"}},
         "Gagal menjalankan otomasi sidik jari: No such file or directory (os error 2)",
         "Gagal menjalankan otomasi FRISTA: No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        BiometricMachine machine;
        for (const auto& [name, value] : c.env) machine.set_env(name, value);
        const config::BiometricConfig biometric =
            BiometricMachine::settings(BiometricMethods::Both);
        const auto fingerprint = launch_fingerprint_app("", biometric, true);
        const auto frista = launch_frista_app("", biometric, true);
        EXPECT_EQ(fingerprint ? "" : fingerprint.error(), c.fingerprint) << c.name;
        EXPECT_EQ(frista ? "" : frista.error(), c.frista) << c.name;
    }
}

TEST(LaunchDriver, AHangingDriverIsEndedWithItsGroupAtTheBound) {
    BiometricMachine machine;
    machine.set_env("FAKE_DRIVER_MODE", "hang");
    const config::BiometricConfig biometric = BiometricMachine::settings(BiometricMethods::Both);
    const DriveLimits limits{.run_bound = 1s};
    const auto began = std::chrono::steady_clock::now();
    const auto fingerprint = launch_fingerprint_app("", biometric, true, limits);
    const auto frista = launch_frista_app("", biometric, true, limits);
    const auto took = std::chrono::steady_clock::now() - began;

    ASSERT_FALSE(fingerprint);
    EXPECT_EQ(fingerprint.error(), "Otomasi sidik jari dihentikan: tidak selesai dalam 1 detik");
    ASSERT_FALSE(frista);
    EXPECT_EQ(frista.error(), "Otomasi login FRISTA dihentikan: tidak selesai dalam 1 detik");
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 8s);
    const std::vector<Drive> drives = machine.drives();
    ASSERT_EQ(drives.size(), 2u);
    for (const Drive& drive : drives) {
        EXPECT_FALSE(process_exists(drive.pid)) << "driver left behind";
        ASSERT_TRUE(drive.child);
        // The group's SIGKILL is sent at the bound; on a loaded machine the child can take a
        // moment to end.
        EXPECT_TRUE(tools::eventually([&] { return !process_running(*drive.child); }))
            << "driver's child left running";
    }
}

TEST(LaunchDriver, APatientLaunchRepliesAtOnceAndLeavesNoZombie) {
    BiometricMachine machine;
    machine.install(kFinger);
    machine.set_env("FAKE_DRIVER_SECONDS", "1.5");
    const auto launched = launch_biometric_method(
        "fingerprint", "0001234567890", BiometricMachine::settings(BiometricMethods::Both));
    ASSERT_TRUE(launched) << launched.error();
    // Judged by the driver, not the clock, so that a slow start on a loaded machine counts too.
    EXPECT_TRUE(std::ranges::none_of(machine.drives(), [](const Drive& d) {
        return d.end_ns.has_value();
    })) << "the launch waited for the driver";

    const std::vector<Drive> drives = machine.wait_for_ended(1);
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].args, std::vector<std::string>{"fingerprint"});
    EXPECT_TRUE(tools::eventually([&] { return !process_exists(drives[0].pid); }))
        << "the ended driver was not reaped";
}

TEST(LaunchDriver, APatientLaunchWhoseDriverCannotStartIsRefused) {
    BiometricMachine machine;
    machine.install(kFrista);
    machine.set_env("KPS_BIOMETRIC_DRIVER", machine.root() / "absent-driver");
    const auto launched = launch_biometric_method(
        "frista", "0001234567890", BiometricMachine::settings(BiometricMethods::Frista));
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(),
              "Gagal menjalankan otomasi FRISTA: No such file or directory (os error 2)");
}

// Launches and warm-ups take turns: a drive starts only after the one before has ended, and
// one that cannot get its turn in time is refused without starting anything.
TEST(DriveTurns, DrivesNeverOverlap) {
    BiometricMachine machine;
    machine.install(kFrista);
    machine.install(kFinger);
    machine.set_env("FAKE_DRIVER_SECONDS", "0.7");
    const config::BiometricConfig biometric = BiometricMachine::settings(BiometricMethods::Both);
    auto warmup =
        std::async(std::launch::async, [&] { return launch_fingerprint_app("", biometric, true); });
    std::vector<std::future<std::expected<void, std::string>>> patients;
    for (int i = 0; i < 3; ++i) {
        patients.push_back(std::async(std::launch::async, [&] {
            return launch_biometric_method("frista", "0001234567890", biometric);
        }));
    }
    EXPECT_TRUE(warmup.get());
    for (auto& patient : patients) EXPECT_TRUE(patient.get());
    const std::vector<Drive> drives = machine.wait_for_ended(4);
    ASSERT_EQ(drives.size(), 4u);
    for (size_t i = 1; i < drives.size(); ++i) {
        EXPECT_GT(drives[i].start_ns, *drives[i - 1].end_ns) << "drive " << i << " overlapped";
    }
}

TEST(DriveTurns, ADriveThatWaitsTooLongIsRefused) {
    BiometricMachine machine;
    machine.install(kFrista);
    machine.set_env("FAKE_DRIVER_SECONDS", "1.5");
    const config::BiometricConfig biometric = BiometricMachine::settings(BiometricMethods::Both);
    ASSERT_TRUE(launch_biometric_method("frista", "0001234567890", biometric));
    const auto began = std::chrono::steady_clock::now();
    const auto second = launch_biometric_method("frista", "0009876543210", biometric,
                                                DriveLimits{.turn_wait = 300ms});
    const auto waited = std::chrono::steady_clock::now() - began;
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Otomasi biometrik lain masih berjalan");
    EXPECT_GE(waited, 300ms);
    const std::vector<Drive> drives = machine.wait_for_ended(1);
    EXPECT_EQ(drives.size(), 1u) << "the refused launch started a driver";
}

TEST(DriveTurns, TheTurnIsFreeAgainOnceADetachedDriveEnds) {
    BiometricMachine machine;
    machine.install(kFrista);
    const config::BiometricConfig biometric = BiometricMachine::settings(BiometricMethods::Both);
    ASSERT_TRUE(launch_biometric_method("frista", "0001234567890", biometric));
    machine.wait_for_ended(1);
    EXPECT_TRUE(take_drive_turn(tools::kReadyLimit)) << "the ended drive kept its turn";
}

}  // namespace
}  // namespace kps::biometric
