#include "app/popup_classifier.h"

#include <array>
#include <string_view>

#include "app/unicode_text.h"

namespace kps::app {
namespace {

constexpr std::array<std::string_view, 11> kFristaPopupWords = {
    "hasil", "pengenalan", "wajah",   "info",       "sukses",    "berhasil",
    "succ",  "notif",      "message", "peringatan", "konfirmasi"};
constexpr std::array<std::string_view, 3> kResultWords = {"hasil", "pengenalan", "wajah"};
constexpr std::array<std::string_view, 4> kDialogWords = {"info", "bpjs", "sukses", "berhasil"};

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

template <size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& words) {
    for (std::string_view word : words) {
        if (contains(text, word)) return true;
    }
    return false;
}

}  // namespace

PopupAction classify_popup(const PopupWindowFacts& window) {
    const std::string title = lower_unicode(window.title);
    const std::string process = lower_unicode(window.process_name);

    if (contains(process, "after") || contains(title, "sidik jari") ||
        contains(title, "verifikasi dan registrasi")) {
        return PopupAction::MinimizeFingerprint;
    }
    if (contains(process, "frista") || contains(title, "frista")) {
        // The class is matched as read: "Dialog" with this letter case.
        const bool popup = window.has_owner || window.standard_dialog ||
                           contains(window.window_class, "Dialog") ||
                           contains_any(title, kFristaPopupWords);
        return popup ? PopupAction::CloseFrista : PopupAction::MinimizeFrista;
    }
    if (contains_any(title, kResultWords) ||
        (window.standard_dialog && contains_any(title, kDialogWords))) {
        return PopupAction::CloseOther;
    }
    return PopupAction::Keep;
}

}  // namespace kps::app
