#include "common/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <thread>

#include "server_thread.h"

namespace kps::common {
namespace {

using namespace std::chrono_literals;

// A loopback server that the client under test talks to.
class LoopbackServer {
  public:
    LoopbackServer() {
        server_.Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hello " + req.get_header_value("X-Test"), "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/json");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server_.Get("/hop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/ok");
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server_.Get("/slow-head", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(1500ms);
            res.set_content("late", "text/plain");
        });
        server_.Get("/slow-body", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 if (offset == 0) {
                                                     sink.write("first", 5);
                                                     return true;
                                                 }
                                                 std::this_thread::sleep_for(1500ms);
                                                 sink.done();
                                                 return true;
                                             });
        });
        server_.Get("/chunks", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= 30000) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const std::string block(10000, 'x');
                                                 sink.write(block.data(), block.size());
                                                 return true;
                                             });
        });
        listening_.emplace(server_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(listening_->port()) + path;
    }

  private:
    httplib::Server server_;
    std::optional<tools::ServerThread> listening_;
};

LoopbackServer& server() {
    static LoopbackServer s;
    return s;
}

TEST(HttpClient, SendsHeadersAndBodyAndReadsAnyStatus) {
    auto ok = http_send({.url = server().url("/ok"), .headers = {{"X-Test", "kiosk"}}});
    ASSERT_TRUE(ok) << ok.error().text;
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "hello kiosk");
    EXPECT_EQ(ok->header("content-type"), "text/plain");

    auto echo = http_send({.method = "POST", .url = server().url("/echo"), .body = "{\"a\":1}"});
    ASSERT_TRUE(echo) << echo.error().text;
    EXPECT_EQ(echo->body, "{\"a\":1}");

    auto missing = http_send({.url = server().url("/missing")});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(http_reason_phrase(missing->status), "Not Found");
    EXPECT_EQ(http_reason_phrase(299), "");
}

TEST(HttpClient, FollowsRedirectsOnlyToHttpAndAtMostTen) {
    auto hop = http_send({.url = server().url("/hop")});
    ASSERT_TRUE(hop);
    EXPECT_EQ(hop->body, "hello ");

    auto loop = http_send({.url = server().url("/loop")});
    ASSERT_FALSE(loop);
    EXPECT_EQ(loop.error().kind, HttpError::Kind::Request);
    EXPECT_EQ(loop.error().text,
              "error following redirect for url (" + server().url("/loop") + ")");

    auto to_file = http_send({.url = server().url("/to-file")});
    ASSERT_FALSE(to_file);
    EXPECT_EQ(to_file.error().kind, HttpError::Kind::Request);
}

TEST(HttpClient, FailureTexts) {
    struct Case {
        HttpRequest request;
        HttpError::Kind kind;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{.url = ""}, HttpError::Kind::Builder, "builder error"},
        {{.url = "not a url"}, HttpError::Kind::Builder, "builder error"},
        {{.url = "ftp://127.0.0.1/x"},
         HttpError::Kind::Builder,
         "builder error for url (ftp://127.0.0.1/x)"},
        {{.url = server().url("/ok"), .headers = {{"X-Test", "a\r\nX-Injected: 1"}}},
         HttpError::Kind::Builder,
         "builder error for url (" + server().url("/ok") + ")"},
        {{.url = "http://127.0.0.1:1/closed"},
         HttpError::Kind::Request,
         "error sending request for url (http://127.0.0.1:1/closed)"},
        {{.url = server().url("/slow-head"), .timeout = 300ms},
         HttpError::Kind::Request,
         "error sending request for url (" + server().url("/slow-head") + ")"},
        {{.url = server().url("/slow-body"), .timeout = 300ms},
         HttpError::Kind::Body,
         "error decoding response body"},
    };
    for (const auto& c : cases) {
        auto r = http_send(c.request);
        ASSERT_FALSE(r) << c.request.url;
        EXPECT_EQ(r.error().kind, c.kind) << c.request.url;
        EXPECT_EQ(r.error().text, c.text) << c.request.url;
    }
}

TEST(HttpClient, StreamsChunksWithoutKeepingTheBody) {
    std::optional<long> head_status;
    size_t received = 0;
    int chunks = 0;
    auto r = http_stream(
        {.url = server().url("/chunks")},
        [&](const HttpResponse& head) {
            head_status = head.status;
            return true;
        },
        [&](std::string_view chunk) {
            received += chunk.size();
            ++chunks;
            return true;
        });
    ASSERT_TRUE(r) << r.error().text;
    EXPECT_EQ(head_status, 200);
    EXPECT_EQ(received, 30000u);
    EXPECT_GE(chunks, 1);
    EXPECT_TRUE(r->body.empty());

    auto stopped = http_stream(
        {.url = server().url("/missing")},
        [](const HttpResponse& head) { return head.status < 300; },
        [](std::string_view) {
            ADD_FAILURE() << "no body expected after the head handler stopped";
            return true;
        });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->status, 404);

    auto aborted = http_stream(
        {.url = server().url("/chunks")}, [](const HttpResponse&) { return true; },
        [](std::string_view) { return false; });
    ASSERT_FALSE(aborted);
    EXPECT_EQ(aborted.error().kind, HttpError::Kind::Aborted);
}

}  // namespace
}  // namespace kps::common
