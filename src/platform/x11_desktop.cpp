#include "platform/x11_desktop.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace kps::platform {
namespace {

// XCB rather than Xlib: a protocol error (a window destroyed between listing and judging it)
// comes back as a value or a queued event on this connection, instead of reaching Xlib's one
// process-wide error handler, which GDK owns in the kiosk.

enum AtomIndex {
    kNetClientList,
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
    kNetActiveWindow,
    kAtomCount
};

constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "_NET_CLIENT_LIST",  "_NET_WM_PID",     "_NET_WM_NAME",        "UTF8_STRING",
    "WM_STATE",          "WM_CHANGE_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_CLOSE_WINDOW", "_NET_WM_STATE",   "_NET_WM_STATE_ABOVE", "_NET_ACTIVE_WINDOW"};

// EWMH source indication for requests of a pager or taskbar: the window manager applies them
// without its focus-stealing prevention (the desktop's own foreground rules are bypassed the
// same way elsewhere).
constexpr uint32_t kSourcePager = 2;
constexpr uint32_t kStateRemove = 0;
constexpr uint32_t kStateAdd = 1;
constexpr uint32_t kWmStateNormal = 1;
constexpr uint32_t kWmStateIconic = 3;
constexpr uint32_t kCurrentTime = 0;
constexpr xcb_keysym_t kKeyReturn = 0xff0d;
constexpr xcb_keysym_t kKeySpace = 0x0020;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

std::string latin1_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

struct X11Desktop::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_NONE;
    std::array<xcb_atom_t, kAtomCount> atoms{};
    xcb_keycode_t return_key = 0;
    xcb_keycode_t space_key = 0;

    ~Connection() {
        if (xcb != nullptr) xcb_disconnect(xcb);
    }

    struct Property {
        xcb_atom_t type = XCB_NONE;
        uint8_t format = 0;
        std::string bytes;
    };

    Property read(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const {
        const auto cookie = xcb_get_property(xcb, 0, window, name, type, 0, 1 << 20);
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(xcb, cookie, nullptr));
        if (!reply || reply->type == XCB_NONE) return {};
        const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const int length = xcb_get_property_value_length(reply.get());
        return {reply->type, reply->format, std::string(value, static_cast<size_t>(length))};
    }

    std::vector<uint32_t> read_cardinals(xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type) const {
        const Property property = read(window, name, type);
        if (property.format != 32 || property.type != type) return {};
        std::vector<uint32_t> items(property.bytes.size() / 4);
        std::memcpy(items.data(), property.bytes.data(), items.size() * 4);
        return items;
    }

    std::string title(xcb_window_t window) const {
        const Property name = read(window, atoms[kNetWmName], atoms[kUtf8String]);
        if (name.format == 8 && name.type == atoms[kUtf8String]) return name.bytes;
        const Property legacy = read(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
        if (legacy.format != 8) return {};
        if (legacy.type == atoms[kUtf8String]) return legacy.bytes;
        // STRING is Latin-1; the rare COMPOUND_TEXT titles are read the same way, which keeps
        // their ASCII words.
        return latin1_to_utf8(legacy.bytes);
    }

    // WM_CLASS holds the instance and the class, each ending in a NUL.
    std::string window_class(xcb_window_t window) const {
        const Property property = read(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (property.format != 8) return {};
        std::string text = property.bytes;
        while (!text.empty() && text.back() == '\0') text.pop_back();
        std::ranges::replace(text, '\0', ' ');
        return latin1_to_utf8(text);
    }

    bool visible(xcb_window_t window) const {
        const auto state = read_cardinals(window, atoms[kWmState], atoms[kWmState]);
        if (!state.empty())
            return state.front() == kWmStateNormal || state.front() == kWmStateIconic;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    DesktopWindow describe(xcb_window_t window) const {
        DesktopWindow out;
        out.id = window;
        out.visible = visible(window);
        const auto pid = read_cardinals(window, atoms[kNetWmPid], XCB_ATOM_CARDINAL);
        if (!pid.empty() && pid.front() != 0) out.pid = static_cast<pid_t>(pid.front());
        out.title = title(window);
        out.window_class = window_class(window);
        const auto types = read_cardinals(window, atoms[kNetWmWindowType], XCB_ATOM_ATOM);
        out.dialog_type = std::ranges::count(types, atoms[kNetWmWindowTypeDialog]) > 0;
        const auto owner = read_cardinals(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        out.transient = !owner.empty() && owner.front() != XCB_NONE;
        return out;
    }

    void send_to_root(xcb_window_t window, xcb_atom_t message, std::array<uint32_t, 5> data) const {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = message;
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(xcb, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }

    void change_state(xcb_window_t window, uint32_t action, xcb_atom_t state) const {
        send_to_root(window, atoms[kNetWmState], {action, state, 0, kSourcePager, 0});
    }

    // ICCCM: a client asks for the iconic state with WM_CHANGE_STATE to the root window.
    void iconify(xcb_window_t window) const {
        send_to_root(window, atoms[kWmChangeState], {kWmStateIconic, 0, 0, 0, 0});
    }

    void restack(xcb_window_t window, uint32_t mode) const {
        const uint32_t values[] = {mode};
        xcb_configure_window(xcb, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }

    void send_key(xcb_window_t window, xcb_keycode_t code) const {
        if (code == 0) return;
        for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = code;
            event.time = kCurrentTime;
            event.root = root;
            event.event = window;
            event.child = XCB_NONE;
            event.same_screen = 1;
            xcb_send_event(
                xcb, 1, window,
                type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                reinterpret_cast<const char*>(&event));
        }
    }

    void load_keycodes() {
        const xcb_setup_t* setup = xcb_get_setup(xcb);
        const uint8_t first = setup->min_keycode;
        const uint8_t count = setup->max_keycode - first + 1;
        Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
            xcb, xcb_get_keyboard_mapping(xcb, first, count), nullptr));
        if (!mapping) return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int per_code = mapping->keysyms_per_keycode;
        for (int i = 0; i < count * per_code; ++i) {
            const auto code = static_cast<xcb_keycode_t>(first + i / per_code);
            if (syms[i] == kKeyReturn && return_key == 0) return_key = code;
            if (syms[i] == kKeySpace && space_key == 0) space_key = code;
        }
    }

    // Errors of requests without replies arrive as events; nothing here reads other events.
    void drop_events() const {
        while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) std::free(event);
    }
};

X11Desktop::X11Desktop(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}
X11Desktop::X11Desktop(X11Desktop&&) noexcept = default;
X11Desktop& X11Desktop::operator=(X11Desktop&&) noexcept = default;
X11Desktop::~X11Desktop() = default;

std::optional<X11Desktop> X11Desktop::open() {
    int screen_number = 0;
    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection->xcb)) return std::nullopt;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->xcb));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return std::nullopt;
    connection->root = screens.data->root;

    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (size_t i = 0; i < kAtomCount; ++i) {
        cookies[i] = xcb_intern_atom(
            connection->xcb, 0, static_cast<uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    }
    for (size_t i = 0; i < kAtomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection->xcb, cookies[i], nullptr));
        connection->atoms[i] = reply ? reply->atom : XCB_NONE;
    }
    connection->load_keycodes();
    return X11Desktop(std::move(connection));
}

std::vector<DesktopWindow> X11Desktop::client_windows() {
    const Connection& c = *connection_;
    std::vector<DesktopWindow> windows;
    for (uint32_t id : c.read_cardinals(c.root, c.atoms[kNetClientList], XCB_ATOM_WINDOW)) {
        windows.push_back(c.describe(id));
    }
    c.drop_events();
    return windows;
}

void X11Desktop::close_window(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<xcb_window_t>(id);
    // A dialog's buttons are not X windows of their own (toolkits draw them), so they cannot be
    // found and clicked one by one: Return presses the default button, space the focused one.
    c.send_key(window, c.return_key);
    c.send_key(window, c.space_key);
    c.send_to_root(window, c.atoms[kNetCloseWindow], {kCurrentTime, kSourcePager, 0, 0, 0});
    // Out of sight even if it ignores the close. Iconified rather than withdrawn: a withdrawn
    // window is no longer managed, and the window manager then drops the close request.
    c.iconify(window);
    xcb_flush(c.xcb);
}

void X11Desktop::minimize_and_lower(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<xcb_window_t>(id);
    c.iconify(window);
    c.restack(window, XCB_STACK_MODE_BELOW);
    xcb_flush(c.xcb);
}

void X11Desktop::bring_to_front(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<xcb_window_t>(id);
    // Mapping a managed window asks the window manager to de-iconify it (ICCCM).
    xcb_map_window(c.xcb, window);
    c.change_state(window, kStateAdd, c.atoms[kNetWmStateAbove]);
    c.send_to_root(window, c.atoms[kNetActiveWindow], {kSourcePager, kCurrentTime, 0, 0, 0});
    c.restack(window, XCB_STACK_MODE_ABOVE);
    c.change_state(window, kStateRemove, c.atoms[kNetWmStateAbove]);
    xcb_flush(c.xcb);
}

void X11Desktop::sync() {
    const Connection& c = *connection_;
    // A round trip: every request before it has been handled once its reply is here.
    std::free(xcb_get_input_focus_reply(c.xcb, xcb_get_input_focus(c.xcb), nullptr));
    c.drop_events();
}

}  // namespace kps::platform
