// Handing a text to a paste through the X11 CLIPBOARD selection, and nothing more: the text is
// offered only while the paste runs, is given to the pasting program alone, a paste is done
// only when the pasting program has received the text, a secret is marked so that clipboard
// managers skip it, and the selection has no owner afterwards (nothing on the desktop keeps the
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
    // Gives up a selection still held.
    ~ClipboardOffer();
    ClipboardOffer(const ClipboardOffer&) = delete;
    ClipboardOffer& operator=(const ClipboardOffer&) = delete;

    // Which requestors count as the pasting program: called with the process of a request's
    // client as the X server names it (X-Resource extension); a requestor whose process the
    // server cannot name never counts.
    using Recipient = std::function<bool(pid_t)>;
    // Asked when a recipient asks for the text itself, before it is answered: false refuses
    // that request (the recipient fetches it for a program other than the one meant), which
    // then counts as no delivery. None: every recipient's request is answered.
    using Gate = std::function<bool()>;

    // What has become of the text since it was taken.
    struct Progress {
        // A recipient's window owned the selection when it was taken.
        bool taken_from_recipient = false;
        // A recipient asked for anything (the list of targets included), and when it last did.
        bool recipient_asked = false;
        std::chrono::steady_clock::time_point last_recipient_request;
        // A recipient received the text.
        bool delivered = false;
        // Another program took the selection.
        bool lost = false;
    };

    // Owns CLIPBOARD with `text` until release(), serving it to recipients alone (every other
    // requestor learns the targets, never the text); a `secret` is also marked for clipboard
    // managers. False when the selection could not be taken.
    bool take(const std::string& text, bool secret, Recipient recipient, Gate gate = {});
    // Owns CLIPBOARD offering nothing until release(): a program that follows the X clipboard
    // (Wine's clipboard process) empties its own copy on taking it up.
    bool take_blank(Recipient recipient);

    // Answers requests until `done` holds (asked after each batch of requests, and every 10 ms
    // in between), the selection is lost or `limit` has passed; the last answer of `done`.
    bool serve_until(const std::function<bool(const Progress&)>& done,
                     std::chrono::milliseconds limit);

    const Progress& progress() const { return progress_; }

    // Gives up the selection unless another program took it meanwhile (that one keeps it),
    // forgets the text and refuses every request that still comes for it. Nothing when no text
    // is held.
    void release();

  private:
    explicit ClipboardOffer(std::unique_ptr<x11::Connection> connection, std::uint32_t window);

    std::unique_ptr<x11::Connection> connection_;
    std::uint32_t window_;
    // The text offered and how; none between offers.
    std::optional<std::string> text_;
    bool secret_ = false;
    bool blank_ = false;
    Recipient recipient_;
    Gate gate_;
    std::uint32_t taken_at_ = 0;
    Progress progress_;
};

}  // namespace kps::platform
