// Handing a text to a paste through the X11 CLIPBOARD selection, and nothing more: the text is
// offered only while the paste runs, a secret is marked so that clipboard managers skip it and
// is given to the pasting program's process alone, and the selection has no owner afterwards
// (nothing on the desktop keeps the text).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kps::platform {

namespace x11 {
struct Connection;
}

class ClipboardOffer {
  public:
    // None when DISPLAY names no reachable server.
    static std::unique_ptr<ClipboardOffer> open();
    ~ClipboardOffer();
    ClipboardOffer(const ClipboardOffer&) = delete;
    ClipboardOffer& operator=(const ClipboardOffer&) = delete;

    // Owns CLIPBOARD with `text`, calls `paste` (which makes the target program ask for it,
    // e.g. by pressing Control+V, and returns false when it did not), serves the requests for
    // at least `settle`, and up to `limit` until the text has been received, then gives up the
    // selection. With `secret_for`, the text is a secret served only to requests from a window
    // of that process (the X server names each requestor's process, X-Resource extension);
    // every other requestor is refused. False when the selection could not be taken, `paste`
    // returned false or the text was not received.
    bool paste(const std::string& text, std::optional<pid_t> secret_for,
               const std::function<bool()>& paste, std::chrono::milliseconds settle,
               std::chrono::milliseconds limit);

  private:
    explicit ClipboardOffer(std::unique_ptr<x11::Connection> connection, std::uint32_t window);

    std::unique_ptr<x11::Connection> connection_;
    std::uint32_t window_;
};

}  // namespace kps::platform
