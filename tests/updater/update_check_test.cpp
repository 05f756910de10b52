#include "config/update_check.h"

#include <gtest/gtest.h>

#include "updater_fixture.h"

namespace kps::config {
namespace {

using namespace kps::testing;

UpdateServer& server() {
    static UpdateServer s;
    return s;
}

TEST(UpdateCheck, OffersANewerReleaseAndKeepsTheBodyAsItCame) {
    const std::string body =
        R"({"version":"1.3.0","notes":"Rilis baru","pub_date":"2026-12-01T00:00:00Z",)"
        R"("platforms":{"linux-x86_64":{"url":"http://127.0.0.1/kps.run"}}} )";
    server().put("/ok/latest.json", {.body = body, .content_type = "application/json"});
    auto r = test_updater_endpoint(server().url("/ok/latest.json"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->success);
    EXPECT_TRUE(r->is_update_available);
    EXPECT_EQ(r->version, "1.3.0");
    EXPECT_EQ(r->current_version, "1.2.17");
    EXPECT_EQ(r->download_url, "http://127.0.0.1/kps.run");
    EXPECT_EQ(r->raw_response, body);
}

TEST(UpdateCheck, DecodesTheBodyByItsCharset) {
    server().put("/latin1.json", {.body = "{\"notes\":\"caf\xe9\"}",
                                  .content_type = "application/json; charset=ISO-8859-1"});
    auto latin = test_updater_endpoint(server().url("/latin1.json"));
    ASSERT_TRUE(latin) << latin.error();
    EXPECT_EQ(latin->notes, "caf\xc3\xa9");

    server().put("/broken.json",
                 {.body = "{\"notes\":\"a\xff\"}", .content_type = "application/json"});
    auto broken = test_updater_endpoint(server().url("/broken.json"));
    ASSERT_TRUE(broken) << broken.error();
    EXPECT_EQ(broken->notes, "a\xef\xbf\xbd");
}

TEST(UpdateCheck, FollowsRedirectsAndJudgesTheFinalStatus) {
    server().put("/final.json", {.body = R"({"version":"1.2.17"})"});
    server().put("/moved.json", {.status = 302, .location = "/final.json"});
    server().put("/moved-away.json", {.status = 301, .location = "/gone.json"});
    auto moved = test_updater_endpoint(server().url("/moved.json"));
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(moved->version, "1.2.17");
    EXPECT_FALSE(moved->is_update_available);
    auto gone = test_updater_endpoint(server().url("/moved-away.json"));
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "Server mengembalikan status HTTP 404: Not Found");
}

TEST(UpdateCheck, FailureTexts) {
    server().put("/html", {.body = "<html>Maintenance</html>", .content_type = "text/html"});
    server().put("/empty", {.body = ""});
    server().put("/teapot", {.status = 418, .body = "x"});
    server().put("/odd-status", {.status = 299, .body = "{}"});
    server().put("/bad-status", {.status = 599, .body = "x"});
    server().put("/trailing", {.body = R"({"version":"1.3.0"} x)"});
    server().put("/two", {.body = R"({"version":"1.3.0"}{"version":"9.0.0"})"});
    server().put("/bom", {.body = "\xEF\xBB\xBF{\"version\":\"1.3.0\"}"});
    server().put("/nul", {.body = std::string("{\"version\":\"1.3.0\"}\0", 20)});
    server().put("/deep",
                 {.body = "{\"notes\": " + std::string(200, '[') + std::string(200, ']') + "}"});
    struct Case {
        std::string url;
        std::string error;
    };
    const std::vector<Case> cases = {
        {server().url("/nothing-here"), "Server mengembalikan status HTTP 404: Not Found"},
        {server().url("/teapot"), "Server mengembalikan status HTTP 418: I'm a teapot"},
        {server().url("/bad-status"), "Server mengembalikan status HTTP 599: "},
        {server().url("/html"),
         "Format file latest.json tidak valid (bukan JSON): expected value at line 1 column 1"},
        {server().url("/empty"),
         "Format file latest.json tidak valid (bukan JSON): EOF while parsing a value at line 1 "
         "column 0"},
        // Read by the configuration's own reader: nothing may follow the manifest.
        {server().url("/trailing"),
         "Format file latest.json tidak valid (bukan JSON): trailing characters at line 1 column "
         "21"},
        {server().url("/two"),
         "Format file latest.json tidak valid (bukan JSON): trailing characters at line 1 column "
         "20"},
        {server().url("/bom"),
         "Format file latest.json tidak valid (bukan JSON): expected value at line 1 column 1"},
        {server().url("/nul"),
         "Format file latest.json tidak valid (bukan JSON): trailing characters at line 1 column "
         "20"},
        {server().url("/deep"),
         "Format file latest.json tidak valid (bukan JSON): recursion limit exceeded at line 1 "
         "column 137"},
        {"", "Tidak dapat menghubungi server update: builder error"},
        {"http://127.0.0.1:1/latest.json",
         "Tidak dapat menghubungi server update: error sending request for url "
         "(http://127.0.0.1:1/latest.json)"},
    };
    for (const auto& c : cases) {
        auto r = test_updater_endpoint(c.url);
        ASSERT_FALSE(r) << c.url;
        EXPECT_EQ(r.error(), c.error) << c.url;
    }
    EXPECT_TRUE(test_updater_endpoint(server().url("/odd-status")));
}

TEST(UpdateCheck, ABodyStillArrivingAfterTenSecondsFails) {
    server().put("/slow.json",
                 {.body = R"({"version":"9.9.9","notes":"lambat"})", .chunk = 4, .pause_ms = 1200});
    const auto start = std::chrono::steady_clock::now();
    auto r = test_updater_endpoint(server().url("/slow.json"));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Gagal membaca respons server: error decoding response body");
    EXPECT_GE(took, std::chrono::milliseconds(9500));
    EXPECT_LT(took, std::chrono::seconds(14));
}

TEST(UpdateCheck, ASelfSignedServerIsRefused) {
    const fs::path dir = scratch_dir("tls");
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                           key + " -out " + cert + " >/dev/null 2>&1")
                              .c_str()),
              0);
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    tls.Get("/latest.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"version":"9.0.0"})", "application/json");
    });
    std::optional<tools::ServerThread> listening;
    listening.emplace(tls);
    const std::string url =
        "https://127.0.0.1:" + std::to_string(listening->port()) + "/latest.json";
    auto r = test_updater_endpoint(url);
    listening.reset();
    fs::remove_all(dir);
    ASSERT_FALSE(r) << "a certificate nobody vouches for must not be trusted";
    EXPECT_EQ(r.error(),
              "Tidak dapat menghubungi server update: error sending request for url (" + url + ")");
}

}  // namespace
}  // namespace kps::config
