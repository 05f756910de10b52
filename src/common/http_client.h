// The one HTTP client of the kiosk (update server, insurer, queue server), over libcurl.
// Every request: only http and https (also on redirects), at most 10 redirects, server
// certificates verified against the system's trusted store, no headers of our own. Failures
// are described in one short English phrase, followed by " for url (<address>)" when they
// belong to a request to an address, e.g. "error sending request for url (http://…)".
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kps::common {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;  // sent in this order
    std::optional<std::string> body;
    std::chrono::milliseconds timeout{0};          // whole request, body included; 0: none
    std::chrono::milliseconds connect_timeout{0};  // 0: libcurl's default
};

struct HttpResponse {
    long status = 0;
    HttpHeaders headers;  // of the final response, names as received
    std::string body;

    // First header of that name, compared without regard to ASCII case.
    std::optional<std::string> header(std::string_view name) const;
    // The announced Content-Length, when there is a valid one.
    std::optional<std::uint64_t> content_length() const;
    // The body as UTF-8 text, decoded by the charset that Content-Type names (UTF-8 when it
    // names none or one not known here); malformed sequences become U+FFFD.
    std::string text() const;
};

struct HttpError {
    enum class Kind {
        Builder,  // the request could not be built (bad address, scheme, header)
        Request,  // not sent or no response head (connection, TLS, redirects, time-out)
        Body,     // the response head arrived but its body could not be read whole
        Aborted,  // the caller's chunk handler stopped the transfer
    };
    Kind kind;
    std::string text;
    // The request (or part of it) went out before the failure: the server may have acted on
    // it although no reply could be read.
    bool request_sent = false;
    // The request's time-out ended it (the text stays the phrase of its kind).
    bool timed_out = false;
};

// Sends the request and reads the whole body. Any status is a response, not an error.
std::expected<HttpResponse, HttpError> http_send(const HttpRequest& request);

// Streams the body: `on_head` sees the final response (without body) once; returning false
// stops there and the head is returned. `on_chunk` sees each chunk as it arrives; returning
// false stops the transfer with Kind::Aborted. The returned response has an empty body.
std::expected<HttpResponse, HttpError> http_stream(
    const HttpRequest& request, const std::function<bool(const HttpResponse&)>& on_head,
    const std::function<bool(std::string_view)>& on_chunk);

// The standard reason phrase of a status ("Not Found" for 404), empty when it has none.
std::string_view http_reason_phrase(long status);

}  // namespace kps::common
