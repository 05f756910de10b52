#include "windows_controls.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <ranges>

#include "platform/piped_program.h"
#include "wine_process.h"

extern char** environ;

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Wine loads the helper in well under a second while the prefix's server runs; a loaded
// machine is given more.
constexpr auto kStartBound = 20s;
// One request costs a fraction of a second; this only ends a helper that hangs.
constexpr auto kRequestBound = 10s;
// For the helper to end by itself once asked.
constexpr auto kQuitGrace = 1s;

fs::path helper_folder() {
    if (const char* folder = std::getenv("KPS_WIN_CONTROLS_DIR"); folder != nullptr && *folder) {
        return folder;
    }
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

std::vector<std::string> helper_environment(const std::string& prefix) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("BIOMETRIC_") || text.starts_with("WINEPREFIX=") ||
            text.starts_with("WINEDEBUG=")) {
            continue;
        }
        env.emplace_back(text);
    }
    env.push_back("WINEPREFIX=" + prefix);
    env.push_back("WINEDEBUG=-all");
    return env;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> found;
    for (const auto field : std::views::split(line, '\t')) {
        found.emplace_back(field.begin(), field.end());
    }
    return found;
}

template <typename Number>
bool parse(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool parse_flag(std::string_view text, bool& value) {
    if (text != "0" && text != "1") return false;
    value = text == "1";
    return true;
}

// window\t<hwnd>\t<visible>\t<iconic>\t<enabled>\t<title of the window over it>
bool parse_window(std::string_view line, WinWindow& window) {
    const auto parts = fields(line);
    if (parts.size() != 6 || parts[0] != "window") return false;
    window.over = parts[5];
    return parse(parts[1], window.handle) && parse_flag(parts[2], window.visible) &&
           parse_flag(parts[3], window.iconic) && parse_flag(parts[4], window.enabled);
}

// toplevel\t<hwnd>\t<iconic>\t<on screen>\t<left>\t<top>\t<right>\t<bottom>\t<title>
bool parse_top_level(std::string_view line, WinTopLevel& window) {
    const auto parts = fields(line);
    if (parts.size() != 9 || parts[0] != "toplevel") return false;
    window.title = parts[8];
    return parse(parts[1], window.handle) && parse_flag(parts[2], window.iconic) &&
           parse_flag(parts[3], window.on_screen) && parse(parts[4], window.left) &&
           parse(parts[5], window.top) && parse(parts[6], window.right) &&
           parse(parts[7], window.bottom);
}

bool is_word(std::string_view text) {
    return !text.empty() && text.find_first_of(" \t\r\n") == std::string_view::npos;
}

// control\t<hwnd>\t<visible>\t<enabled>\t<offscreen>\t<left>\t<top>\t<right>\t<bottom>\t
// <class>\t<name>
bool parse_control(std::string_view line, WinControl& control) {
    const auto parts = fields(line);
    if (parts.size() != 11 || parts[0] != "control") return false;
    control.class_name = parts[9];
    control.name = parts[10];
    return parse(parts[1], control.handle) && parse_flag(parts[2], control.visible) &&
           parse_flag(parts[3], control.enabled) && parse_flag(parts[4], control.offscreen) &&
           parse(parts[5], control.left) && parse(parts[6], control.top) &&
           parse(parts[7], control.right) && parse(parts[8], control.bottom);
}

}  // namespace

WindowsControls::WindowsControls(std::unique_ptr<platform::PipedProgram> helper)
    : helper_(std::move(helper)) {}

WindowsControls::WindowsControls(WindowsControls&&) noexcept = default;
// The helper this one had goes with `other`, whose end asks it to quit.
WindowsControls& WindowsControls::operator=(WindowsControls&& other) noexcept {
    std::swap(helper_, other.helper_);
    std::swap(deadline_, other.deadline_);
    return *this;
}

WindowsControls::~WindowsControls() {
    if (!helper_) return;
    helper_->write("quit\n", std::chrono::steady_clock::now() + kQuitGrace);
    helper_->end(kQuitGrace);
}

std::expected<WindowsControls, std::string> WindowsControls::open(pid_t app_pid) {
    const auto loader = wine_loader_of(app_pid);
    if (!loader) return std::unexpected(loader.error());
    if (user_of(app_pid) != getuid()) {
        return std::unexpected("process " + std::to_string(app_pid) + " is another user's");
    }
    const auto prefix = wine_prefix_of(app_pid);
    if (!prefix) {
        return std::unexpected("the Wine prefix of process " + std::to_string(app_pid) +
                               " cannot be read");
    }
    const fs::path helper =
        helper_folder() / (loader->bits == 32 ? "kps-win-controls-32.exe" : "kps-win-controls.exe");
    std::error_code error;
    if (!fs::is_regular_file(helper, error)) {
        return std::unexpected("the Windows helper " + helper.string() + " is missing");
    }
    auto started =
        platform::PipedProgram::start({loader->path, helper.string()}, helper_environment(*prefix));
    if (!started) {
        return std::unexpected("the Windows helper cannot be started: " + started.error());
    }
    WindowsControls controls(std::make_unique<platform::PipedProgram>(std::move(*started)));
    controls.deadline_ = std::chrono::steady_clock::now() + kStartBound;
    const auto ready = controls.next_line();
    if (!ready) return std::unexpected(ready.error());
    if (*ready != "ready") return controls.give_up("the Windows helper did not start: " + *ready);
    return controls;
}

std::unexpected<std::string> WindowsControls::give_up(std::string why) {
    if (helper_) helper_->end(0ms);
    helper_.reset();
    return std::unexpected(std::move(why));
}

std::expected<std::string, std::string> WindowsControls::next_line() {
    if (!helper_) return std::unexpected("the Windows helper has ended");
    auto line = helper_->read_line(deadline_);
    if (!line) return give_up("the Windows helper did not answer");
    return *line;
}

std::expected<std::string, std::string> WindowsControls::ask(
    std::initializer_list<std::string_view> parts) {
    if (!helper_) return std::unexpected("the Windows helper has ended");
    deadline_ = std::chrono::steady_clock::now() + kRequestBound;
    for (const std::string_view part : parts) {
        if (!helper_->write(part, deadline_)) return give_up("the Windows helper took no request");
    }
    return next_line();
}

std::expected<void, std::string> WindowsControls::done(
    std::expected<std::string, std::string> reply) {
    if (!reply) return std::unexpected(reply.error());
    if (*reply == "ok") return {};
    if (reply->starts_with("error ")) return std::unexpected(reply->substr(6));
    return give_up("the Windows helper is out of step: " + *reply);
}

std::expected<WinWindow, std::string> WindowsControls::list(std::uint32_t x_window,
                                                            std::string_view process_name) {
    if (!is_word(process_name)) return std::unexpected("no program name to check");
    const std::string request = "controls " + std::to_string(x_window) + " ";
    return read_window("no Windows window shows as X window " + std::to_string(x_window),
                       "X window " + std::to_string(x_window), process_name,
                       ask({request, process_name, "\n"}));
}

std::expected<WinWindow, std::string> WindowsControls::list_top_level(
    std::uint64_t window, std::string_view process_name) {
    if (!is_word(process_name)) return std::unexpected("no program name to check");
    const std::string request = "window-controls " + std::to_string(window) + " ";
    return read_window("no top-level window " + std::to_string(window),
                       "window " + std::to_string(window), process_name,
                       ask({request, process_name, "\n"}));
}

std::expected<WinWindow, std::string> WindowsControls::read_window(
    const std::string& none, const std::string& what, std::string_view process_name,
    std::expected<std::string, std::string> line) {
    if (!line) return std::unexpected(line.error());
    if (*line == "error nowindow") return std::unexpected(none);
    if (line->starts_with("error notapp ")) {
        return std::unexpected(what + " belongs to \"" + line->substr(13) + "\", not to \"" +
                               std::string(process_name) + "\"");
    }
    if (*line == "error busy") {
        return std::unexpected("the application did not answer for its controls' names");
    }
    WinWindow window;
    if (!parse_window(*line, window)) return give_up("the Windows helper is out of step: " + *line);
    for (;;) {
        line = next_line();
        if (!line) return std::unexpected(line.error());
        if (*line == "end") return window;
        WinControl control;
        if (!parse_control(*line, control)) {
            return give_up("the Windows helper is out of step: " + *line);
        }
        window.controls.push_back(std::move(control));
    }
}

std::expected<std::vector<WinTopLevel>, std::string> WindowsControls::top_level_windows(
    std::string_view process_name) {
    if (!is_word(process_name)) return std::unexpected("no program name to look for");
    std::vector<WinTopLevel> windows;
    for (auto line = ask({"windows ", process_name, "\n"});; line = next_line()) {
        if (!line) return std::unexpected(line.error());
        if (*line == "end") return windows;
        WinTopLevel window;
        if (!parse_top_level(*line, window)) {
            return give_up("the Windows helper is out of step: " + *line);
        }
        windows.push_back(std::move(window));
    }
}

std::expected<void, std::string> WindowsControls::move(std::uint64_t window, int x, int y) {
    return done(ask({"move " + std::to_string(window) + " " + std::to_string(x) + " " +
                     std::to_string(y) + "\n"}));
}

std::expected<void, std::string> WindowsControls::set_text(std::uint64_t control,
                                                           std::string_view text) {
    // The text is written from the caller's memory: no copy of it is made here.
    const std::string request =
        "settext " + std::to_string(control) + " " + std::to_string(text.size()) + "\n";
    return done(ask({request, text, "\n"}));
}

std::expected<void, std::string> WindowsControls::click(std::uint64_t button) {
    return done(ask({"click " + std::to_string(button) + "\n"}));
}

std::expected<void, std::string> WindowsControls::press_enter(std::uint64_t control) {
    return done(ask({"enter " + std::to_string(control) + "\n"}));
}

std::expected<void, std::string> WindowsControls::clear_clipboard() {
    return done(ask({"clear-clipboard\n"}));
}

// clipboard\t<held>\t<formats>\t<text>\t<sequence>
std::expected<WinClipboard, std::string> WindowsControls::view_clipboard() {
    const auto line = ask({"clipboard\n"});
    if (!line) return std::unexpected(line.error());
    const auto parts = fields(*line);
    WinClipboard view;
    if (parts.size() != 5 || parts[0] != "clipboard" || !parse_flag(parts[1], view.held) ||
        !parse(parts[2], view.formats) || !parse_flag(parts[3], view.text) ||
        !parse(parts[4], view.sequence)) {
        return give_up("the Windows helper is out of step: " + *line);
    }
    return view;
}

// opener\tnone | opener\tapp | opener\tother\t<program>
std::expected<WinClipboardOpener, std::string> WindowsControls::clipboard_opener(
    std::uint32_t app_window) {
    const auto line = ask({"opener " + std::to_string(app_window) + "\n"});
    if (!line) return std::unexpected(line.error());
    const auto parts = fields(*line);
    if (parts.size() == 2 && parts[0] == "opener" && parts[1] == "none") {
        return WinClipboardOpener{};
    }
    if (parts.size() == 2 && parts[0] == "opener" && parts[1] == "app") {
        return WinClipboardOpener{.kind = WinClipboardOpener::Kind::app};
    }
    if (parts.size() == 3 && parts[0] == "opener" && parts[1] == "other") {
        return WinClipboardOpener{.kind = WinClipboardOpener::Kind::other,
                                  .program = std::string(parts[2])};
    }
    if (line->starts_with("error ")) return std::unexpected(line->substr(6));
    return give_up("the Windows helper is out of step: " + *line);
}

}  // namespace kps::biometric_driver
