// The insurer commands as the page calls them: through the dispatcher, with the saved
// configuration, against the simulator; the texts checked are those the page receives.
#include <gtest/gtest.h>

#include "bpjs/sorted_json.h"
#include "insurer_sim.h"
#include "kiosk_invoke.h"

namespace kps::bpjs {
namespace {

using sim::InsurerSim;
using testing::answer;
using testing::has_lines_in_order;
using testing::KioskInvoke;

Json envelope(std::string code, std::string message, Json response = nullptr) {
    return Json{{"metaData", {{"code", std::move(code)}, {"message", std::move(message)}}},
                {"response", std::move(response)}};
}

Json route(std::string method, std::string path, Json reply) {
    return Json{
        {"method", std::move(method)}, {"path", std::move(path)}, {"reply", std::move(reply)}};
}

Json fixtures(Json routes) {
    return Json{{"credentials", testing::sim_credentials()}, {"routes", std::move(routes)}};
}

const Json kRujukan = {
    {"rujukan",
     {{"noKunjungan", "0301R0011117V000008"},
      {"tglKunjungan", "2026-12-01"},
      {"provPerujuk", {{"kode", "0301R001"}, {"nama", "PUSKESMAS SUKAMAJU"}}},
      {"diagnosa", {{"kode", "J06.9"}, {"nama", "Acute upper respiratory infection"}}}}}};

TEST(SearchRujukanCommand, RepliesWithTheDecipheredReferral) {
    InsurerSim sim(fixtures(Json::array({
        route("GET", "/vclaim-rest/Rujukan/RS/0301R0011117V000008",
              {{"json", envelope("200", "OK", kRujukan)}, {"encipher", "uri"}}),
    })));
    KioskInvoke kiosk(sim);
    const auto r = kiosk.run("search_rujukan_bpjs",
                             {{"identifier", "0301R0011117V000008"}, {"jenisFaskes", "2"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(
        answer(r),
        R"({"ok":{"metaData":{"code":"200","message":"OK"},"response":{"rujukan":{"diagnosa":{"kode":"J06.9","nama":"Acute upper respiratory infection"},"noKunjungan":"0301R0011117V000008","provPerujuk":{"kode":"0301R001","nama":"PUSKESMAS SUKAMAJU"},"tglKunjungan":"2026-12-01"}}}})");
    EXPECT_TRUE(has_lines_in_order(
        r.err, {"[VESTRA-BACKEND] Mencari Rujukan BPJS (Faskes: 2) untuk: 0301R0011117V000008",
                "[BPJS-CRYPTO] ✅ Berhasil dekripsi response: " + kRujukan.dump()}));
    ASSERT_EQ(sim.journal().size(), 1u);
    EXPECT_TRUE(sim.journal()[0]["signature"]["valid"].get<bool>());
}

TEST(SearchRujukanCommand, FailuresReachThePageAsTheirTexts) {
    InsurerSim sim(fixtures(Json::array({
        route("GET", "/vclaim-rest/Rujukan/Peserta/0001234567890",
              {{"status", 500}, {"json", envelope("201", "Data Tidak ditemukan.")}}),
        route("GET", "/vclaim-rest/Rujukan/0301R0011117V000009",
              {{"status", 502}, {"body", "<html>502 Bad Gateway</html>"}}),
    })));
    KioskInvoke kiosk(sim);
    const struct {
        Json args;
        std::string answer;
    } cases[] = {
        {{{"identifier", "0001234567890"}, {"jenisFaskes", "1"}},
         R"({"error":"201: Data Tidak ditemukan."})"},
        {{{"identifier", "0301R0011117V000009"}, {"jenisFaskes", "FKRTL"}},
         R"({"error":"BPJS HTTP 502 Bad Gateway: <html>502 Bad Gateway</html>"})"},
        {{{"identifier", "0301R0011117V000009"}},
         R"({"error":"invalid args `jenisFaskes` for command `search_rujukan_bpjs`: command search_rujukan_bpjs missing required key jenisFaskes"})"},
    };
    for (const auto& c : cases) {
        const auto r = kiosk.run("search_rujukan_bpjs", c.args);
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_EQ(answer(r), c.answer);
    }
    EXPECT_EQ(sim.journal().size(), 2u);
}

TEST(FingerprintDispensationCommands, RemarksAndTexts) {
    InsurerSim sim(fixtures(Json::array({
        route("POST", "/vclaim-rest/Sep/pengajuanSEP",
              {{"json", envelope("200", "Ok", Json{{"noKartu", "0001234567890"}})}}),
        route("POST", "/vclaim-rest/Sep/aprovalSEP",
              {{"json", envelope("201", "Pengajuan belum ada")}}),
    })));
    KioskInvoke kiosk(sim);
    const Json args = {{"noKartu", "0001234567890"}, {"tglSep", "2026-12-14"}, {"noRm", "004567"}};

    auto r = kiosk.run("pengajuan_fingerprint_cmd", args);
    EXPECT_EQ(
        answer(r),
        R"({"ok":{"metaData":{"code":"200","message":"Ok"},"response":{"noKartu":"0001234567890"}}})");
    Json with_null = args;
    with_null["keterangan"] = nullptr;
    r = kiosk.run("approval_fingerprint_cmd", with_null);
    EXPECT_EQ(answer(r), R"({"error":"201: Pengajuan belum ada"})");
    r = kiosk.run("pengajuan_approval_fingerprint_cmd", args);
    EXPECT_EQ(
        answer(r),
        R"({"error":"Pengajuan berhasil terkirim, namun Approval otomatis gagal: 201: Pengajuan belum ada"})");
    EXPECT_TRUE(has_lines_in_order(
        r.err, {"[VESTRA-BACKEND] 🚀 Memproses Pengajuan & Approval Fingerprint BPJS untuk No. "
                "Kartu: 0001234567890, No. RM: 004567",
                "[BPJS-BIO] 🚀 Memulai 2-Step Dispensasi: 1. Pengajuan Fingerprint -> 2. "
                "Auto-Approval",
                "[BPJS-BIO] ✅ Step 1 Pengajuan Fingerprint Sukses (200). Melanjutkan ke Step 2 "
                "Approval...",
                "[BPJS-BIO] ❌ Step 2 Approval gagal: 201: Pengajuan belum ada"}));
    Json with_empty = args;
    with_empty["keterangan"] = "";
    kiosk.run("pengajuan_fingerprint_cmd", with_empty);
    Json with_number = args;
    with_number["keterangan"] = 5;
    r = kiosk.run("pengajuan_fingerprint_cmd", with_number);
    EXPECT_EQ(
        answer(r).rfind(
            R"({"error":"invalid args `keterangan` for command `pengajuan_fingerprint_cmd`: )", 0),
        0u)
        << answer(r);

    const std::string pengajuan_default =
        "Pengajuan SEP Finger oleh Kerovana Sulvaki (Gagal Verifikasi FRISTA & Fingerprint)";
    const std::string two_step_default =
        "Pengajuan & Approval SEP Finger oleh Kerovana Sulvaki (Gagal Verifikasi FRISTA & "
        "Fingerprint)";
    const std::vector<std::string> remarks = {
        pengajuan_default, "Aproval FingerPrint karena Gagal FP melalui Kerovana Pasien Sulvaki",
        two_step_default,  two_step_default,
        pengajuan_default,  // an empty remark is replaced by the request's own default
    };
    const auto journal = sim.journal();
    ASSERT_EQ(journal.size(), remarks.size());
    for (std::size_t i = 0; i < remarks.size(); ++i) {
        auto body = parse_sorted_json(journal[i]["body"].get<std::string>());
        ASSERT_TRUE(body);
        EXPECT_EQ((*body)["request"]["t_sep"]["keterangan"], remarks[i]) << i;
        EXPECT_EQ((*body)["request"]["t_sep"]["user"], "NoRM:004567");
    }
}

}  // namespace
}  // namespace kps::bpjs
