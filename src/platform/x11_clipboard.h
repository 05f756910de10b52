// Handing a text to a paste through the X11 CLIPBOARD selection, and nothing more: the text is
// offered only while the paste runs, a paste is done only when the pasting program has received
// the text, a secret is marked so that clipboard managers skip it and is given to the pasting
// program alone, and the selection has no owner afterwards (nothing on the desktop keeps the
// text).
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

    // Which requestors count as the pasting program: called with the process of a request's
    // client as the X server names it (X-Resource extension); a requestor whose process the
    // server cannot name never counts.
    using Recipient = std::function<bool(pid_t)>;

    // Owns CLIPBOARD with `text`, calls `paste` (which makes the target program ask for it,
    // e.g. by pressing Control+V, and returns false when it did not), serves the requests for
    // at least `settle`, and up to `limit` until a recipient's request has been served, then
    // gives up the selection. A `secret` is marked for clipboard managers and served to
    // recipients alone; any other text is served to every requestor, but only a recipient's
    // request makes the paste done. False when the selection could not be taken, `paste`
    // returned false or no recipient received the text within `limit`.
    bool paste(const std::string& text, bool secret, const Recipient& recipient,
               const std::function<bool()>& paste, std::chrono::milliseconds settle,
               std::chrono::milliseconds limit);

  private:
    explicit ClipboardOffer(std::unique_ptr<x11::Connection> connection, std::uint32_t window);

    std::unique_ptr<x11::Connection> connection_;
    std::uint32_t window_;
};

}  // namespace kps::platform
