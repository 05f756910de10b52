#include <gtest/gtest.h>

#include "common/json.h"
#include "config/update_check.h"
#include "config/update_install.h"
#include "config/version_compare.h"

namespace kps::config {
namespace {

using common::Json;

TEST(CompareVersions, Table) {
    struct Case {
        const char* server;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        {"v1.3.0", "1.2.17", true},
        {"1.2.17", "v1.2.17", false},
        {"1.2.17.0", "1.2.17", true},
        {"1.10", "1.9", true},
        {"V2.0", "1.2.17", false},
        {"abc", "1.2.17", false},
        {"", "", false},
        {"1.2", "1.2.17", false},
        {"vv2", "1.9", true},
        {"1.2.x.5", "1.2.4", true},
        {"1.2.17-beta", "1.2", false},
        {"+2.0", "1.9", true},
        {"1.18446744073709551616.3", "1.2", true},  // the oversized part is dropped: 1.3 > 1.2
        {"1..3", "1.2", true},
        {"1.2.17", "1.2.17", false},
        {"0.9", "1.2.17", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_versions(c.server, c.current), c.newer)
            << c.server << " vs " << c.current;
    }
}

TEST(Manifest, ReadsOnlyTheMembersOfTheRightType) {
    const Json good = Json::parse(R"({"version":"1.3.0","notes":"Perbaikan","pub_date":"2026-12-01",
        "platforms":{"linux-x86_64":{"url":"https://updates.example/kps.run"},
                     "windows-x86_64":{"url":"https://updates.example/kps.exe"}}})");
    const UpdateCheckResult r = read_manifest(good, "1.2.17");
    EXPECT_EQ(r.version, "1.3.0");
    EXPECT_EQ(r.notes, "Perbaikan");
    EXPECT_EQ(r.pub_date, "2026-12-01");
    EXPECT_EQ(r.download_url, "https://updates.example/kps.run");
    EXPECT_TRUE(r.is_update_available);

    struct Case {
        const char* manifest;
        const char* version;
        const char* url;
        bool available;
    };
    const Case cases[] = {
        {R"({"version":"1.2.17"})", "1.2.17", "", false},
        {R"({"version":1.3})", "", "", false},
        {R"({"version":"2.0","platforms":{"linux-x86_64":{}}})", "2.0", "", true},
        {R"({"version":"2.0","platforms":{"linux-x86_64":{"url":5}}})", "2.0", "", true},
        {R"({"version":"2.0","platforms":[]})", "2.0", "", true},
        {R"(["1.3.0"])", "", "", false},
        {R"("1.3.0")", "", "", false},
        {R"({"version":"1.0","version":"9.9"})", "9.9", "", true},
    };
    for (const auto& c : cases) {
        const UpdateCheckResult got = read_manifest(Json::parse(c.manifest), "1.2.17");
        EXPECT_EQ(got.version, c.version) << c.manifest;
        EXPECT_EQ(got.download_url, c.url) << c.manifest;
        EXPECT_EQ(got.is_update_available, c.available) << c.manifest;
        EXPECT_EQ(got.notes, "") << c.manifest;
    }
}

TEST(Manifest, ResultKeysInOrder) {
    UpdateCheckResult r;
    r.version = "1.3.0";
    r.current_version = "1.2.17";
    EXPECT_EQ(
        Json(r).dump(),
        R"({"success":true,"version":"1.3.0","notes":"","pub_date":"","current_version":"1.2.17",)"
        R"("is_update_available":false,"download_url":"","raw_response":""})");
}

TEST(DownloadProgress, PercentageTruncatesAndCaps) {
    EXPECT_EQ(download_percentage(290, 1000), 28);  // 28.999… in floating point
    EXPECT_EQ(download_percentage(0, 1000), 0);
    EXPECT_EQ(download_percentage(1000, 1000), 100);
    EXPECT_EQ(download_percentage(5000, 1000), 100);
    EXPECT_EQ(download_percentage(5000, 0), 0);
    EXPECT_EQ(Json(UpdateProgressPayload{1, 2, 50, "x"}).dump(),
              R"({"downloaded":1,"total":2,"percentage":50,"status":"x"})");
}

TEST(DownloadProgress, SignatureSitsBesideTheInstaller) {
    EXPECT_EQ(signature_url_for("https://u.example/a/setup.exe"),
              "https://u.example/a/setup.exe.minisig");
    EXPECT_EQ(signature_url_for("https://u.example/setup.exe?token=1"),
              "https://u.example/setup.exe.minisig?token=1");
}

}  // namespace
}  // namespace kps::config
