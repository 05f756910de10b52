#include "common/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>

namespace kps::common {
namespace {

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using UrlHandle = std::unique_ptr<CURLU, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, CurlDeleter>;

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool iequals(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool has_control_characters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// A field value may hold horizontal tabs between its visible characters (RFC 9110 5.5).
bool valid_header_value(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7f;
    });
}

std::string for_url(std::string_view phrase, std::string_view url) {
    return fmt::format("{} for url ({})", phrase, url);
}

// Checks the address before anything is sent: it must parse and use http or https.
std::expected<void, HttpError> check_address(const std::string& url) {
    UrlHandle parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::unexpected(HttpError{HttpError::Kind::Builder, "builder error"});
    }
    char* scheme = nullptr;
    curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
    const std::string scheme_text = scheme != nullptr ? scheme : "";
    curl_free(scheme);
    if (scheme_text != "http" && scheme_text != "https") {
        return std::unexpected(HttpError{HttpError::Kind::Builder, for_url("builder error", url)});
    }
    return {};
}

// State shared with libcurl's callbacks during one transfer.
struct Transfer {
    CURL* curl = nullptr;
    HttpResponse head;
    bool head_done = false;  // the final response's head has been read whole
    bool stopped_at_head = false;
    bool aborted = false;
    const std::function<bool(const HttpResponse&)>* on_head = nullptr;
    const std::function<bool(std::string_view)>* on_chunk = nullptr;
};

// The blank line after a head: final unless it is an interim (1xx) response or a redirect
// that libcurl will follow.
bool finish_head(Transfer& t) {
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status / 100 == 1) return true;
    if (status / 100 == 3 && t.head.header("Location")) return true;
    t.head.status = status;
    t.head_done = true;
    if (t.on_head != nullptr && !(*t.on_head)(t.head)) {
        t.stopped_at_head = true;
        return false;
    }
    return true;
}

size_t on_header_line(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty()) return finish_head(t) ? n : 0;
    if (line.starts_with("HTTP/")) {
        t.head.headers.clear();  // a new response (redirect or interim) starts over
        return n;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        t.head.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t.on_chunk == nullptr) {
        t.head.body.append(data, n);
    } else if (!(*t.on_chunk)(std::string_view(data, n))) {
        t.aborted = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

std::expected<HttpResponse, HttpError> perform(const HttpRequest& request, Transfer& t) {
    global_init();
    auto valid = check_address(request.url);
    if (!valid) return std::unexpected(valid.error());
    for (const auto& [name, value] : request.headers) {
        if (name.empty() || has_control_characters(name) || !valid_header_value(value)) {
            return std::unexpected(
                HttpError{HttpError::Kind::Builder, for_url("builder error", request.url)});
        }
    }
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        return std::unexpected(HttpError{HttpError::Kind::Builder, "builder error"});
    }
    CURL* h = curl.get();
    HeaderList headers;
    for (const auto& [name, value] : request.headers) {
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    }
    // libcurl adds "Accept: */*" on its own, and a form Content-Type to every body; the
    // client sends no headers of its own.
    headers.reset(curl_slist_append(headers.release(), "Accept:"));
    if (request.body) {
        headers.reset(curl_slist_append(headers.release(), "Expect:"));
        const bool typed =
            std::any_of(request.headers.begin(), request.headers.end(),
                        [](const auto& h) { return iequals(h.first, "Content-Type"); });
        if (!typed) headers.reset(curl_slist_append(headers.release(), "Content-Type:"));
    }

    t.curl = h;
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "HEAD") curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (request.body) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (request.timeout.count() > 0) {
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    }
    if (request.connect_timeout.count() > 0) {
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(request.connect_timeout.count()));
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header_line);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);

    const CURLcode rc = curl_easy_perform(h);
    if (t.stopped_at_head) return std::move(t.head);
    if (t.aborted) {
        return std::unexpected(
            HttpError{HttpError::Kind::Aborted, for_url("request aborted", request.url)});
    }
    if (rc == CURLE_TOO_MANY_REDIRECTS) {
        return std::unexpected(
            HttpError{HttpError::Kind::Request, for_url("error following redirect", request.url)});
    }
    if (rc != CURLE_OK) {
        long request_size = 0;
        curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &request_size);
        const bool timed_out = rc == CURLE_OPERATION_TIMEDOUT;
        // A failure after the final head (a stalled or cut body) is a body failure.
        if (t.head_done) {
            return std::unexpected(
                HttpError{HttpError::Kind::Body, "error decoding response body", true, timed_out});
        }
        return std::unexpected(HttpError{HttpError::Kind::Request,
                                         for_url("error sending request", request.url),
                                         request_size > 0, timed_out});
    }
    if (!t.head_done) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.head.status);
    return std::move(t.head);
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) return value;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> HttpResponse::content_length() const {
    const auto text = header("Content-Length");
    if (!text || text->empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-8 with each malformed sequence replaced by U+FFFD.
std::string sanitize_utf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        size_t len = b < 0x80           ? 1
                     : (b >> 5) == 0x6  ? 2
                     : (b >> 4) == 0xE  ? 3
                     : (b >> 3) == 0x1E ? 4
                                        : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + len <= in.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto cb = static_cast<unsigned char>(in[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && c >= kMin[len] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            append_utf8(out, 0xFFFD);
            ++i;
        }
    }
    return out;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string HttpResponse::text() const {
    const std::string type = lower_ascii(header("Content-Type").value_or(""));
    const auto at = type.find("charset=");
    std::string charset;
    if (at != std::string::npos) {
        charset = type.substr(at + 8);
        charset = charset.substr(0, charset.find_first_of("; "));
        if (charset.size() >= 2 && charset.front() == '"')
            charset = charset.substr(1, charset.size() - 2);
    }
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii") {
        std::string out;
        for (const char c : body) append_utf8(out, static_cast<unsigned char>(c));
        return out;
    }
    return sanitize_utf8(body);
}

std::expected<HttpResponse, HttpError> http_send(const HttpRequest& request) {
    Transfer t;
    return perform(request, t);
}

std::expected<HttpResponse, HttpError> http_stream(
    const HttpRequest& request, const std::function<bool(const HttpResponse&)>& on_head,
    const std::function<bool(std::string_view)>& on_chunk) {
    Transfer t;
    t.on_head = &on_head;
    t.on_chunk = &on_chunk;
    return perform(request, t);
}

std::string_view http_reason_phrase(long status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "Non Authoritative Information";
        case 204:
            return "No Content";
        case 205:
            return "Reset Content";
        case 206:
            return "Partial Content";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 417:
            return "Expectation Failed";
        case 418:
            return "I'm a teapot";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Entity";
        case 423:
            return "Locked";
        case 424:
            return "Failed Dependency";
        case 426:
            return "Upgrade Required";
        case 428:
            return "Precondition Required";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 451:
            return "Unavailable For Legal Reasons";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 505:
            return "HTTP Version Not Supported";
        case 506:
            return "Variant Also Negotiates";
        case 507:
            return "Insufficient Storage";
        case 508:
            return "Loop Detected";
        case 510:
            return "Not Extended";
        case 511:
            return "Network Authentication Required";
        default:
            return "";
    }
}

}  // namespace kps::common
