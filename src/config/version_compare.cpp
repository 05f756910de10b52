#include "config/version_compare.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace kps::config {
namespace {

std::vector<std::uint64_t> numbers_of(std::string_view text) {
    while (text.starts_with('v')) text.remove_prefix(1);
    std::vector<std::uint64_t> numbers;
    while (true) {
        const size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        if (part.starts_with('+')) part.remove_prefix(1);
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (!part.empty() && ec == std::errc() && end == part.data() + part.size()) {
            numbers.push_back(value);
        }
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return numbers;
}

}  // namespace

bool compare_versions(std::string_view server, std::string_view current) {
    const auto a = numbers_of(server);
    const auto b = numbers_of(current);
    if (a.empty() || b.empty()) return false;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) return a[i] > b[i];
    }
    return a.size() > b.size();
}

}  // namespace kps::config
