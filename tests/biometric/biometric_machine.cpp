#include "biometric_machine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <fstream>

#include "biometric/app_paths.h"
#include "eventually.h"

namespace kps::biometric::testing {
namespace {

constexpr const char* kOwnedVariables[] = {
    "FAKE_DRIVER_EXIT",    "FAKE_DRIVER_EXIT_fingerprint",    "FAKE_DRIVER_EXIT_frista",
    "FAKE_DRIVER_SECONDS", "FAKE_DRIVER_SECONDS_fingerprint", "FAKE_DRIVER_SECONDS_frista",
    "FAKE_DRIVER_MODE",    "FAKE_DRIVER_MODE_fingerprint",    "FAKE_DRIVER_MODE_frista",
};

std::filesystem::path records_dir(const std::filesystem::path& root) {
    return root / "drives";
}

// The driver's standard input: "<name> <byte count>\n", the bytes and "\n" for each value.
std::map<std::string, std::string> read_input(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::map<std::string, std::string> values;
    std::string name;
    size_t count = 0;
    while (in >> name >> count && in.get() == '\n') {
        std::string value(count, '\0');
        in.read(value.data(), static_cast<std::streamsize>(count));
        in.get();
        values[name] = value;
    }
    return values;
}

Drive read_drive(const std::filesystem::path& file) {
    Drive drive;
    drive.input = read_input(std::filesystem::path(file).replace_extension(".input"));
    drive.pid = std::stoi(file.stem().string());
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "start") drive.start_ns = std::stoll(value);
        if (key == "end") drive.end_ns = std::stoll(value);
        if (key == "arg") drive.args.push_back(value);
        if (key == "child") drive.child = std::stoi(value);
        if (key == "env") {
            const size_t eq = value.find('=');
            drive.env[value.substr(0, eq)] = value.substr(eq + 1);
        }
    }
    return drive;
}

char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content;
    if (!std::getline(stat, content)) return 0;
    const size_t close = content.rfind(')');
    return close == std::string::npos || close + 2 >= content.size() ? 0 : content[close + 2];
}

}  // namespace

std::int64_t now_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool process_exists(pid_t pid) {
    return process_state(pid) != 0;
}

bool process_running(pid_t pid) {
    const char state = process_state(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

BiometricMachine::BiometricMachine() {
    char pattern[] = "/tmp/kps-biometric.XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(records_dir(root_));
    std::filesystem::create_directories(wine_prefix() / "dosdevices" / "c:");
    env_.set("WINEPREFIX", wine_prefix());
    env_.set("KPS_BIOMETRIC_DRIVER", KPS_FAKE_DRIVER_PATH);
    env_.set("FAKE_DRIVER_DIR", records_dir(root_));
    for (const char* name : kOwnedVariables) env_.unset(name);
}

BiometricMachine::~BiometricMachine() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path BiometricMachine::install(std::string_view windows_path) const {
    const std::filesystem::path path = host_path(windows_path);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "MZ";
    return path;
}

std::filesystem::path BiometricMachine::make_file(std::string_view path) const {
    const std::filesystem::path full = root_ / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full) << "MZ";
    return full;
}

config::BiometricConfig BiometricMachine::settings(config::BiometricMethods methods) {
    return config::BiometricConfig{
        .url_aplikasi_frista = "",
        .url_aplikasi_fingerprint = "",
        .url_finger = "",
        .user_finger = "petugas",
        .password_finger = "rahasia-pw",
        .methods = methods,
        .auto_warmup = true,
    };
}

std::vector<Drive> BiometricMachine::drives() const {
    std::vector<Drive> found;
    for (const auto& entry : std::filesystem::directory_iterator(records_dir(root_))) {
        if (entry.path().extension() == ".drive") found.push_back(read_drive(entry.path()));
    }
    std::ranges::sort(found, {}, &Drive::start_ns);
    return found;
}

std::vector<Drive> BiometricMachine::wait_for_ended(size_t count) const {
    std::vector<Drive> found;
    size_t ended = 0;
    const bool all = tools::eventually([&] {
        found = drives();
        ended = static_cast<size_t>(
            std::ranges::count_if(found, [](const Drive& d) { return d.end_ns.has_value(); }));
        return ended >= count;
    });
    if (!all) ADD_FAILURE() << "only " << ended << " of " << count << " drives ended";
    return found;
}

}  // namespace kps::biometric::testing
