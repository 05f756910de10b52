#include "biometric/warmup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "biometric/readiness.h"
#include "biometric_machine.h"

namespace kps::biometric {
namespace {

using config::BiometricMethods;
using testing::BiometricMachine;
using testing::Drive;
using testing::now_ns;
using Texts = std::vector<std::string>;

constexpr std::string_view kFrista = "C:\\frista\\frista.exe";
constexpr std::string_view kFinger =
    "C:\\Program Files (x86)\\Aplikasi Sidik Jari BPJS Kesehatan\\After.exe";

double seconds(std::int64_t from_ns, std::int64_t to_ns) {
    return static_cast<double>(to_ns - from_ns) / 1e9;
}

TEST(Warmup, BothApplicationsInOrderWithTheirPauses) {
    BiometricMachine machine;
    machine.install(kFrista);
    machine.install(kFinger);
    const std::int64_t began = now_ns();
    const WarmupResult result =
        warmup_biometrics(BiometricMachine::settings(BiometricMethods::Both));
    const std::int64_t ended = now_ns();

    EXPECT_EQ(result.succeeded, (Texts{"Sidik Jari", "FRISTA"}));
    EXPECT_EQ(result.failed, Texts{});
    const std::vector<Drive> drives = machine.drives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].args, (Texts{"fingerprint", "warm-up"}));
    EXPECT_EQ(drives[1].args, (Texts{"frista", "warm-up"}));
    for (const Drive& drive : drives) {
        EXPECT_EQ(drive.input.at("card"), "") << "a warm-up types no card";
        ASSERT_TRUE(drive.end_ns) << "the warm-up did not wait for its driver";
    }
    EXPECT_GE(seconds(*drives[0].end_ns, drives[1].start_ns), 1.5) << "pause between the two";
    EXPECT_GE(seconds(*drives[1].end_ns, ended), 1.0) << "pause after a success";
    // Far above the 2.5 s of pauses and a loaded machine's driver starts, far below the 60 s
    // a warm-up would spend waiting for a turn it never gets.
    EXPECT_LT(seconds(began, ended), 30.0) << "the warm-up waited on something besides its pauses";
}

TEST(Warmup, FailuresAreListedPerApplication) {
    struct Case {
        const char* name;
        BiometricMethods methods;
        std::vector<std::string_view> installed;
        std::string password;
        std::map<std::string, std::string> env;
        Texts succeeded;
        Texts failed;
        size_t drives;
    };
    const Case cases[] = {
        {"fingerprint missing",
         BiometricMethods::Both,
         {kFrista},
         "pw",
         {},
         {"FRISTA"},
         {"Sidik Jari: aplikasi tidak ditemukan"},
         1},
        {"blank password",
         BiometricMethods::Both,
         {kFrista, kFinger},
         "  ",
         {},
         {},
         {"Sidik Jari: kredensial belum diisi", "FRISTA: kredensial belum diisi"},
         0},
        {"both missing and blank password: presence first",
         BiometricMethods::Both,
         {},
         "",
         {},
         {},
         {"Sidik Jari: aplikasi tidak ditemukan", "FRISTA: aplikasi tidak ditemukan"},
         0},
        {"drivers fail",
         BiometricMethods::Both,
         {kFrista, kFinger},
         "pw",
         {{"FAKE_DRIVER_EXIT_fingerprint", "1"}, {"FAKE_DRIVER_EXIT_frista", "7"}},
         {},
         {"Sidik Jari: Otomasi sidik jari gagal (kode: 1)",
          "FRISTA: Otomasi login FRISTA gagal (kode: 7)"},
         2},
        {"frista only", BiometricMethods::Frista, {kFrista, kFinger}, "pw", {}, {"FRISTA"}, {}, 1},
        {"fingerprint only",
         BiometricMethods::Fingerprint,
         {kFrista, kFinger},
         "pw",
         {},
         {"Sidik Jari"},
         {},
         1},
        {"none", BiometricMethods::None, {kFrista, kFinger}, "pw", {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        BiometricMachine machine;
        for (std::string_view path : c.installed) machine.install(path);
        for (const auto& [name, value] : c.env) machine.set_env(name, value);
        config::BiometricConfig biometric = BiometricMachine::settings(c.methods);
        biometric.password_finger = c.password;
        const WarmupResult result = warmup_biometrics(biometric);
        EXPECT_EQ(result.succeeded, c.succeeded) << c.name;
        EXPECT_EQ(result.failed, c.failed) << c.name;
        EXPECT_EQ(machine.drives().size(), c.drives) << c.name;
    }
}

TEST(Warmup, WithoutSuccessOnlyTheMiddlePauseIsTaken) {
    BiometricMachine machine;
    config::BiometricConfig biometric = BiometricMachine::settings(BiometricMethods::Both);
    biometric.user_finger = "";
    const std::int64_t began = now_ns();
    warmup_biometrics(biometric);
    const double took = seconds(began, now_ns());
    EXPECT_GE(took, 1.5);
    EXPECT_LT(took, 2.4) << "a warm-up without success paused at its end";
}

TEST(Warmup, ResultAsJsonAndAsLogList) {
    const WarmupResult result{{"Sidik Jari"}, {"FRISTA: a \"b\" c\\d"}};
    EXPECT_EQ(common::dump_compact(warmup_result_json(result)),
              R"({"succeeded":["Sidik Jari"],"failed":["FRISTA: a \"b\" c\\d"]})");
    EXPECT_EQ(quoted_list(result.failed), R"(["FRISTA: a \"b\" c\\d"])");
    EXPECT_EQ(quoted_list({"Sidik Jari", "FRISTA"}), R"(["Sidik Jari", "FRISTA"])");
    EXPECT_EQ(quoted_list({}), "[]");
}

TEST(Readiness, ProblemsInTheirOrder) {
    struct Case {
        BiometricMethods methods;
        std::vector<std::string_view> installed;
        std::string user;
        Texts expected;
    };
    const std::string fingerprint = "Aplikasi Sidik Jari tidak ditemukan.";
    const std::string frista = "Aplikasi FRISTA tidak ditemukan.";
    const std::string creds = "Kredensial biometrik belum lengkap.";
    const Case cases[] = {
        {BiometricMethods::None, {}, "", {}},
        {BiometricMethods::Both, {}, " ", {fingerprint, frista, creds}},
        {BiometricMethods::Both, {kFrista, kFinger}, "petugas", {}},
        {BiometricMethods::Both, {kFrista}, "petugas", {fingerprint}},
        {BiometricMethods::Frista, {kFinger}, "petugas", {frista}},
        {BiometricMethods::Frista, {kFrista}, "", {creds}},
        {BiometricMethods::Fingerprint, {kFrista}, "petugas", {fingerprint}},
    };
    for (const Case& c : cases) {
        BiometricMachine machine;
        for (std::string_view path : c.installed) machine.install(path);
        config::BiometricConfig biometric = BiometricMachine::settings(c.methods);
        biometric.user_finger = c.user;
        EXPECT_EQ(check_biometric_readiness_cmd(biometric), c.expected)
            << config::biometric_methods_name(c.methods) << " " << c.installed.size();
    }
}

TEST(Readiness, AConfiguredPathCountsWhenItExists) {
    BiometricMachine machine;
    config::BiometricConfig biometric = BiometricMachine::settings(BiometricMethods::Both);
    biometric.url_aplikasi_frista = " " + machine.make_file("f/frista.exe").string() + " ";
    biometric.url_aplikasi_fingerprint = (machine.root() / "absent/After.exe").string();
    EXPECT_EQ(check_biometric_readiness_cmd(biometric),
              Texts{"Aplikasi Sidik Jari tidak ditemukan."});
}

}  // namespace
}  // namespace kps::biometric
