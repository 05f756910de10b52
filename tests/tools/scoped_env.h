// Process-wide state a test changes for its own length only: environment variables and the
// working folder are put back as they were when the test's scope ends, so tests that run one
// after another in one program see what the process started with.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kps::testing {

class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->value) {
                setenv(it->name.c_str(), it->value->c_str(), 1);
            } else {
                unsetenv(it->name.c_str());
            }
            if (it->name == "TZ") tzset();
        }
    }

    void set(const std::string& name, const std::string& value) {
        remember(name);
        setenv(name.c_str(), value.c_str(), 1);
        if (name == "TZ") tzset();
    }
    void unset(const std::string& name) {
        remember(name);
        unsetenv(name.c_str());
        if (name == "TZ") tzset();
    }

  private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    void remember(const std::string& name) {
        const char* value = getenv(name.c_str());
        saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    std::vector<Saved> saved_;
};

class WorkingDir {
  public:
    explicit WorkingDir(const std::filesystem::path& path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;
    ~WorkingDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }

  private:
    std::filesystem::path previous_;
};

}  // namespace kps::testing
