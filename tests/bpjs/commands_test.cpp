// The insurer commands' own rules (level choice, the two-step dispensation) with a client
// pointed at the simulator.
#include <gtest/gtest.h>

#include "bpjs/fingerprint_dispensation.h"
#include "bpjs/referral_search.h"
#include "bpjs/sorted_json.h"
#include "insurer_sim.h"

namespace kps::bpjs {
namespace {

using sim::InsurerSim;

const Json kCredentials = {{"consId", "1234"}, {"secretKey", "rahasia"}, {"userKey", "uk-123"}};

Json envelope(std::string code, std::string message, Json response = nullptr) {
    return Json{{"json",
                 {{"metaData", {{"code", std::move(code)}, {"message", std::move(message)}}},
                  {"response", std::move(response)}}}};
}

Json fixtures(Json routes) {
    return Json{{"credentials", kCredentials}, {"routes", std::move(routes)}};
}

Json route(std::string path, Json reply) {
    return Json{{"path", std::move(path)}, {"reply", std::move(reply)}};
}

BpjsClient client_for(const InsurerSim& sim) {
    return BpjsClient{"1234", "rahasia", "uk-123", sim.url("/vclaim-rest"), sim.url("/antreanrs")};
}

TEST(ReferralSearchTest, LevelIsHospitalOnlyForExactlyFkrtlOrTwo) {
    InsurerSim sim(fixtures(
        Json::array({Json{{"pathRegex", "."}, {"reply", envelope("200", "OK", Json::object())}}})));
    const std::pair<std::string, std::string> cases[] = {
        {"fkrtl", "/vclaim-rest/Rujukan/RS/0301R0011117V000008"},
        {"2", "/vclaim-rest/Rujukan/RS/0301R0011117V000008"},
        {"1", "/vclaim-rest/Rujukan/0301R0011117V000008"},
        {"", "/vclaim-rest/Rujukan/0301R0011117V000008"},
        {"fktp", "/vclaim-rest/Rujukan/0301R0011117V000008"},
        {"FKRTL", "/vclaim-rest/Rujukan/0301R0011117V000008"},
        {" 2", "/vclaim-rest/Rujukan/0301R0011117V000008"},
    };
    for (const auto& [level, path] : cases) {
        ASSERT_TRUE(search_rujukan(client_for(sim), "0301R0011117V000008", level)) << level;
        EXPECT_EQ(sim.journal().back()["path"], path) << "level '" << level << "'";
    }
}

TEST(ReferralSearchTest, FailureIsLoggedAndPassedOn) {
    InsurerSim sim(fixtures(Json::array({route(
        "/vclaim-rest/Rujukan/Peserta/0001234567890",
        Json{{"status", 500}, {"json", envelope("201", "Rujukan tidak ditemukan")["json"]}})})));
    ::testing::internal::CaptureStderr();
    auto result = search_rujukan(client_for(sim), "0001234567890", "1");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[VESTRA-BACKEND] ❌ Error penarikan rujukan BPJS: 201: Rujukan tidak ditemukan\n");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "201: Rujukan tidak ditemukan");
}

struct TwoStepCase {
    const char* name;
    Json pengajuan;
    Json approval;
    std::string expected;  // the reply as JSON, or "error: " and the rejection text
    std::vector<std::string> out_lines;
    std::string err;
};

TEST(FingerprintDispensationTest, TwoStepsWhateverTheFirstGives) {
    const std::string start =
        "[BPJS-BIO] 🚀 Memulai 2-Step Dispensasi: 1. Pengajuan Fingerprint -> 2. Auto-Approval";
    const std::string step1_ok =
        "[BPJS-BIO] ✅ Step 1 Pengajuan Fingerprint Sukses (200). Melanjutkan ke Step 2 "
        "Approval...";
    const std::string step1_info =
        "[BPJS-BIO] ⚠️ Info Pengajuan: 201: Peserta sudah diajukan. Tetap mencoba eksekusi "
        "Approval...";
    const std::string step2_ok =
        "[BPJS-BIO] 🎉 Step 2 Approval Fingerprint SUKSES! Biometrik BPJS siap digunakan.";
    const TwoStepCase cases[] = {
        {"both succeed",
         envelope("200", "OK", Json{{"noKartu", "0001234567890"}}),
         envelope("200", "Approved", Json{{"status", "ok"}}),
         R"({"metaData":{"code":"200","message":"Approved"},"response":{"status":"ok"}})",
         {start, step1_ok, step2_ok},
         ""},
        {"request fails, approval succeeds",
         envelope("201", "Peserta sudah diajukan"),
         envelope("200", "Approved", Json{{"status", "ok"}}),
         R"({"metaData":{"code":"200","message":"Approved"},"response":{"status":"ok"}})",
         {start, step1_info, step2_ok},
         ""},
        {"request succeeds, approval fails",
         envelope("200", "OK"),
         envelope("201", "Belum ada pengajuan"),
         "error: Pengajuan berhasil terkirim, namun Approval otomatis gagal: 201: Belum ada "
         "pengajuan",
         {start, step1_ok},
         "[BPJS-BIO] ❌ Step 2 Approval gagal: 201: Belum ada pengajuan\n"},
        {"both fail",
         envelope("201", "Peserta sudah diajukan"),
         Json{{"status", 502}, {"body", "down"}},
         "error: Gagal Pengajuan & Approval Fingerprint BPJS: BPJS HTTP 502 Bad Gateway: down",
         {start, step1_info},
         "[BPJS-BIO] ❌ Gagal Pengajuan & Approval: BPJS HTTP 502 Bad Gateway: down\n"},
    };
    for (const auto& c : cases) {
        InsurerSim sim(fixtures(Json::array({route("/vclaim-rest/Sep/pengajuanSEP", c.pengajuan),
                                             route("/vclaim-rest/Sep/aprovalSEP", c.approval)})));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        auto result = pengajuan_then_approval(client_for(sim), "0001234567890", "2026-12-14",
                                              "004567", "alasan petugas");
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result ? dump_sorted(*result) : "error: " + result.error(), c.expected) << c.name;
        std::vector<std::string> own_lines;
        std::size_t at = 0;
        while (at < out.size()) {
            const std::size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end - at);
            if (line.starts_with("[BPJS-BIO]")) own_lines.push_back(line);
            at = end + 1;
        }
        EXPECT_EQ(own_lines, c.out_lines) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        // Both steps ran, in order, with the same remark.
        const auto journal = sim.journal();
        ASSERT_EQ(journal.size(), 2u) << c.name;
        EXPECT_EQ(journal[0]["path"], "/vclaim-rest/Sep/pengajuanSEP");
        EXPECT_EQ(journal[1]["path"], "/vclaim-rest/Sep/aprovalSEP");
        for (const auto& entry : journal) {
            EXPECT_NE(entry["body"].get<std::string>().find(R"("keterangan":"alasan petugas")"),
                      std::string::npos);
        }
    }
}

}  // namespace
}  // namespace kps::bpjs
