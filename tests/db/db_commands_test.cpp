// The settings screen's database commands, driven through the real dispatcher (kps-invoke).
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/json.h"
#include "run_process.h"
#include "saved_configuration.h"
#include "test_database.h"

namespace kps::db {
namespace {

using testing::Sample;
using testing::TestDatabase;

std::string config_args(const ConnectParams& p) {
    return "{\"config\":" + testing::database_config_json(p) + "}";
}

TEST(TestDbConnectionCommand, RepliesTrueForWorkingSettings) {
    TestDatabase db(Sample::None);
    const auto r =
        tools::run_process({KPS_INVOKE_PATH, "test_db_connection", config_args(db.params())});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "{\"ok\":true}\n");
    EXPECT_NE(
        r.err.find(fmt::format("[VESTRA-BACKEND] Menguji koneksi database ke 127.0.0.1:{}...\n",
                               db.params().port)),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("[VESTRA-DB] 🔌 Menginisialisasi Database Connection Pool baru ke "
                         "127.0.0.1\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] ✅ Koneksi database BERHASIL!\n"), std::string::npos)
        << r.err;
}

TEST(TestDbConnectionCommand, RejectsAWrongPasswordWithTheClientsText) {
    TestDatabase db(Sample::None);
    ConnectParams wrong = db.params();
    wrong.password = "Salah#Sandi%99";
    const auto r = tools::run_process({KPS_INVOKE_PATH, "test_db_connection", config_args(wrong)});
    const std::string text = fmt::format(
        "Gagal terhubung ke database MySQL: Access denied for user '{}'@'127.0.0.1' (using "
        "password: YES)",
        wrong.user);
    EXPECT_EQ(r.exit_code, 1);
    const common::Json expected = {{"error", text}};
    EXPECT_EQ(r.out, expected.dump() + "\n");
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] ❌ Gagal pool connect database: " + text + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Salah#Sandi%99"), std::string::npos) << "the password is never logged";
    EXPECT_EQ(r.err.find("BERHASIL"), std::string::npos);
}

TEST(TestDbConnectionCommand, ReadsItsSettingsBeforeAnythingRuns) {
    const auto missing = tools::run_process({KPS_INVOKE_PATH, "test_db_connection", "{}"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.out,
              "{\"error\":\"invalid args `config` for command `test_db_connection`: command "
              "test_db_connection missing required key config\"}\n");
    EXPECT_EQ(missing.err.find("Menguji"), std::string::npos);
}

}  // namespace
}  // namespace kps::db

namespace kps::db {
namespace {

using testing::SavedConfiguration;

TEST(ClinicListCommand, ListsTheClinicsOfTheSavedDatabase) {
    TestDatabase db;
    SavedConfiguration saved;
    saved.save_database(db.params());

    const auto listed = saved.invoke({"get_poliklinik_list_cmd"});
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, R"({"ok":[{"kd_poli":"ANA","nm_poli":"Poli Anak"},)"
                          R"({"kd_poli":"INT","nm_poli":"Poli Penyakit Dalam"}]})"
                          "\n");
}

TEST(ClinicListCommand, WithoutSavedSettingsThePoolFailureIsReplied) {
    SavedConfiguration empty;
    const auto r = empty.invoke({"get_poliklinik_list_cmd"});
    EXPECT_EQ(r.exit_code, 1);
    const auto reply = common::parse_json(r.out);
    ASSERT_TRUE(reply) << r.out;
    EXPECT_TRUE(
        reply->at("error").get<std::string>().starts_with("Gagal terhubung ke database MySQL: "))
        << r.out;
}

}  // namespace
}  // namespace kps::db
