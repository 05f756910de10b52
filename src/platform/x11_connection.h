// One XCB connection with what every X11 facility of the platform layer needs: the root
// window, the atoms it uses, property reads, the keyboard map and EWMH client messages to the
// root window. Internal to the platform layer.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kps::platform::x11 {

enum AtomIndex {
    kNetClientList,
    kNetClientListStacking,
    kNetWmPid,
    kNetWmName,
    kUtf8String,
    kWmState,
    kWmChangeState,
    kNetWmWindowType,
    kNetWmWindowTypeDialog,
    kNetCloseWindow,
    kNetWmState,
    kNetWmStateAbove,
    kNetWmStateHidden,
    kNetFrameExtents,
    kNetActiveWindow,
    kNetMoveresizeWindow,
    kClipboard,
    kTargets,
    kTimestamp,
    kText,
    kPasswordHint,
    kAtomCount
};

// EWMH source indication for requests of a pager or taskbar: the window manager applies them
// without its focus-stealing prevention.
constexpr uint32_t kSourcePager = 2;
constexpr uint32_t kWmStateNormal = 1;
constexpr uint32_t kWmStateIconic = 3;
constexpr uint32_t kCurrentTime = 0;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_NONE;
    uint16_t screen_width = 0;
    uint16_t screen_height = 0;
    std::array<xcb_atom_t, kAtomCount> atoms{};
    // Keysyms of each keycode from the first one on, `syms_per_code` a keycode.
    uint8_t first_keycode = 0;
    int syms_per_code = 0;
    std::vector<xcb_keysym_t> keysyms;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (xcb != nullptr) xcb_disconnect(xcb);
    }

    struct Property {
        xcb_atom_t type = XCB_NONE;
        uint8_t format = 0;
        std::string bytes;
    };
    Property read(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const;
    // The format-32 items of a property of `type` (empty when absent or of another type).
    std::vector<uint32_t> read_cardinals(xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type) const;

    // The first keycode that produces `keysym` without a modifier, 0 when none does.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const;

    void send_to_root(xcb_window_t window, xcb_atom_t message, std::array<uint32_t, 5> data) const;

    // Errors of requests without replies arrive as events; callers that read no other events
    // drop them.
    void drop_events() const;
    // A round trip: every request before it has been handled once it returns.
    void sync() const;
};

// Opened under the process's connecting lock (x11_connect_lock.h). None when DISPLAY names no
// reachable server.
std::unique_ptr<Connection> connect();

}  // namespace kps::platform::x11
