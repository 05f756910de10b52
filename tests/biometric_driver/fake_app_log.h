// What a stand-in application recorded in its log (KPS_FAKE_BIO_LOG), one line per event.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kps::biometric_driver {

class FakeAppLog {
  public:
    explicit FakeAppLog(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }
    void clear() const { std::filesystem::remove(path_); }

    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The whole log, for a failure's message.
    std::string text() const {
        std::string text;
        for (const auto& line : lines()) text += line + "\n";
        return text;
    }
    long count(const std::string& line) const { return std::ranges::count(lines(), line); }

  private:
    std::filesystem::path path_;
};

}  // namespace kps::biometric_driver
