#include "desktop_steps.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "timing.h"

namespace kps::biometric_driver {
namespace {

using namespace std::chrono_literals;
namespace keysym = platform::keysym;

// A paste ends with 30 ms and 50 ms pauses before the clipboard is cleared. X11 pastes ask the
// selection's owner, so the text is served through those pauses and, if the application has
// not asked for it by then, for up to a second more.
constexpr milliseconds kPasteSettle = 30ms + 50ms;
constexpr milliseconds kPasteLimit = 1000ms;

}  // namespace

std::optional<DriverDesktop> open_desktop() {
    auto windows = platform::X11Desktop::open();
    auto clipboard = platform::ClipboardOffer::open();
    if (!windows || !clipboard) return std::nullopt;
    return DriverDesktop{std::move(*windows), std::move(clipboard)};
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<platform::DesktopWindow> shown_window(DriverDesktop& desktop,
                                                    platform::XWindowId window) {
    for (const auto& candidate : desktop.windows.client_windows()) {
        if (candidate.id == window && candidate.visible) return candidate;
    }
    return std::nullopt;
}

bool activate_by_title(DriverDesktop& desktop, std::string_view title) {
    const std::string wanted = lower_ascii(title);
    const auto windows = desktop.windows.client_windows_top_first();
    auto match = std::ranges::find_if(
        windows, [&](const auto& w) { return w.visible && lower_ascii(w.title) == wanted; });
    if (match == windows.end()) {
        match = std::ranges::find_if(windows, [&](const auto& w) {
            return w.visible && lower_ascii(w.title).starts_with(wanted);
        });
    }
    if (match == windows.end()) return false;
    desktop.windows.activate(match->id);
    return true;
}

void click_relative(DriverDesktop& desktop, platform::XWindowId window, double x, double y,
                    int min_width, int min_height) {
    const auto rect = desktop.windows.geometry(window);
    if (!rect || rect->width <= min_width || rect->height <= min_height) return;
    desktop.windows.move_pointer(rect->x + static_cast<int>(std::lround(rect->width * x)),
                                 rect->y + static_cast<int>(std::lround(rect->height * y)));
    pause(30ms);
    desktop.windows.left_button(true);
    pause(20ms);
    desktop.windows.left_button(false);
    pause(30ms);
}

void paste_exact_text(DriverDesktop& desktop, const std::string& value, bool secret) {
    if (value.empty()) return;
    desktop.windows.press_keys({keysym::kControl, keysym::kA});
    desktop.windows.press_keys({keysym::kBackSpace});
    pause(25ms);
    // A selection that cannot be taken leaves the box empty; the drive goes on, as with any
    // other step the application did not take.
    desktop.clipboard->paste(
        value, secret,
        [&] {
            desktop.windows.press_keys({keysym::kControl, keysym::kV});
        },
        kPasteSettle, kPasteLimit);
}

void press_key(DriverDesktop& desktop, std::uint32_t keysym) {
    desktop.windows.press_keys({keysym});
}

}  // namespace kps::biometric_driver
