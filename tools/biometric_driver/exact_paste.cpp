#include "exact_paste.h"

#include <chrono>
#include <optional>
#include <string_view>

#include "paste_recipients.h"
#include "timing.h"
#include "wine_clipboard.h"

namespace kps::biometric_driver {
namespace {

using namespace std::chrono_literals;
namespace keysym = platform::keysym;
using Progress = platform::ClipboardOffer::Progress;
using Clock = std::chrono::steady_clock;

// A native application's paste ends with 30 ms and 50 ms pauses before the clipboard is
// cleared. X11 pastes ask the selection's owner, so the text is served through those pauses
// and, if the application has not asked for it by then, for up to 10 s more: under Wine the
// keys and the request go through the program and its session's explorer.exe, which a loaded
// machine may schedule late. Not scaled: it is Wine and the X server that are waited for.
constexpr milliseconds kPasteSettle = 30ms + 50ms;
constexpr milliseconds kPasteLimit = 10000ms;
// Under Wine, for the session's clipboard process to take up a new X clipboard owner (it asks
// for the targets, then fills the session's clipboard), as long as for the paste itself. It
// takes up one owner twice when it owned the X clipboard itself before (once on losing it,
// once on seeing the new owner), and the helper cannot tell the two apart: Control+V then waits
// until no request of the session has come for a while. So it does when the helper cannot see
// the session's clipboard at all.
constexpr milliseconds kTakeUpLimit = kPasteLimit;
constexpr milliseconds kTakeUpQuiet = 25ms;
// For the session to take up the blank offer that empties its clipboard.
constexpr milliseconds kEmptyLimit = 2000ms;

constexpr std::string_view kInactive = "its window is not the active one";
constexpr std::string_view kNotAsked = "it did not ask for the text within 10 s";

// How one offer of a paste ended: taken, or why not.
struct OfferEnd {
    bool taken = false;
    bool inactive = false;  // the window lost the focus: nothing was pressed
    std::string why;
};

bool is_active(DriverDesktop& desktop, const AppWindow& app) {
    return desktop.windows.active_window() == app.id;
}

platform::ClipboardOffer::Recipient recipient_of(const AppWindow& app) {
    return [pid = app.pid](pid_t requestor) { return takes_pastes_for(pid, requestor); };
}

// Under Wine: the session's clipboard process has taken up the X clipboard's offer, and the
// session's clipboard shows it as `shows` tells.
template <typename Shows>
auto taken_up(WineSessionClipboard& session, Shows shows) {
    return [&session, shows](const Progress& progress) {
        if (!progress.recipient_asked) return false;
        const bool quiet = Clock::now() - progress.last_recipient_request >= kTakeUpQuiet;
        if (progress.taken_from_recipient && !quiet) return false;
        const auto seen = session.view();
        return seen ? !seen->held && shows(*seen) : quiet;
    };
}

// Empties the focused box whatever its kind: Control+A selects the whole text in most boxes but
// Windows' own EDIT box ignores it; End and Shift+Home select the whole line in every
// single-line box, and BackSpace deletes the selection.
void clear_box(DriverDesktop& desktop) {
    desktop.windows.press_keys({keysym::kControl, keysym::kA});
    desktop.windows.press_keys({keysym::kEnd});
    desktop.windows.press_keys({keysym::kShift, keysym::kHome});
    desktop.windows.press_keys({keysym::kBackSpace});
}

// Under Wine the session's clipboard process fetches the text for whichever program of the
// session pastes: the text goes only to a paste made after Control+V by a program the helper
// cannot tell from the application (the application itself, or a program that opened the
// clipboard without a window). Every other request is refused, and the programs refused are
// named for the cause.
class SessionGate {
  public:
    SessionGate(WineSessionClipboard& session, const AppWindow& app)
        : session_(session), app_(app) {}
    void pressed() { pressed_ = true; }
    bool operator()() {
        if (!pressed_) return refuse("a program of its Wine session before Control+V");
        const auto opener = session_.opener(app_.id);
        if (opener && opener->kind == WinClipboardOpener::Kind::other) {
            return refuse(opener->program.empty() ? "another program of its Wine session"
                                                  : opener->program);
        }
        return true;
    }
    // "; <who> asked for it and was refused", or nothing when nobody was.
    std::string refusals() const {
        return refused_.empty() ? "" : "; " + refused_ + " asked for it and was refused";
    }

  private:
    bool refuse(const std::string& who) {
        if (!refused_.contains(who)) refused_ += (refused_.empty() ? "" : ", ") + who;
        return false;
    }

    WineSessionClipboard& session_;
    const AppWindow& app_;
    bool pressed_ = false;
    std::string refused_;
};

// Under Wine: leaves the session's clipboard empty and the X clipboard without an owner. A
// blank offer makes the session's clipboard process empty the session's clipboard; when the
// session does not take that up in time, the helper empties it.
void empty_session_clipboard(DriverDesktop& desktop, const AppWindow& app,
                             WineSessionClipboard& session) {
    platform::ClipboardOffer& clipboard = *desktop.clipboard;
    const bool emptied =
        clipboard.take_blank(recipient_of(app)) &&
        clipboard.serve_until(
            taken_up(session, [](const WinClipboard& seen) { return seen.formats == 0; }),
            kEmptyLimit);
    clipboard.release();
    if (!emptied) session.clear();
}

// One offer: the box cleared, the X clipboard taken, under Wine the session's take-up waited
// for, Control+V, and the text served until the application has it. The X clipboard is given up
// on every way out.
OfferEnd offer_paste(DriverDesktop& desktop, const AppWindow& app, const std::string& value,
                     bool secret, WineSessionClipboard* session) {
    platform::ClipboardOffer& clipboard = *desktop.clipboard;
    clear_box(desktop);
    pause(25ms);
    // Under Wine, the session's clipboard is taken up afresh for this offer: it may show an
    // earlier text until then.
    const std::optional<WinClipboard> before = session != nullptr ? session->view() : std::nullopt;
    std::optional<SessionGate> gate;
    if (session != nullptr) gate.emplace(*session, app);
    if (!clipboard.take(
            value, secret, recipient_of(app),
            gate ? platform::ClipboardOffer::Gate([&gate] { return (*gate)(); }) : nullptr)) {
        return {.why = "the X clipboard could not be taken"};
    }
    const auto not_taken = [&](std::string why) {
        clipboard.release();
        return OfferEnd{.why = clipboard.progress().lost ? "another program took the X clipboard"
                                                         : std::move(why)};
    };
    if (session != nullptr &&
        !clipboard.serve_until(taken_up(*session,
                                        [&](const WinClipboard& seen) {
                                            return seen.text &&
                                                   (!before || seen.sequence != before->sequence);
                                        }),
                               kTakeUpLimit)) {
        return not_taken("its Wine session did not take up the clipboard within 10 s" +
                         gate->refusals());
    }
    // The focus may have moved meanwhile: the paste key is pressed only into the application's
    // window.
    if (!is_active(desktop, app)) {
        clipboard.release();
        return {.inactive = true, .why = std::string(kInactive)};
    }
    if (gate) gate->pressed();
    desktop.windows.press_keys({keysym::kControl, keysym::kV});
    const auto pressed = Clock::now();
    // Done once the application has the text and, under Wine, has let go of the session's
    // clipboard (the session could take up nothing new while it holds it).
    const auto pasted = [&](const Progress& progress) {
        if (!progress.delivered) return false;
        if (session == nullptr) return Clock::now() - pressed >= kPasteSettle;
        const auto seen = session->view();
        return !seen || !seen->held;
    };
    clipboard.serve_until(pasted, kPasteLimit);
    if (!clipboard.progress().delivered) {
        return not_taken(std::string(kNotAsked) + (gate ? gate->refusals() : ""));
    }
    clipboard.release();
    return {.taken = true};
}

}  // namespace

std::expected<PasteDone, std::string> paste_exact_text(DriverDesktop& desktop, const AppWindow& app,
                                                       const std::string& value, bool secret,
                                                       WineSessionClipboard* session) {
    if (value.empty()) return PasteDone{};
    std::string first_miss;
    for (int offer = 0; offer < 2; ++offer) {
        if (!ensure_active(desktop, app)) return std::unexpected(std::string(kInactive));
        const OfferEnd end = offer_paste(desktop, app, value, secret, session);
        // Whatever became of the offer, the session must not keep the text, where any program
        // of the session could paste it.
        if (session != nullptr) empty_session_clipboard(desktop, app, *session);
        if (end.taken) return PasteDone{.first_offer_missed = first_miss};
        if (end.inactive) return std::unexpected(end.why);
        first_miss = end.why;
    }
    return std::unexpected(first_miss + " (offered twice)");
}

}  // namespace kps::biometric_driver
