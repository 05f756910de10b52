#include "app/popup_dismissal.h"

#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/popup_classifier.h"
#include "app/unicode_text.h"
#include "platform/executable_name.h"

namespace kps::app {
namespace {

// Titles and classes are judged on what a 256-unit UTF-16 buffer would hold.
constexpr size_t kTextUnits = 255;
constexpr int kPasses = 13;
constexpr auto kPause = std::chrono::milliseconds(250);

struct PopupScan {
    std::optional<platform::XWindowId> kiosk;
    std::vector<platform::XWindowId> dismiss_frista;
    std::vector<platform::XWindowId> minimize_frista;
    std::vector<platform::XWindowId> minimize_fingerprint;
    std::vector<platform::XWindowId> dismiss_other;
};

void sort_into(PopupScan& scan, const platform::DesktopWindow& window, pid_t own_pid) {
    if (!window.visible) return;
    // The kiosk's own windows are never judged.
    if (window.pid == own_pid) {
        if (!scan.kiosk) scan.kiosk = window.id;
        return;
    }
    // A window that does not name its process is judged by its title and class alone.
    const PopupWindowFacts facts{
        .title = window_text(window.title, kTextUnits),
        .window_class = window_text(window.window_class, kTextUnits),
        .standard_dialog = window.dialog_type,
        .has_owner = window.transient,
        .process_name = window.pid ? platform::executable_name(*window.pid) : std::string(),
    };
    switch (classify_popup(facts)) {
        case PopupAction::CloseFrista:
            scan.dismiss_frista.push_back(window.id);
            break;
        case PopupAction::MinimizeFrista:
            scan.minimize_frista.push_back(window.id);
            break;
        case PopupAction::MinimizeFingerprint:
            scan.minimize_fingerprint.push_back(window.id);
            break;
        case PopupAction::CloseOther:
            scan.dismiss_other.push_back(window.id);
            break;
        case PopupAction::Keep:
            break;
    }
}

}  // namespace

void dismiss_popup_dialogs(platform::X11Desktop& desktop,
                           std::optional<platform::XWindowId> kiosk) {
    PopupScan scan;
    scan.kiosk = kiosk;
    const pid_t own_pid = getpid();
    for (const platform::DesktopWindow& window : desktop.client_windows()) {
        sort_into(scan, window, own_pid);
    }
    for (auto window : scan.dismiss_frista) desktop.close_window(window);
    for (auto window : scan.dismiss_other) desktop.close_window(window);
    for (auto window : scan.minimize_frista) desktop.minimize_and_lower(window);
    for (auto window : scan.minimize_fingerprint) desktop.minimize_and_lower(window);
    if (scan.kiosk) desktop.bring_to_front(*scan.kiosk);
    desktop.sync();
}

void run_popup_dismiss_thread(std::optional<platform::XWindowId> kiosk) {
    auto desktop = platform::X11Desktop::open();
    if (!desktop) return;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (pass > 0) std::this_thread::sleep_for(kPause);
        dismiss_popup_dialogs(*desktop, kiosk);
    }
}

}  // namespace kps::app
