#include "driver_inputs.h"

#include <stdlib.h>
#include <string.h>

#include <string_view>
#include <vector>

extern char** environ;

namespace kps::biometric_driver {
namespace {

constexpr std::string_view kPrefix = "BIOMETRIC_";

std::string read(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Reads the variable and overwrites its value where it lies: unsetenv only takes the entry out
// of the list, and the bytes of the environment the process started with stay readable to
// anyone who may read /proc/<pid>/environ.
std::string read_and_wipe(const char* name) {
    char* value = std::getenv(name);
    if (value == nullptr) return "";
    std::string text = value;
    explicit_bzero(value, text.size());
    return text;
}

}  // namespace

DriverInputs take_driver_inputs() {
    DriverInputs inputs{
        .officer_user = read("BIOMETRIC_OFFICER_USER"),
        .officer_password = read_and_wipe("BIOMETRIC_OFFICER_PASSWORD"),
        .card_number = read("BIOMETRIC_CARD_NUMBER"),
        .app_path = read("BIOMETRIC_APP_PATH"),
    };
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with(kPrefix)) names.emplace_back(text.substr(0, text.find('=')));
    }
    for (const std::string& name : names) unsetenv(name.c_str());
    return inputs;
}

}  // namespace kps::biometric_driver
