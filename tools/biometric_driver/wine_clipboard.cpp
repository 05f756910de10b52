#include "wine_clipboard.h"

#include <cstdio>

#include "wine_process.h"

namespace kps::biometric_driver {

std::unique_ptr<WineSessionClipboard> WineSessionClipboard::of(pid_t app) {
    if (!runs_under_wine(app)) return nullptr;
    return std::unique_ptr<WineSessionClipboard>(new WineSessionClipboard(app));
}

WineSessionClipboard::WineSessionClipboard(pid_t app)
    : starting_(std::async(std::launch::async, [app] { return WindowsControls::open(app); })) {}

// A helper still starting is waited for (its start is bounded) and then ended.
WineSessionClipboard::~WineSessionClipboard() = default;

namespace {

void report_unseen(const std::string& why) {
    std::fprintf(stderr,
                 "kps-biometric-driver: the clipboard of the application's Wine session cannot "
                 "be seen: %s\n",
                 why.c_str());
}

}  // namespace

WindowsControls* WineSessionClipboard::helper() {
    if (!helper_) {
        helper_ = starting_.get();
        if (!*helper_) report_unseen(helper_->error());
    }
    return *helper_ ? &**helper_ : nullptr;
}

template <typename T>
std::optional<T> WineSessionClipboard::answer(std::expected<T, std::string> reply) {
    if (reply) return std::move(*reply);
    report_unseen(reply.error());
    helper_ = std::unexpected(reply.error());
    return std::nullopt;
}

std::optional<WinClipboard> WineSessionClipboard::view() {
    WindowsControls* controls = helper();
    if (controls == nullptr) return std::nullopt;
    return answer(controls->view_clipboard());
}

std::optional<WinClipboardOpener> WineSessionClipboard::opener(std::uint32_t app_window) {
    WindowsControls* controls = helper();
    if (controls == nullptr) return std::nullopt;
    return answer(controls->clipboard_opener(app_window));
}

void WineSessionClipboard::clear() {
    WindowsControls* controls = helper();
    const auto cleared = controls != nullptr
                             ? controls->clear_clipboard()
                             : std::expected<void, std::string>(std::unexpect, helper_->error());
    if (!cleared) {
        std::fprintf(stderr,
                     "kps-biometric-driver: the clipboard of the application's Wine session "
                     "could not be emptied: %s\n",
                     cleared.error().c_str());
    }
}

}  // namespace kps::biometric_driver
