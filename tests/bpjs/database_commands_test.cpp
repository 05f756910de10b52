// The two insurer commands that read the hospital database, through the dispatcher, with a
// saved configuration pointing at a real test database and at the insurer simulator.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "insurer_sim.h"
#include "kiosk_invoke.h"
#include "test_database.h"

namespace kps::bpjs {
namespace {

using common::Json;
using db::testing::Sample;
using db::testing::TestDatabase;
using sim::InsurerSim;
using testing::answer;
using testing::has_lines_in_order;
using testing::KioskInvoke;

std::string local_date(std::time_t at, const char* format) {
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

const Json kVerified = {{"kode", "1"}, {"status", "Peserta sudah melakukan verifikasi sidik jari"}};

Json fingerprint_fixtures(Json reply) {
    return Json{{"credentials", testing::sim_credentials()},
                {"routes", Json::array({Json{{"method", "GET"},
                                             {"pathRegex", "^/vclaim-rest/SEP/FingerPrint/"},
                                             {"reply", std::move(reply)}}})}};
}

Json enciphered_verified() {
    return Json{
        {"json", {{"metaData", {{"code", "200"}, {"message", "OK"}}}, {"response", kVerified}}},
        {"encipher", "uri"}};
}

void use_database(KioskInvoke& kiosk, const TestDatabase& db) {
    const auto& p = db.params();
    kiosk.config().database = {p.host, p.port, p.user, p.password, p.database};
    kiosk.save();
}

// The card number part of the address the simulator was asked for.
std::string asked_card(const InsurerSim& sim) {
    const std::string path = sim.journal().back()["path"];
    const std::string prefix = "/vclaim-rest/SEP/FingerPrint/Peserta/";
    const std::string rest = path.substr(prefix.size());
    return rest.substr(0, rest.find('/'));
}

TEST(CheckBpjsFingerprintCommand, RepliesWithTheDecipheredStatusOfToday) {
    InsurerSim sim(fingerprint_fixtures(enciphered_verified()));
    KioskInvoke kiosk(sim);
    const std::time_t before = std::time(nullptr);
    const auto r = kiosk.run("check_bpjs_fingerprint", {{"noKartu", "0001234567890"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(
        answer(r),
        R"({"ok":{"metaData":{"code":"200","message":"OK"},"response":{"kode":"1","status":"Peserta sudah melakukan verifikasi sidik jari"}}})");
    const std::string path = sim.journal().back()["path"];
    const std::string today = local_date(before, "%Y-%m-%d");
    EXPECT_TRUE(path ==
                    "/vclaim-rest/SEP/FingerPrint/Peserta/0001234567890/TglPelayanan/" + today ||
                path == "/vclaim-rest/SEP/FingerPrint/Peserta/0001234567890/TglPelayanan/" +
                            local_date(std::time(nullptr), "%Y-%m-%d"))
        << path;
    EXPECT_TRUE(has_lines_in_order(
        r.err, {"[VESTRA-BACKEND] 🔍 Memeriksa fingerprint BPJS ke server VClaim untuk No. Kartu: "
                "'0001234567890'",
                "[VESTRA-BACKEND] ✅ Response Fingerprint BPJS: " +
                    answer(r).substr(6, answer(r).size() - 7)}));
}

TEST(CheckBpjsFingerprintCommand, AReplyEncipheredWithAnotherKeyIsJudgedByItsCode) {
    Json reply = enciphered_verified();
    reply["cipherSecret"] = "kunci-lain";
    reply["json"]["metaData"] = {{"code", "201"}, {"message", "Gagal dekripsi di sisi klien"}};
    InsurerSim sim(fingerprint_fixtures(reply));
    KioskInvoke kiosk(sim);
    // CBC without authentication: about one wrong key in 256 leaves valid padding by chance and
    // the garbage counts as deciphered. The key changes with the request's second, so such a
    // chance is asked again a second later.
    auto r = kiosk.run("check_bpjs_fingerprint", {{"noKartu", "0001234567890"}});
    for (int attempt = 0; attempt < 3 && answer(r).starts_with(R"({"ok")"); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        r = kiosk.run("check_bpjs_fingerprint", {{"noKartu", "0001234567890"}});
    }
    EXPECT_EQ(answer(r), R"({"error":"201: Gagal dekripsi di sisi klien"})");
    EXPECT_TRUE(has_lines_in_order(
        r.err, {"[BPJS-CRYPTO] ❌ Gagal dekripsi response: AES decrypt error: UnpadError",
                "[VESTRA-BACKEND] ❌ Error Fingerprint BPJS: 201: Gagal dekripsi di sisi klien"}));

    // With code 200 the reply is a success that still carries the enciphered text.
    reply["json"]["metaData"] = {{"code", "200"}, {"message", "OK"}};
    sim.set_fixtures(fingerprint_fixtures(reply));
    r = kiosk.run("check_bpjs_fingerprint", {{"noKartu", "0001234567890"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    auto judged = common::parse_json(answer(r));
    ASSERT_TRUE(judged);
    EXPECT_TRUE((*judged)["ok"]["response"].is_string()) << answer(r);
    EXPECT_TRUE(has_lines_in_order(
        r.err, {"[BPJS-CRYPTO] ❌ Gagal dekripsi response: AES decrypt error: UnpadError"}));
}

TEST(CheckBpjsFingerprintCommand, IdentifiersAreResolvedToCardNumbers) {
    TestDatabase db(Sample::Load);
    const std::string today_visit =
        db.scalar("SELECT DATE_FORMAT(CURDATE(), '%Y/%m/%d')").value() + "/000014";
    InsurerSim sim(fingerprint_fixtures(enciphered_verified()));
    KioskInvoke kiosk(sim);
    use_database(kiosk, db);
    const struct {
        std::string given;
        std::string card;
        std::string log;  // the resolution line, or empty for none
    } cases[] = {
        // 13 digits once cleaned: sent as they are.
        {" 0001 2345-678.90 ", "0001234567890", ""},
        // Record number, left-padded to six characters.
        {"1", "0001234567890",
         "[VESTRA-BACKEND] ℹ️ Resolusi identifier '1' -> No. Kartu BPJS: '0001234567890'"},
        // National identity number.
        {"3374-0101-0180-0001", "0001234567890",
         "[VESTRA-BACKEND] ℹ️ Resolusi identifier '3374010101800001' -> No. Kartu BPJS: "
         "'0001234567890'"},
        // A visit number is found as typed, slashes kept.
        {" " + today_visit + " ", "0003333333333",
         "[VESTRA-BACKEND] ℹ️ Resolusi No. Rawat '" + today_visit +
             "' -> No. Kartu BPJS: '0003333333333'"},
        // A patient whose card is no card number: the cleaned identifier goes.
        {"000002", "000002", ""},
        // Nothing anywhere.
        {"ABC123", "ABC123", ""},
        {"000123456789A", "000123456789A", ""},
    };
    for (const auto& c : cases) {
        const auto r = kiosk.run("check_bpjs_fingerprint", {{"noKartu", c.given}});
        EXPECT_EQ(r.exit_code, 0) << c.given << "\n" << r.err;
        EXPECT_EQ(asked_card(sim), c.card) << c.given;
        if (c.log.empty()) {
            EXPECT_EQ(r.err.find("Resolusi"), std::string::npos) << c.given << "\n" << r.err;
        } else {
            EXPECT_TRUE(has_lines_in_order(r.err, {c.log})) << c.given;
        }
    }
}

TEST(CheckBpjsFingerprintCommand, AnUnreachableDatabaseSendsTheCleanedIdentifier) {
    InsurerSim sim(fingerprint_fixtures(
        Json{{"json", {{"metaData", {{"code", "201"}, {"message", "Peserta tidak ditemukan"}}}}}}));
    KioskInvoke kiosk(sim);  // its database is a closed port
    const auto r = kiosk.run("check_bpjs_fingerprint", {{"noKartu", "12/34"}});
    EXPECT_EQ(answer(r), R"({"error":"201: Peserta tidak ditemukan"})");
    EXPECT_EQ(asked_card(sim), "1234");
    EXPECT_EQ(r.err.find("Gagal terhubung"), std::string::npos) << r.err;
}

TEST(SearchSuratKontrolCommand, FindsTheLetterWithItsSep) {
    TestDatabase db(Sample::Load);
    // The clinical columns this search does not read take their implicit defaults.
    db.exec(
        "SET SESSION sql_mode = ''; INSERT INTO bridging_surat_kontrol_bpjs (no_sep, tgl_surat, "
        "no_surat, tgl_rencana, kd_dokter_bpjs, nm_dokter_bpjs, kd_poli_bpjs, nm_poli_bpjs) "
        "VALUES (NULL, '2026-11-02', '0301R0011225K000999', NULL, '777', "
        "'DR LAIN', 'ANA', 'ANAK')");
    const std::string long_ago = db.scalar("SELECT CURDATE() - INTERVAL 40 DAY").value();
    const std::string today = db.scalar("SELECT CURDATE()").value();
    InsurerSim sim(Json{{"routes", Json::array()}});
    KioskInvoke kiosk(sim);
    use_database(kiosk, db);

    auto r = kiosk.run("search_surat_kontrol", {{"noSurat", "0301R0011225K000777"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(
        answer(r),
        R"({"ok":{"kd_dokter_bpjs":"12345","kd_poli_bpjs":"INT","kls_rawat":"3","nm_dokter_bpjs":"ANDI BPJS","nm_pasien":"SITI AMINAH","nm_poli_bpjs":"PENYAKIT DALAM","no_kartu":"0001234567890","no_rkm_medis":"000001","no_sep":"0301R0010000V000003","no_surat":"0301R0011225K000777","tgl_rencana":")" +
            today + R"(","tgl_surat":")" + long_ago + R"("}})");
    EXPECT_TRUE(has_lines_in_order(
        r.err, {"[VESTRA-BACKEND] Mencari Surat Kontrol No: 0301R0011225K000777",
                "[VESTRA-BACKEND] ✅ Surat kontrol ditemukan di database lokal SIMRS"}));

    // A letter with no SEP on record and no planned date.
    r = kiosk.run("search_surat_kontrol", {{"noSurat", "0301R0011225K000999"}});
    EXPECT_EQ(
        answer(r),
        R"({"ok":{"kd_dokter_bpjs":"777","kd_poli_bpjs":"ANA","kls_rawat":"","nm_dokter_bpjs":"DR LAIN","nm_pasien":"","nm_poli_bpjs":"ANAK","no_kartu":"","no_rkm_medis":"","no_sep":"","no_surat":"0301R0011225K000999","tgl_rencana":"","tgl_surat":"2026-11-02"}})");
    EXPECT_TRUE(sim.journal().empty()) << "the insurer is not asked";
}

TEST(SearchSuratKontrolCommand, NotFoundUnreadableAndNoDatabase) {
    TestDatabase db(Sample::Load);
    InsurerSim sim(Json{{"routes", Json::array()}});
    KioskInvoke kiosk(sim);

    // No database: the pool's own text.
    auto r = kiosk.run("search_surat_kontrol", {{"noSurat", "0301R0011225K000777"}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(answer(r).rfind(R"({"error":"Gagal terhubung ke database MySQL: )", 0), 0u)
        << answer(r);

    use_database(kiosk, db);
    const std::string not_found = R"({"error":"Surat Kontrol tidak ditemukan di database SIMRS"})";
    // The number is used exactly as sent.
    r = kiosk.run("search_surat_kontrol", {{"noSurat", " 0301R0011225K000777"}});
    EXPECT_EQ(answer(r), not_found);
    EXPECT_TRUE(has_lines_in_order(
        r.err, {"[VESTRA-BACKEND] ❌ Surat Kontrol  0301R0011225K000777 tidak ditemukan"}));
    r = kiosk.run("search_surat_kontrol", {{"noSurat", "0301R0011225K000000"}});
    EXPECT_EQ(answer(r), not_found);

    // A statement that fails reads as a letter not found; the database's text is not shown.
    db.exec("DROP TABLE bridging_surat_kontrol_bpjs");
    r = kiosk.run("search_surat_kontrol", {{"noSurat", "0301R0011225K000777"}});
    EXPECT_EQ(answer(r), not_found);

    r = kiosk.run("search_surat_kontrol", {{"noSurat", 777}});
    EXPECT_EQ(answer(r).rfind(
                  R"({"error":"invalid args `noSurat` for command `search_surat_kontrol`: )", 0),
              0u)
        << answer(r);
}

}  // namespace
}  // namespace kps::bpjs
