#include "app/satusehat.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "common/log.h"
#include "platform/program_run.h"

namespace kps::app {
namespace {

// xdg-open hands the address over and ends, except on a desktop without an opener of its own,
// where it runs the browser itself and ends only when the browser is closed. An opener still
// running after this long has started the browser: waiting on would hold the kiosk window for
// the whole browser session.
constexpr auto kHandOver = std::chrono::seconds(3);

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool is_hex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void append_escaped(std::string& out, unsigned char c) {
    out += fmt::format("%{:02X}", c);
}

// Every byte but the unreserved ones escaped: a query value that cannot end the value or the
// query ("&", "=", "#").
std::string escape_query_value(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (is_unreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            append_escaped(out, c);
        }
    }
    return out;
}

// A path that may hold several segments but can never start a query or fragment; escapes
// already present are kept.
std::string escape_path(std::string_view text) {
    constexpr std::string_view kPathMarks = "/!$&'()*+,;=:@";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool kept_escape = c == '%' && i + 2 < text.size() &&
                                 is_hex(static_cast<unsigned char>(text[i + 1])) &&
                                 is_hex(static_cast<unsigned char>(text[i + 2]));
        if (is_unreserved(c) || kPathMarks.find(static_cast<char>(c)) != std::string_view::npos ||
            kept_escape) {
            out.push_back(static_cast<char>(c));
        } else {
            append_escaped(out, c);
        }
    }
    return out;
}

// A host name, an IPv4 address or a bracketed IPv6 address, or empty. Nothing that could add
// a user, a port, a path, a query or a fragment, and no letters a browser would map to those.
bool is_plain_host(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return std::ranges::all_of(host.substr(1, host.size() - 2), [](unsigned char c) {
            return is_hex(c) || c == ':' || c == '.';
        });
    }
    return std::ranges::all_of(host, [](unsigned char c) { return is_unreserved(c); });
}

bool is_port(std::string_view port) {
    return std::ranges::all_of(port, [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::expected<std::string, std::string> satusehat_address(const config::SatuSehatConfig& settings) {
    if (!is_plain_host(settings.host_hybrid_web)) {
        return std::unexpected(
            "Gagal membuka browser: alamat server SatuSehat (host_hybrid_web) tidak valid");
    }
    if (!is_port(settings.port_web)) {
        return std::unexpected(
            "Gagal membuka browser: port server SatuSehat (port_web) tidak valid");
    }
    return fmt::format("http://{}:{}/{}/kyc/index.php?&nikagent={}", settings.host_hybrid_web,
                       settings.port_web, escape_path(settings.hybrid_web),
                       escape_query_value(settings.default_agent_nik));
}

std::expected<void, std::string> open_in_browser(const std::string& address) {
    const auto ran = platform::run_program({"xdg-open", address}, kHandOver);
    if (!ran) return std::unexpected(fmt::format("Gagal membuka browser: {}", ran.error()));
    if (!*ran) return {};
    const platform::ProgramExit& exit = **ran;
    if (exit.signal != 0) {
        return std::unexpected(
            fmt::format("Gagal membuka browser: xdg-open ended by signal {}", exit.signal));
    }
    if (exit.code != 0) {
        return std::unexpected(
            fmt::format("Gagal membuka browser: xdg-open exited with status {}", exit.code));
    }
    return {};
}

std::expected<void, std::string> launch_satusehat() {
    common::log_out("[VESTRA-BACKEND] Membuka portal SatuSehat di browser...");
    const config::AppConfig config = config::load_app_config();
    const auto address = satusehat_address(config.satusehat);
    if (!address) return std::unexpected(address.error());
    return open_in_browser(*address);
}

}  // namespace kps::app
