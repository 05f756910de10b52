// The page's look-ups before a check-in on the hospital system's real schema with the sample
// rows: the patient information, the self-pay booking search on both shapes of
// booking_registrasi, and the three commands through the real dispatcher.
#include "checkin/lookup_commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/json.h"
#include "saved_configuration.h"
#include "test_database.h"

namespace kps::checkin {
namespace {

using db::testing::Sample;
using db::testing::SavedConfiguration;
using db::testing::TestDatabase;

TEST(PatientInfo, FindsThePatientByEachKindOfNumber) {
    TestDatabase db;
    const db::DbPool pool = db.pool();
    struct Case {
        std::string_view identifier;
        std::optional<std::string> norm;
    };
    const Case cases[] = {
        {"0001234567890", "000001"},            // card number
        {"3374010101800001", "000001"},         // identity number
        {"000002", "000002"},                   // record number
        {"  000003 \t", "000003"},              // trimmed
        {"0301R0011225K000777", "000001"},      // control letter: the patient of its SEP
        {"0301R0011225X000999", "000001"},      // the shape needs letters, not a K
        {"0301R0011225K000888", std::nullopt},  // letter without an SEP on record
        {"0301R001122K7", std::nullopt},        // 13 characters: no control letter
        {"999999999999999", std::nullopt},      // 15 digits, no letter
        {"UNKNOWN", std::nullopt},
        // Placeholders name nobody; 000002's card number is stored as "-".
        {"-", std::nullopt},
        {" - ", std::nullopt},
        {"0", std::nullopt},
        {"000", std::nullopt},
        {"--.", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        auto found = get_pasien_info_in(pool, c.identifier);
        ASSERT_TRUE(found) << c.identifier << ": " << found.error();
        EXPECT_EQ(found->has_value() ? std::optional((*found)->no_rkm_medis) : std::nullopt, c.norm)
            << "'" << c.identifier << "'";
    }
}

TEST(PatientInfo, PlaceholdersAnswerWithoutAQueryAndFailuresAreTheClientsText) {
    TestDatabase db;
    const db::DbPool pool = db.pool();
    db.exec("SET FOREIGN_KEY_CHECKS=0; DROP TABLE pasien");
    auto placeholder = get_pasien_info_in(pool, "-");
    ASSERT_TRUE(placeholder) << "no statement ran: " << placeholder.error();
    EXPECT_FALSE(placeholder->has_value());
    auto failed = get_pasien_info_in(pool, "000001");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Table '" + db.params().database + ".pasien' doesn't exist");
}

TEST(PatientInfo, RowCarriesTheDerivedFields) {
    TestDatabase db;
    auto found = get_pasien_info_in(db.pool(), "000003");
    ASSERT_TRUE(found && found->has_value());
    common::Json json = **found;
    EXPECT_EQ(json.dump(),
              R"({"no_rkm_medis":"000003","nm_pasien":"CICI","no_ktp":"3374010303000003",)"
              R"("no_peserta":"0003333333333","jk":"P","tgl_lahir":"","alamat":"","no_tlp":"",)"
              R"("kd_pj":"A09","png_jawab":"PBI BPJS","status_daftar":"Lama","umur_tahun":0,)"
              R"("umur_bulan":0,"umur_hari":0})");
}

// The row of 000002's self-pay booking of today as the search returns it.
common::Json budi_booking(std::string_view no_booking, std::string_view today) {
    common::Json row = common::Json::object();
    row["no_booking"] = no_booking;
    row["no_rkm_medis"] = "000002";
    row["nm_pasien"] = "BUDI SANTOSO";
    row["tanggal_periksa"] = today;
    row["kd_dokter"] = "D002";
    row["nm_dokter"] = "dr. Budi, Sp.A";
    row["kd_poli"] = "ANA";
    row["nm_poli"] = "Poli Anak";
    row["no_reg"] = "001";
    row["status"] = "Belum";
    row["kd_pj"] = "UMU";
    row["png_jawab"] = "UMUM";
    return row;
}

std::vector<std::string> record_numbers(const std::vector<db::BookingUmumRow>& rows) {
    std::vector<std::string> norms;
    for (const auto& row : rows) norms.push_back(row.no_rkm_medis);
    return norms;
}

TEST(SelfPayBookingSearch, TheHospitalSchemaMatchesRecordNumbersOnly) {
    TestDatabase db;
    const std::string today = *db.scalar("SELECT CURDATE()");
    // Beside 000002's open booking of today: 000001's booking of tomorrow, 000003's booking of
    // today already checked in, and one of a doctor the hospital has no row for.
    db.exec(
        "INSERT INTO booking_registrasi (no_rkm_medis, tanggal_periksa, kd_dokter, kd_poli, "
        "no_reg, kd_pj, status) VALUES "
        "('000001', CURDATE() + INTERVAL 1 DAY, 'D001', 'INT', '001', 'UMU', 'Belum'), "
        "('000003', CURDATE(), 'D001', 'INT', '002', 'UMU', 'Terdaftar');"
        "SET FOREIGN_KEY_CHECKS=0;"
        "INSERT INTO booking_registrasi (no_rkm_medis, tanggal_periksa, kd_dokter, kd_poli, "
        "no_reg, kd_pj, status) VALUES ('000001', CURDATE(), 'D404', 'INT', '003', 'UMU', "
        "'Belum')");
    const db::DbPool pool = db.pool();
    auto found = search_booking_umum_in(pool, "000002");
    ASSERT_TRUE(found) << found.error();
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(common::Json((*found)[0]), budi_booking("", today));
    for (const std::string_view key : {"000001", "000003", "BK001", ""}) {
        auto none = search_booking_umum_in(pool, key);
        ASSERT_TRUE(none) << none.error();
        EXPECT_TRUE(none->empty()) << key;
    }
}

TEST(SelfPayBookingSearch, ATableWithBookingNumbersMatchesThemToo) {
    TestDatabase db;
    const std::string today = *db.scalar("SELECT CURDATE()");
    const db::DbPool earlier = db.pool();  // looked before the column existed
    ASSERT_TRUE(search_booking_umum_in(earlier, "000002"));
    db.exec(
        "ALTER TABLE booking_registrasi ADD COLUMN no_booking VARCHAR(17) NULL;"
        "UPDATE booking_registrasi SET no_booking = 'BKU-0001' WHERE no_rkm_medis = '000002';"
        // A booking whose number equals another patient's record number.
        "INSERT INTO booking_registrasi (no_booking, no_rkm_medis, tanggal_periksa, kd_dokter, "
        "kd_poli, no_reg, kd_pj, status) VALUES "
        "('000002', '000001', CURDATE(), 'D001', 'INT', '007', 'BPJ', 'Belum')");
    const db::DbPool pool = db.pool();

    auto by_code = search_booking_umum_in(pool, "BKU-0001");
    ASSERT_TRUE(by_code) << by_code.error();
    ASSERT_EQ(by_code->size(), 1u);
    EXPECT_EQ(common::Json((*by_code)[0]), budi_booking("BKU-0001", today));

    auto both = search_booking_umum_in(pool, "000002");
    ASSERT_TRUE(both) << both.error();
    auto norms = record_numbers(*both);
    std::sort(norms.begin(), norms.end());
    EXPECT_EQ(norms, (std::vector<std::string>{"000001", "000002"}));

    // The column is looked up once per pool: the earlier pool keeps the first answer.
    auto cached = search_booking_umum_in(earlier, "BKU-0001");
    ASSERT_TRUE(cached) << cached.error();
    EXPECT_TRUE(cached->empty());
}

TEST(SelfPayBookingSearch, AFailingQueryIsLoggedAndReplied) {
    TestDatabase db;
    const db::DbPool pool = db.pool();
    db.exec("SET FOREIGN_KEY_CHECKS=0; DROP TABLE penjab");
    ::testing::internal::CaptureStderr();
    auto failed = search_booking_umum_in(pool, "000002");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Table '" + db.params().database + ".penjab' doesn't exist");
    EXPECT_EQ(err, "[VESTRA-BACKEND] ❌ Error query booking umum: " + failed.error() + "\n");
}

// The commands as the page calls them, through the real dispatcher and the saved settings.
struct LookupCommands : ::testing::Test {
    TestDatabase db;
    SavedConfiguration saved;
    void SetUp() override { saved.save_database(db.params()); }
};

TEST_F(LookupCommands, MobileJknSearchCleansTheIdentifierAndLogsBothForms) {
    const auto r = saved.invoke({"search_booking_mobilejkn", R"({"identifier":" no. 000001 "})"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const auto reply = common::parse_json(r.out);
    ASSERT_TRUE(reply && reply->at("ok").is_array()) << r.out;
    ASSERT_FALSE(reply->at("ok").empty());
    EXPECT_EQ(reply->at("ok")[0].at("norm"), "000001");
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] Mencari booking Mobile JKN untuk: 000001 (raw:  no. "
                         "000001 )\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(fmt::format("[VESTRA-BACKEND] Ditemukan {} booking Mobile JKN.\n",
                                     reply->at("ok").size())),
              std::string::npos)
        << r.err;

    const auto nothing = saved.invoke({"search_booking_mobilejkn", R"({"identifier":"NOVA7"})"});
    EXPECT_EQ(nothing.out, "{\"ok\":[]}\n") << nothing.err;
    EXPECT_NE(nothing.err.find("[VESTRA-BACKEND] Ditemukan 0 booking Mobile JKN.\n"),
              std::string::npos);
}

TEST_F(LookupCommands, SelfPayAndPatientCommandsReplyWithTheirRecords) {
    const auto umum = saved.invoke({"search_booking_umum", R"({"norm":"000002"})"});
    ASSERT_EQ(umum.exit_code, 0) << umum.out << umum.err;
    common::Json expected = common::Json::object();
    expected["ok"] = common::Json::array({budi_booking("", *db.scalar("SELECT CURDATE()"))});
    EXPECT_EQ(umum.out, expected.dump() + "\n");
    EXPECT_NE(umum.err.find("[VESTRA-BACKEND] Mencari booking UMUM untuk No. RM/Kode: 000002\n"),
              std::string::npos);
    EXPECT_NE(umum.err.find("[VESTRA-BACKEND] Ditemukan 1 booking umum.\n"), std::string::npos);

    const auto patient = saved.invoke({"get_pasien_info", R"({"identifier":" 0001234567890 "})"});
    ASSERT_EQ(patient.exit_code, 0) << patient.out << patient.err;
    const auto reply = common::parse_json(patient.out);
    ASSERT_TRUE(reply) << patient.out;
    EXPECT_EQ(reply->at("ok").at("no_rkm_medis"), "000001");
    EXPECT_EQ(reply->at("ok").at("alamat"), "JL. MAWAR 1, BULUSAN, TEMBALANG, KOTA SEMARANG");
    EXPECT_NE(
        patient.err.find("[VESTRA-BACKEND] Mencari info pasien identifier:  0001234567890 \n"),
        std::string::npos)
        << patient.err;

    const auto nobody = saved.invoke({"get_pasien_info", R"({"identifier":"-"})"});
    EXPECT_EQ(nobody.out, "{\"ok\":null}\n") << nobody.err;
}

// The hospital's tables are Latin-1: an identifier with a character they cannot store names
// nobody, and the reply says so instead of passing on the server's collation error.
TEST_F(LookupCommands, IdentifiersTheTablesCannotHoldFindNothing) {
    const std::vector<std::string> identifiers = {
        "\u0100000001",               // Latin Extended-A
        "000001\U0001F600",           // an emoji after a real record number
        "0001234567890\u4E2D",        // after a real card number
        "0301R0011225K000777\u2603",  // after a recorded control letter
        " \u0394\u0394 ",             // Greek, trimmed
        "\u0080",                     // a C1 control the server's Latin-1 lacks
    };
    const std::vector<std::pair<std::string, std::string>> commands = {
        {"get_pasien_info", "{\"ok\":null}\n"},
        {"search_booking_umum", "{\"ok\":[]}\n"},
        {"search_booking_mobilejkn", "{\"ok\":[]}\n"},
    };
    for (const auto& identifier : identifiers) {
        for (const auto& [command, reply] : commands) {
            const std::string key = command == "search_booking_umum" ? "norm" : "identifier";
            const auto r = saved.invoke({command, common::Json{{key, identifier}}.dump()});
            EXPECT_EQ(r.out, reply) << command << " " << identifier << "\n" << r.err;
            EXPECT_EQ(r.err.find("collation"), std::string::npos) << r.err;
        }
    }
    // Latin-1 letters beyond ASCII are asked for and simply not found.
    for (const std::string identifier : {"\u00C0NA", "\u20AC1"}) {
        const auto r =
            saved.invoke({"get_pasien_info", common::Json{{"identifier", identifier}}.dump()});
        EXPECT_EQ(r.out, "{\"ok\":null}\n") << identifier << "\n" << r.err;
    }
}

TEST(LookupCommandsWithoutDatabase, ArgumentsAndPoolFailuresAreReplied) {
    SavedConfiguration unset;  // the default settings reach no server
    struct Case {
        std::string_view command;
        std::string_view args;
        std::string_view error_prefix;
    };
    const Case cases[] = {
        {"search_booking_mobilejkn", R"({"identifier":7})",
         "invalid args `identifier` for command `search_booking_mobilejkn`: "},
        {"search_booking_umum", R"({})",
         "invalid args `norm` for command `search_booking_umum`: command search_booking_umum "
         "missing required key norm"},
        {"get_pasien_info", R"({"identifier":null})",
         "invalid args `identifier` for command `get_pasien_info`: "},
        {"search_booking_mobilejkn", R"({"identifier":"000001"})",
         "Gagal terhubung ke database MySQL: "},
        {"search_booking_umum", R"({"norm":"000001"})", "Gagal terhubung ke database MySQL: "},
        {"get_pasien_info", R"({"identifier":"000001"})", "Gagal terhubung ke database MySQL: "},
    };
    for (const Case& c : cases) {
        const auto r = unset.invoke({std::string(c.command), std::string(c.args)});
        EXPECT_EQ(r.exit_code, 1) << c.command << c.args;
        const auto reply = common::parse_json(r.out);
        ASSERT_TRUE(reply && reply->contains("error")) << r.out;
        EXPECT_TRUE(reply->at("error").get<std::string>().starts_with(c.error_prefix))
            << c.command << c.args << ": " << r.out;
        if (c.error_prefix.starts_with("invalid args")) {
            EXPECT_EQ(r.err.find("[VESTRA-BACKEND]"), std::string::npos) << "nothing ran";
        }
    }
    // A placeholder needs no database at all.
    const auto placeholder = unset.invoke({"get_pasien_info", R"({"identifier":"0"})"});
    EXPECT_EQ(placeholder.out, "{\"ok\":null}\n") << placeholder.err;
}

}  // namespace
}  // namespace kps::checkin
