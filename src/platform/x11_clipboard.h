// Handing a text to a paste through the X11 CLIPBOARD selection, and nothing more: the text is
// offered only while the paste runs, a secret is marked so that clipboard managers skip it and
// is never given to a clipboard manager, and the selection has no owner afterwards (nothing on
// the desktop keeps the text).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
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
    // e.g. by pressing Control+V), serves its requests for at least `settle`, and up to
    // `limit` until a program has received the text, then gives up the selection. False when the
    // selection could not be taken or no program took the text.
    bool paste(const std::string& text, bool secret, const std::function<void()>& paste,
               std::chrono::milliseconds settle, std::chrono::milliseconds limit);

  private:
    explicit ClipboardOffer(std::unique_ptr<x11::Connection> connection, std::uint32_t window);

    std::unique_ptr<x11::Connection> connection_;
    std::uint32_t window_;
};

}  // namespace kps::platform
