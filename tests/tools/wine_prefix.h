// A Wine prefix of a test's own, made with wineboot on the current DISPLAY: a prefix's Wine
// session (its desktop and clipboard process) lives on the display it was started on, so the
// prefix is made once that display is up. Its session is ended and the prefix removed when
// destroyed.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kps::tools {

class WinePrefix {
  public:
    // Fails with a description when wineboot does not succeed.
    static std::unique_ptr<WinePrefix> make(std::string& error);
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;
    ~WinePrefix();

    // WINEPREFIX, with no debug output and no Mono or Gecko installer dialogs.
    const std::map<std::string, std::string>& env() const { return env_; }
    // A folder of the test's own beside the prefix.
    const std::filesystem::path& folder() const { return folder_; }

    // Ends the prefix's Wine session: its wineserver and every process still running in the
    // prefix (a Wine process caught starting up outlives `wineserver -k`, and would keep the
    // output pipes of whoever started it open); the next Wine program starts a fresh session.
    void end_session() const;

  private:
    WinePrefix() = default;
    std::filesystem::path folder_;
    std::map<std::string, std::string> env_;
};

// Why 32-bit Windows programs cannot run here (Wine's 32-bit loader missing, or a kernel that
// runs no 32-bit programs), or nullopt when they can.
std::optional<std::string> why_no_32_bit_windows();

}  // namespace kps::tools
