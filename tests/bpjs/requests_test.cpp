#include "bpjs/requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bpjs/signing.h"
#include "bpjs/sorted_json.h"
#include "insurer_sim.h"

namespace kps::bpjs {
namespace {

using sim::InsurerSim;
using namespace std::chrono_literals;

const Json kCredentials = {{"consId", "1234"}, {"secretKey", "rahasia"}, {"userKey", "uk-123"}};

Json fixtures(Json routes) {
    return Json{{"credentials", kCredentials}, {"routes", std::move(routes)}};
}

Json route(std::string method, std::string path, Json reply) {
    return Json{
        {"method", std::move(method)}, {"path", std::move(path)}, {"reply", std::move(reply)}};
}

Json ok_reply(Json response = Json::object()) {
    return Json{
        {"json", {{"metaData", {{"code", "200"}, {"message", "OK"}}}, {"response", response}}}};
}

BpjsClient client_for(const InsurerSim& sim) {
    return BpjsClient{"1234", "rahasia", "uk-123", sim.url("/vclaim-rest"), sim.url("/antreanrs")};
}

std::string result_text(const BpjsResult& result) {
    return result ? dump_sorted(*result) : "error: " + result.error();
}

TEST(RequestsTest, ReferralPathsFollowTheIdentifierLength) {
    InsurerSim sim(fixtures(Json::array({Json{{"pathRegex", "."}, {"reply", ok_reply()}}})));
    const BpjsClient client = client_for(sim);
    struct Case {
        bool hospital;
        std::string identifier;
        std::string path;
    } cases[] = {
        {false, "0001234567890", "/vclaim-rest/Rujukan/Peserta/0001234567890"},
        {false, "0301R0011117V000008", "/vclaim-rest/Rujukan/0301R0011117V000008"},
        {false, "ABCDEFGHIJKLM", "/vclaim-rest/Rujukan/Peserta/ABCDEFGHIJKLM"},
        {false, "000123456789", "/vclaim-rest/Rujukan/000123456789"},
        {false, "00012345678901", "/vclaim-rest/Rujukan/00012345678901"},
        {true, "0001234567890", "/vclaim-rest/Rujukan/RS/Peserta/0001234567890"},
        {true, " 0301R001 ", "/vclaim-rest/Rujukan/RS/%200301R001%20"},
        // A value cannot leave its path segment.
        {true, "../../x?y#z", "/vclaim-rest/Rujukan/RS/..%2F..%2Fx%3Fy%23z"},
    };
    for (const auto& c : cases) {
        auto result = c.hospital ? get_rujukan_fkrtl(client, c.identifier)
                                 : get_rujukan_fktp(client, c.identifier);
        EXPECT_TRUE(result) << c.identifier << ": " << result.error();
        ASSERT_FALSE(sim.journal().empty());
        EXPECT_EQ(sim.journal().back()["path"], c.path) << c.identifier;
    }
}

TEST(RequestsTest, HeadersAreSignedAndSentInOrder) {
    InsurerSim sim(fixtures(Json::array({Json{{"pathRegex", "."}, {"reply", ok_reply()}}})));
    const BpjsClient client = client_for(sim);
    ASSERT_TRUE(get_fingerprint_status(client, "0001234567890", "2026-12-14"));
    ASSERT_TRUE(insert_sep(client, Json{{"request", {{"t_sep", Json::object()}}}}));
    const auto journal = sim.journal();
    ASSERT_EQ(journal.size(), 2u);
    const std::vector<std::string> content_types = {"application/json",
                                                    "Application/x-www-form-urlencoded"};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(journal[i]["signature"]["valid"].get<bool>()) << journal[i].dump();
        std::vector<std::string> names;
        std::string content_type;
        for (const auto& header : journal[i]["headers"]) {
            const std::string name = header[0];
            if (name == "content-type") content_type = header[1];
            if (name != "Host" && name != "Content-Length") names.push_back(name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"x-cons-id", "x-timestamp", "x-signature",
                                                   "user_key", "content-type"}));
        EXPECT_EQ(content_type, content_types[i]);
    }
    EXPECT_EQ(journal[0]["path"],
              "/vclaim-rest/SEP/FingerPrint/Peserta/0001234567890/TglPelayanan/2026-12-14");
    EXPECT_EQ(journal[0]["method"], "GET");
    EXPECT_EQ(journal[0]["body"], "");
}

TEST(RequestsTest, InvalidHeaderValueSendsNothing) {
    InsurerSim sim(fixtures(Json::array()));
    BpjsClient client = client_for(sim);
    client.user_key = "uk\n123";
    EXPECT_EQ(result_text(get_peserta(client, "0001234567890", "2026-12-14")),
              "error: failed to parse header value");
    client = client_for(sim);
    client.cons_id = "12\r34";
    EXPECT_EQ(result_text(add_antrean(client, Json::object())),
              "error: failed to parse header value");
    EXPECT_TRUE(sim.journal().empty());
}

TEST(RequestsTest, BodiesAreCompactWithKeysInByteOrder) {
    InsurerSim sim(fixtures(Json::array({Json{{"pathRegex", "."}, {"reply", ok_reply()}}})));
    const BpjsClient client = client_for(sim);
    Json payload = Json::object();
    payload["x"] = 1;
    payload["request"] = Json{{"t_sep", {{"noKartu", "0001"}, {"klsRawat", {{"b", 1}, {"A", 2}}}}}};
    ASSERT_TRUE(insert_sep(client, payload));
    ASSERT_TRUE(insert_sep(client, Json{{"t_sep", Json::object()}}));
    Json antrean = Json::object();
    antrean["nomorkartu"] = "0001234567890";
    antrean["kodebooking"] = "BK-ü";
    ASSERT_TRUE(add_antrean(client, antrean));
    ASSERT_TRUE(pengajuan_fingerprint(client, "0001234567890", "2026-12-14", "004567", ""));
    ASSERT_TRUE(approval_fingerprint(client, "0001234567890", "2026-12-14", "004567", "   "));
    ASSERT_TRUE(approval_fingerprint(client, "0001234567890", "2026-12-14", "004567", " x "));
    // No-break and ideographic spaces are white space too.
    ASSERT_TRUE(
        pengajuan_fingerprint(client, "0001234567890", "2026-12-14", "004567", "\u00A0\u3000\t"));
    const auto journal = sim.journal();
    ASSERT_EQ(journal.size(), 7u);
    const std::pair<std::string, std::string> expected[] = {
        {"/vclaim-rest/SEP/2.0/insert",
         R"({"request":{"t_sep":{"klsRawat":{"A":2,"b":1},"noKartu":"0001"}}})"},
        {"/vclaim-rest/SEP/2.0/insert", R"({"t_sep":{}})"},
        {"/antreanrs/antrean/add", R"({"kodebooking":"BK-ü","nomorkartu":"0001234567890"})"},
        {"/vclaim-rest/Sep/pengajuanSEP",
         R"j({"request":{"t_sep":{"jnsPelayanan":"2","jnsPengajuan":"2","keterangan":"Pengajuan SEP Finger oleh Kerovana Sulvaki (Gagal Verifikasi FRISTA & Fingerprint)","noKartu":"0001234567890","tglSep":"2026-12-14","user":"NoRM:004567"}}})j"},
        {"/vclaim-rest/Sep/aprovalSEP",
         R"({"request":{"t_sep":{"jnsPelayanan":"2","jnsPengajuan":"2","keterangan":"Aproval FingerPrint karena Gagal FP melalui Kerovana Pasien Sulvaki","noKartu":"0001234567890","tglSep":"2026-12-14","user":"NoRM:004567"}}})"},
        {"/vclaim-rest/Sep/aprovalSEP",
         R"({"request":{"t_sep":{"jnsPelayanan":"2","jnsPengajuan":"2","keterangan":" x ","noKartu":"0001234567890","tglSep":"2026-12-14","user":"NoRM:004567"}}})"},
        {"/vclaim-rest/Sep/pengajuanSEP",
         R"j({"request":{"t_sep":{"jnsPelayanan":"2","jnsPengajuan":"2","keterangan":"Pengajuan SEP Finger oleh Kerovana Sulvaki (Gagal Verifikasi FRISTA & Fingerprint)","noKartu":"0001234567890","tglSep":"2026-12-14","user":"NoRM:004567"}}})j"},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(journal[i]["method"], "POST");
        EXPECT_EQ(journal[i]["path"], expected[i].first);
        EXPECT_EQ(journal[i]["body"], expected[i].second);
    }
}

TEST(RequestsTest, RepliesAreJudgedByTheirBodyNotTheStatus) {
    const std::string html = "<html><body>Bad Gateway</body></html>";
    InsurerSim sim(fixtures(Json::array({
        route("GET", "/vclaim-rest/RencanaKontrol/noSuratKontrol/502",
              {{"status", 502}, {"body", html}, {"headers", {{"Content-Type", "text/html"}}}}),
        route("GET", "/vclaim-rest/RencanaKontrol/noSuratKontrol/empty", {{"body", ""}}),
        route("GET", "/vclaim-rest/RencanaKontrol/noSuratKontrol/599",
              {{"status", 599}, {"body", "x"}}),
        route("GET", "/vclaim-rest/RencanaKontrol/noSuratKontrol/500",
              {{"status", 500}, {"json", {{"metaData", {{"code", "200"}, {"message", "OK"}}}}}}),
        route("GET", "/vclaim-rest/RencanaKontrol/noSuratKontrol/201",
              {{"json",
                {{"metaData", {{"code", "201"}, {"message", "Data tidak ditemukan"}}},
                 {"response", nullptr}}}}),
        route("GET", "/vclaim-rest/RencanaKontrol/noSuratKontrol/latin1",
              {{"status", 503},
               {"body", "Café"},
               {"bodyEncoding", "latin1"},
               {"headers", {{"Content-Type", "text/plain; charset=ISO-8859-1"}}}}),
        route("GET", "/vclaim-rest/RencanaKontrol/noSuratKontrol/cipher",
              {{"json",
                {{"metaData", {{"code", "200"}, {"message", "OK"}}},
                 {"response", {{"noSuratKontrol", "0301R0011225K000001"}}}}},
               {"encipher", "uri"}}),
        route("GET", "/vclaim-rest/RencanaKontrol/noSuratKontrol/wrongkey",
              {{"json",
                {{"metaData", {{"code", "201"}, {"message", "Gagal"}}}, {"response", {{"a", 1}}}}},
               {"encipher", "uri"},
               {"cipherSecret", "lain"}}),
    })));
    const BpjsClient client = client_for(sim);
    const std::pair<std::string, std::string> cases[] = {
        {"502", "error: BPJS HTTP 502 Bad Gateway: " + html},
        {"empty", "error: BPJS HTTP 200 OK: "},
        {"599", "error: BPJS HTTP 599 <unknown status code>: x"},
        {"500", R"({"metaData":{"code":"200","message":"OK"}})"},
        {"201", "error: 201: Data tidak ditemukan"},
        {"latin1", "error: BPJS HTTP 503 Service Unavailable: Café"},
        {"cipher",
         R"({"metaData":{"code":"200","message":"OK"},"response":{"noSuratKontrol":"0301R0011225K000001"}})"},
        {"wrongkey", "error: 201: Gagal"},
    };
    for (const auto& [letter, expected] : cases) {
        std::string got = result_text(get_rencana_kontrol(client, letter));
        // A wrong key leaves valid CBC padding by chance about once in 256, and the key
        // changes with the request's second: such a chance is asked again a second later.
        for (int attempt = 0; letter == "wrongkey" && attempt < 3 && !got.starts_with("error");
             ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            got = result_text(get_rencana_kontrol(client, letter));
        }
        EXPECT_EQ(got, expected) << letter;
    }
}

TEST(RequestsTest, LogLinesShowAddressBodyAndStatus) {
    InsurerSim sim(fixtures(Json::array({
        route("POST", "/antreanrs/antrean/add",
              {{"json", {{"metadata", {{"code", 200}, {"message", "Ok."}}}}}}),
        route("GET", "/vclaim-rest/RencanaKontrol/noSuratKontrol/{1}",
              {{"status", 404}, {"body", "none"}}),
    })));
    const BpjsClient client = client_for(sim);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(add_antrean(client, Json{{"kodebooking", "B1"}}));
    EXPECT_FALSE(get_rencana_kontrol(client, "{1}"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[BPJS-HTTP] POST Add Antrean to " + sim.url("/antreanrs/antrean/add") +
                  " with payload: {\"kodebooking\":\"B1\"}\n"
                  "[BPJS-HTTP] POST Add Antrean Response status: 200 OK, body: "
                  "{\"metadata\":{\"code\":200,\"message\":\"Ok.\"}}\n"
                  "[BPJS-HTTP] GET Detail Surat Kontrol ({1}) status: 404 Not Found, body: none\n");
}

TEST(RequestsTest, TransportFailuresAndTimeOuts) {
    InsurerSim sim(fixtures(Json::array({
        route("GET", "/vclaim-rest/Peserta/nokartu/0001234567890/tglSEP/2026-12-14",
              Json{{"delayMs", 3000}, {"json", ok_reply()["json"]}}),
    })));
    BpjsClient client = client_for(sim);
    client.total_timeout = 500ms;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(result_text(get_peserta(client, "0001234567890", "2026-12-14")),
              "error: error sending request for url (" +
                  sim.url("/vclaim-rest/Peserta/nokartu/0001234567890/tglSEP/2026-12-14") + ")");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);

    client.base_url_vclaim = "http://127.0.0.1:1/vclaim-rest";
    EXPECT_EQ(result_text(get_rencana_kontrol(client, "X")),
              "error: error sending request for url (http://127.0.0.1:1/vclaim-rest/"
              "RencanaKontrol/noSuratKontrol/X)");

    const BpjsClient defaults{"1234", "rahasia", "uk", "", ""};
    EXPECT_EQ(defaults.connect_timeout, 10s);
    EXPECT_EQ(defaults.total_timeout, 60s);
}

TEST(RequestsTest, TrailingSlashOfTheBaseIsKept) {
    InsurerSim sim(fixtures(Json::array({Json{{"pathRegex", "."}, {"reply", ok_reply()}}})));
    BpjsClient client = client_for(sim);
    client.base_url_vclaim += "/";
    ASSERT_TRUE(get_rujukan_fktp(client, "0301R0011117V000008"));
    EXPECT_EQ(sim.journal().back()["path"], "/vclaim-rest//Rujukan/0301R0011117V000008");
}

}  // namespace
}  // namespace kps::bpjs
