#include "driver_inputs.h"

#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace kps::biometric_driver {
namespace {

// Far more than four values need; a longer input is not the kiosk's.
constexpr size_t kInputLimit = 64 * 1024;

std::string* slot(DriverInputs& inputs, std::string_view name) {
    if (name == "user") return &inputs.officer_user;
    if (name == "password") return &inputs.officer_password;
    if (name == "card") return &inputs.card_number;
    if (name == "app") return &inputs.app_path;
    return nullptr;
}

}  // namespace

std::expected<DriverInputs, std::string> parse_driver_inputs(std::string_view input) {
    DriverInputs inputs;
    while (!input.empty()) {
        const size_t line_end = input.find('\n');
        const std::string_view header = input.substr(0, line_end);
        const size_t blank = header.find(' ');
        if (line_end == std::string_view::npos || blank == std::string_view::npos) {
            return std::unexpected(std::string("malformed input"));
        }
        std::string* value = slot(inputs, header.substr(0, blank));
        const std::string_view count_text = header.substr(blank + 1);
        size_t count = 0;
        const auto [end, error] =
            std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
        input.remove_prefix(line_end + 1);
        if (value == nullptr || error != std::errc() ||
            end != count_text.data() + count_text.size() || input.size() <= count ||
            input[count] != '\n') {
            return std::unexpected(std::string("malformed input"));
        }
        value->assign(input.substr(0, count));
        input.remove_prefix(count + 1);
    }
    return inputs;
}

std::expected<DriverInputs, std::string> read_driver_inputs() {
    char buffer[4096];
    // Room for the whole input at once: a growing string would leave copies of the password
    // behind in freed memory.
    std::string input;
    input.reserve(kInputLimit + sizeof buffer);
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        input.append(buffer, static_cast<size_t>(n));
        if (input.size() > kInputLimit) break;
    }
    explicit_bzero(buffer, sizeof buffer);
    auto inputs = input.size() > kInputLimit ? std::expected<DriverInputs, std::string>(
                                                   std::unexpected(std::string("input too long")))
                                             : parse_driver_inputs(input);
    explicit_bzero(input.data(), input.size());
    return inputs;
}

}  // namespace kps::biometric_driver
