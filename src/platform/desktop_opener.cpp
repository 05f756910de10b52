#include "platform/desktop_opener.h"

#include <array>

#include "platform/process.h"

namespace kps::platform {

bool is_external_link(std::string_view address) {
    static constexpr std::array<std::string_view, 4> prefixes{"http://", "https://",
                                                              "mailto:", "tel:"};
    for (const std::string_view prefix : prefixes) {
        if (address.size() > prefix.size() && address.starts_with(prefix)) return true;
    }
    return false;
}

std::expected<void, std::string> open_with_desktop(const std::string& address) {
    auto started = start_process("xdg-open", {address});
    if (!started) return std::unexpected(started.error());
    return {};
}

}  // namespace kps::platform
