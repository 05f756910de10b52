// kps-win-controls: run by the biometric driver under the Wine of the application it drives,
// in that application's Wine prefix, to see and work the application's controls the way a
// Windows program does. It answers requests on standard input, one line each, with lines on
// standard output (texts as UTF-8; fields separated by tabs):
//   ready                                  once, at start
//   controls <x window> <program name>   → window\t<hwnd>\t<visible>\t<iconic>\t<enabled>\t
//       <title of the window over it>, then
//       control\t<hwnd>\t<visible>\t<enabled>\t<offscreen>\t<left>\t<top>\t<right>\t<bottom>\t
//       <class>\t<name> for each control, then end; or error nowindow | error notapp <name> |
//       error busy (a control did not answer for its name: the application is busy or hung).
//       The title is empty unless the window is disabled under another of its process (its
//       modal window).
//   window-controls <hwnd> <program name> → as controls, for a top-level window named by its
//       Windows handle (one Wine keeps off the X screen has no X window)
//   windows <program name>               → toplevel\t<hwnd>\t<iconic>\t<on screen>\t<left>\t
//       <top>\t<right>\t<bottom>\t<title> for each shown or minimised top-level window of that
//       program, X window or not, then end
//   move <hwnd> <x> <y>                    → ok | error <why>
//   settext <hwnd> <byte count>, then the text's bytes and a newline   → ok | error <why>
//   click <hwnd>                           → ok | error <why>
//   enter <hwnd>                           → ok | error <why>
//   clear-clipboard                        → ok | error <why>
//   clipboard                              → clipboard\t<held 0|1>\t<format count>\t
//       <text 0|1>\t<sequence number>
//   opener <x window>                      → opener\tnone | opener\tapp |
//       opener\tother\t<program name>: who holds the clipboard open, against the program of
//       the window Wine shows as that X window; or error nowindow
// A text to set comes only this way, never in the arguments or the environment, and is wiped
// once set.
#include <windows.h>

#include <charconv>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard_view.h"
#include "control_actions.h"
#include "control_listing.h"
#include "request_pipe.h"
#include "text_encoding.h"
#include "top_level_windows.h"
#include "window_lookup.h"

namespace {

using namespace kps::win_controls;

// Longer than any box's text; a larger count is a broken request.
constexpr size_t kLongestText = 65536;

std::optional<std::uint64_t> number(std::string_view word) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || word.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<HWND> window_handle(std::string_view word) {
    const auto value = number(word);
    if (!value || *value > UINTPTR_MAX) return std::nullopt;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*value));
}

// The request's words after its command: at most `count`, the last one taking the rest.
std::vector<std::string_view> words(std::string_view rest, size_t count) {
    std::vector<std::string_view> found;
    while (!rest.empty() && found.size() + 1 < count) {
        const size_t blank = rest.find(' ');
        found.push_back(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    if (!rest.empty()) found.push_back(rest);
    return found;
}

std::string flag(bool value) {
    return value ? "1" : "0";
}

std::string handle_text(HWND window) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(window));
}

std::string describe_controls(HWND window, std::string_view program_asked) {
    const std::string program = program_name_of(process_of(window));
    if (program != lower_ascii(program_asked)) return "error notapp " + program + "\n";
    const bool iconic = IsIconic(window) != 0;
    const bool enabled = IsWindowEnabled(window) != 0;
    const auto controls = list_controls(window, iconic);
    if (!controls) return "error busy\n";
    const HWND over = enabled ? nullptr : window_over(window);
    std::string reply = "window\t" + handle_text(window) + "\t" + flag(IsWindowVisible(window)) +
                        "\t" + flag(iconic) + "\t" + flag(enabled) + "\t" +
                        (over != nullptr ? reply_field(title_of(over)) : "") + "\n";
    for (const ControlState& control : *controls) {
        reply += "control\t" + handle_text(control.handle) + "\t" + flag(control.visible) + "\t" +
                 flag(control.enabled) + "\t" + flag(control.offscreen) + "\t" +
                 std::to_string(control.rect.left) + "\t" + std::to_string(control.rect.top) +
                 "\t" + std::to_string(control.rect.right) + "\t" +
                 std::to_string(control.rect.bottom) + "\t" + reply_field(control.class_name) +
                 "\t" + reply_field(control.name) + "\n";
    }
    return reply + "end\n";
}

std::string controls_of_x_window(std::string_view arguments) {
    const auto args = words(arguments, 2);
    const auto x_window = args.size() == 2 ? number(args[0]) : std::nullopt;
    if (!x_window) return "error bad request\n";
    const HWND window = window_of_x_window(*x_window);
    if (window == nullptr) return "error nowindow\n";
    return describe_controls(window, args[1]);
}

std::string controls_of_window(std::string_view arguments) {
    const auto args = words(arguments, 2);
    const auto window = args.size() == 2 ? window_handle(args[0]) : std::nullopt;
    if (!window) return "error bad request\n";
    if (!IsWindow(*window) || GetAncestor(*window, GA_ROOT) != *window) return "error nowindow\n";
    return describe_controls(*window, args[1]);
}

std::string describe_windows(std::string_view program) {
    if (program.empty()) return "error bad request\n";
    std::string reply;
    for (const TopLevelWindow& window : windows_of_program(lower_ascii(program))) {
        reply += "toplevel\t" + handle_text(window.handle) + "\t" + flag(window.iconic) + "\t" +
                 flag(window.on_screen) + "\t" + std::to_string(window.rect.left) + "\t" +
                 std::to_string(window.rect.top) + "\t" + std::to_string(window.rect.right) + "\t" +
                 std::to_string(window.rect.bottom) + "\t" + reply_field(window.title) + "\n";
    }
    return reply + "end\n";
}

std::optional<int> coordinate(std::string_view word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || word.empty()) {
        return std::nullopt;
    }
    return value;
}

std::string outcome(const std::expected<void, std::string>& done) {
    return done ? "ok\n" : "error " + done.error() + "\n";
}

// Reads the text that follows the request and sets it. Nullopt when the input is broken off
// or out of step: what follows can no longer be told from a text, so the helper ends.
std::optional<std::string> set_text_request(RequestPipe& pipe, std::string_view arguments) {
    const auto args = words(arguments, 2);
    const auto control = args.size() == 2 ? window_handle(args[0]) : std::nullopt;
    const auto count = args.size() == 2 ? number(args[1]) : std::nullopt;
    if (!control || !count || *count > kLongestText) return std::nullopt;
    std::string bytes(*count, '\0');
    char end = '\0';
    const bool read = pipe.read_bytes(bytes.data(), bytes.size()) && pipe.read_bytes(&end, 1);
    std::optional<std::wstring> text;
    if (read && end == '\n') text = wide_from_utf8(bytes);
    SecureZeroMemory(bytes.data(), bytes.size());
    if (!read || end != '\n') return std::nullopt;
    if (!text) return "error text is not UTF-8\n";
    const auto done = set_text(*control, text->c_str());
    SecureZeroMemory(text->data(), text->size() * sizeof(wchar_t));
    return outcome(done);
}

std::string move_request(std::string_view arguments) {
    const auto args = words(arguments, 3);
    if (args.size() != 3) return "error bad request\n";
    const auto window = window_handle(args[0]);
    const auto x = coordinate(args[1]);
    const auto y = coordinate(args[2]);
    if (!window || !x || !y) return "error bad request\n";
    return outcome(move_window(*window, *x, *y));
}

std::string describe_clipboard() {
    const ClipboardView view = view_clipboard();
    return "clipboard\t" + flag(view.held) + "\t" + std::to_string(view.formats) + "\t" +
           flag(view.text) + "\t" + std::to_string(view.sequence) + "\n";
}

std::string describe_opener(std::string_view arguments) {
    const auto x_window = number(arguments);
    if (!x_window) return "error bad request\n";
    const HWND window = window_of_x_window(*x_window);
    if (window == nullptr) return "error nowindow\n";
    const ClipboardOpener opener = clipboard_opener(process_of(window));
    switch (opener.kind) {
        case ClipboardOpener::Kind::app:
            return "opener\tapp\n";
        case ClipboardOpener::Kind::other:
            return "opener\tother\t" + opener.program + "\n";
        case ClipboardOpener::Kind::none:
            break;
    }
    return "opener\tnone\n";
}

template <typename Action>
std::string on_window(std::string_view arguments, Action action) {
    const auto window = window_handle(arguments);
    return window ? outcome(action(*window)) : "error bad request\n";
}

}  // namespace

int wmain() {
    RequestPipe pipe;
    pipe.reply("ready\n");
    for (std::string line; pipe.read_line(line);) {
        const size_t blank = line.find(' ');
        const std::string_view command = std::string_view(line).substr(0, blank);
        const std::string_view arguments = blank == std::string::npos
                                               ? std::string_view()
                                               : std::string_view(line).substr(blank + 1);
        if (command == "quit") return 0;
        if (command == "controls") {
            pipe.reply(controls_of_x_window(arguments));
        } else if (command == "window-controls") {
            pipe.reply(controls_of_window(arguments));
        } else if (command == "settext") {
            const auto reply = set_text_request(pipe, arguments);
            if (!reply) return 2;
            pipe.reply(*reply);
        } else if (command == "click") {
            pipe.reply(on_window(arguments, click));
        } else if (command == "enter") {
            pipe.reply(on_window(arguments, press_enter));
        } else if (command == "windows") {
            pipe.reply(describe_windows(arguments));
        } else if (command == "move") {
            pipe.reply(move_request(arguments));
        } else if (command == "clear-clipboard") {
            pipe.reply(outcome(clear_clipboard()));
        } else if (command == "clipboard") {
            pipe.reply(describe_clipboard());
        } else if (command == "opener") {
            pipe.reply(describe_opener(arguments));
        } else {
            pipe.reply("error unknown request\n");
        }
    }
    return 0;
}
