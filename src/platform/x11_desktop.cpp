#include "platform/x11_desktop.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/x11_connection.h"

namespace kps::platform {
namespace {

// XCB rather than Xlib: a protocol error (a window destroyed between listing and judging it)
// comes back as a value or a queued event on this connection, instead of reaching Xlib's one
// process-wide error handler, which GDK owns in the kiosk.

using x11::Connection;
using x11::kCurrentTime;
using x11::kSourcePager;
using x11::Reply;

constexpr uint32_t kStateRemove = 0;
constexpr uint32_t kStateAdd = 1;
constexpr xcb_keysym_t kKeySpace = 0x0020;
// _NET_MOVERESIZE_WINDOW: north-west gravity (x, y is the frame's top-left corner), the
// x/y/width/height-present bits and the pager source.
constexpr uint32_t kGravityNorthWest = 1;
constexpr uint32_t kMoveXY = (1u << 8) | (1u << 9);
constexpr uint32_t kResizeWH = (1u << 10) | (1u << 11);
constexpr uint8_t kLeftButton = 1;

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

std::string title(const Connection& c, xcb_window_t window) {
    const auto name = c.read(window, c.atoms[x11::kNetWmName], c.atoms[x11::kUtf8String]);
    if (name.format == 8 && name.type == c.atoms[x11::kUtf8String]) return name.bytes;
    const auto legacy = c.read(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    if (legacy.format != 8) return {};
    if (legacy.type == c.atoms[x11::kUtf8String]) return legacy.bytes;
    // STRING is Latin-1; the rare COMPOUND_TEXT titles are read the same way, which keeps
    // their ASCII words.
    return latin1_to_utf8(legacy.bytes);
}

// WM_CLASS holds the instance and the class, each ending in a NUL.
std::string window_class(const Connection& c, xcb_window_t window) {
    const auto property = c.read(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (property.format != 8) return {};
    std::string text = property.bytes;
    while (!text.empty() && text.back() == '\0') text.pop_back();
    std::ranges::replace(text, '\0', ' ');
    return latin1_to_utf8(text);
}

// None once the window has gone.
std::optional<DesktopWindow> describe_window(const Connection& c, xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c.xcb, xcb_get_window_attributes(c.xcb, window), nullptr));
    if (!attributes) return std::nullopt;
    DesktopWindow out;
    out.id = window;
    out.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    const auto state = c.read_cardinals(window, c.atoms[x11::kWmState], c.atoms[x11::kWmState]);
    if (!state.empty()) {
        out.iconic = state.front() == x11::kWmStateIconic;
        out.visible = state.front() == x11::kWmStateNormal || out.iconic;
    } else {
        out.visible = out.viewable;
    }
    const auto net_state = c.read_cardinals(window, c.atoms[x11::kNetWmState], XCB_ATOM_ATOM);
    out.hidden = std::ranges::count(net_state, c.atoms[x11::kNetWmStateHidden]) > 0;
    out.keep_above = std::ranges::count(net_state, c.atoms[x11::kNetWmStateAbove]) > 0;
    const auto pid = c.read_cardinals(window, c.atoms[x11::kNetWmPid], XCB_ATOM_CARDINAL);
    if (!pid.empty() && pid.front() != 0) out.pid = static_cast<pid_t>(pid.front());
    out.title = title(c, window);
    out.window_class = window_class(c, window);
    const auto types = c.read_cardinals(window, c.atoms[x11::kNetWmWindowType], XCB_ATOM_ATOM);
    out.dialog_type = std::ranges::count(types, c.atoms[x11::kNetWmWindowTypeDialog]) > 0;
    const auto owner = c.read_cardinals(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    out.transient = !owner.empty() && owner.front() != XCB_NONE;
    return out;
}

void change_state(const Connection& c, xcb_window_t window, uint32_t action, xcb_atom_t state) {
    c.send_to_root(window, c.atoms[x11::kNetWmState], {action, state, 0, kSourcePager, 0});
}

// ICCCM: a client asks for the iconic state with WM_CHANGE_STATE to the root window.
void iconify(const Connection& c, xcb_window_t window) {
    c.send_to_root(window, c.atoms[x11::kWmChangeState], {x11::kWmStateIconic, 0, 0, 0, 0});
}

void restack(const Connection& c, xcb_window_t window, uint32_t mode) {
    const uint32_t values[] = {mode};
    xcb_configure_window(c.xcb, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
}

// A key event sent to the window itself (not through XTest), for the dismissal of pop-ups
// that need not hold the focus.
void send_key(const Connection& c, xcb_window_t window, xcb_keycode_t code) {
    if (code == 0) return;
    for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = code;
        event.time = kCurrentTime;
        event.root = c.root;
        event.event = window;
        event.child = XCB_NONE;
        event.same_screen = 1;
        xcb_send_event(
            c.xcb, 1, window,
            type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
            reinterpret_cast<const char*>(&event));
    }
}

// A window that has gone since the list was read is left out.
std::vector<DesktopWindow> describe_all(const Connection& c, const std::vector<uint32_t>& ids) {
    std::vector<DesktopWindow> windows;
    windows.reserve(ids.size());
    for (uint32_t id : ids) {
        if (auto window = describe_window(c, id)) windows.push_back(std::move(*window));
    }
    c.drop_events();
    return windows;
}

// The frame's widths: left, right, top, bottom; zeros for an undecorated window.
std::array<uint32_t, 4> frame_extents(const Connection& c, xcb_window_t window) {
    const auto extents =
        c.read_cardinals(window, c.atoms[x11::kNetFrameExtents], XCB_ATOM_CARDINAL);
    if (extents.size() != 4) return {0, 0, 0, 0};
    return {extents[0], extents[1], extents[2], extents[3]};
}

xcb_atom_t atom_named(const Connection& c, std::string_view name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c.xcb, xcb_intern_atom(c.xcb, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_NONE};
}

// The child of the root window that holds `window` (its frame, or itself when unframed); none
// once it has gone.
std::optional<xcb_window_t> top_level_of(const Connection& c, xcb_window_t window) {
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c.xcb, xcb_query_tree(c.xcb, window), nullptr));
        if (!tree) return std::nullopt;
        if (tree->parent == c.root || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
}

}  // namespace

X11Desktop::X11Desktop(std::unique_ptr<x11::Connection> connection)
    : connection_(std::move(connection)) {}
X11Desktop::X11Desktop(X11Desktop&&) noexcept = default;
X11Desktop& X11Desktop::operator=(X11Desktop&&) noexcept = default;
X11Desktop::~X11Desktop() = default;

std::optional<X11Desktop> X11Desktop::open() {
    auto connection = x11::connect();
    if (!connection) return std::nullopt;
    return X11Desktop(std::move(connection));
}

std::vector<DesktopWindow> X11Desktop::client_windows() {
    const Connection& c = *connection_;
    return describe_all(c, c.read_cardinals(c.root, c.atoms[x11::kNetClientList], XCB_ATOM_WINDOW));
}

std::vector<DesktopWindow> X11Desktop::client_windows_top_first() {
    const Connection& c = *connection_;
    auto ids = c.read_cardinals(c.root, c.atoms[x11::kNetClientListStacking], XCB_ATOM_WINDOW);
    std::ranges::reverse(ids);
    return describe_all(c, ids);
}

std::optional<DesktopWindow> X11Desktop::describe(XWindowId id) {
    auto window = describe_window(*connection_, static_cast<xcb_window_t>(id));
    connection_->drop_events();
    return window;
}

std::optional<WindowRect> X11Desktop::outer_rect(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<xcb_window_t>(id);
    const auto geometry_cookie = xcb_get_geometry(c.xcb, window);
    const auto origin_cookie = xcb_translate_coordinates(c.xcb, window, c.root, 0, 0);
    Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c.xcb, geometry_cookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c.xcb, origin_cookie, nullptr));
    const auto [left, right, top, bottom] = frame_extents(c, window);
    c.drop_events();
    if (!size || !origin) return std::nullopt;
    return WindowRect{origin->dst_x - static_cast<int>(left), origin->dst_y - static_cast<int>(top),
                      size->width + static_cast<int>(left + right),
                      size->height + static_cast<int>(top + bottom)};
}

std::optional<XWindowId> X11Desktop::active_window() {
    const Connection& c = *connection_;
    const auto active = c.read_cardinals(c.root, c.atoms[x11::kNetActiveWindow], XCB_ATOM_WINDOW);
    if (active.empty() || active.front() == XCB_NONE) return std::nullopt;
    return active.front();
}

ScreenSize X11Desktop::screen_size() const {
    return {connection_->screen_width, connection_->screen_height};
}

bool X11Desktop::topmost_at(XWindowId id, int x, int y) {
    const Connection& c = *connection_;
    // The root's child under the point: the topmost mapped one there, override-redirect
    // windows (menus, pop-ups) included.
    Reply<xcb_translate_coordinates_reply_t> under(xcb_translate_coordinates_reply(
        c.xcb,
        xcb_translate_coordinates(c.xcb, c.root, c.root, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y)),
        nullptr));
    const auto top = top_level_of(c, static_cast<xcb_window_t>(id));
    c.drop_events();
    return under && top && under->child != XCB_NONE && under->child == *top;
}

std::optional<std::string> X11Desktop::text_property(XWindowId id, std::string_view name) {
    const Connection& c = *connection_;
    const auto property =
        c.read(static_cast<xcb_window_t>(id), atom_named(c, name), c.atoms[x11::kUtf8String]);
    c.drop_events();
    if (property.format != 8 || property.type != c.atoms[x11::kUtf8String]) return std::nullopt;
    return property.bytes;
}

void X11Desktop::set_text_property(XWindowId id, std::string_view name, std::string_view value) {
    const Connection& c = *connection_;
    xcb_change_property(c.xcb, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id),
                        atom_named(c, name), c.atoms[x11::kUtf8String], 8,
                        static_cast<uint32_t>(value.size()), value.data());
    c.sync();
    c.drop_events();
}

void X11Desktop::close_window(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<xcb_window_t>(id);
    // A dialog's buttons are not X windows of their own (toolkits draw them), so they cannot be
    // found and clicked one by one: Return presses the default button, space the focused one.
    send_key(c, window, c.keycode(keysym::kReturn));
    send_key(c, window, c.keycode(kKeySpace));
    c.send_to_root(window, c.atoms[x11::kNetCloseWindow], {kCurrentTime, kSourcePager, 0, 0, 0});
    // Out of sight even if it ignores the close. Iconified rather than withdrawn: a withdrawn
    // window is no longer managed, and the window manager then drops the close request.
    iconify(c, window);
    xcb_flush(c.xcb);
}

void X11Desktop::request_close(XWindowId id) {
    const Connection& c = *connection_;
    c.send_to_root(static_cast<xcb_window_t>(id), c.atoms[x11::kNetCloseWindow],
                   {kCurrentTime, kSourcePager, 0, 0, 0});
    xcb_flush(c.xcb);
}

void X11Desktop::minimize_and_lower(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<xcb_window_t>(id);
    // Kept above, a minimised window would come back above everything when restored.
    change_state(c, window, kStateRemove, c.atoms[x11::kNetWmStateAbove]);
    iconify(c, window);
    restack(c, window, XCB_STACK_MODE_BELOW);
    xcb_flush(c.xcb);
}

void X11Desktop::bring_to_front(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<xcb_window_t>(id);
    // Mapping a managed window asks the window manager to de-iconify it (ICCCM).
    xcb_map_window(c.xcb, window);
    change_state(c, window, kStateAdd, c.atoms[x11::kNetWmStateAbove]);
    c.send_to_root(window, c.atoms[x11::kNetActiveWindow], {kSourcePager, kCurrentTime, 0, 0, 0});
    restack(c, window, XCB_STACK_MODE_ABOVE);
    change_state(c, window, kStateRemove, c.atoms[x11::kNetWmStateAbove]);
    xcb_flush(c.xcb);
}

void X11Desktop::restore(XWindowId id) {
    const Connection& c = *connection_;
    xcb_map_window(c.xcb, static_cast<xcb_window_t>(id));
    xcb_flush(c.xcb);
}

void X11Desktop::set_keep_above(XWindowId id, bool above) {
    const Connection& c = *connection_;
    change_state(c, static_cast<xcb_window_t>(id), above ? kStateAdd : kStateRemove,
                 c.atoms[x11::kNetWmStateAbove]);
    xcb_flush(c.xcb);
}

void X11Desktop::activate(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<xcb_window_t>(id);
    c.send_to_root(window, c.atoms[x11::kNetActiveWindow], {kSourcePager, kCurrentTime, 0, 0, 0});
    restack(c, window, XCB_STACK_MODE_ABOVE);
    xcb_flush(c.xcb);
}

void X11Desktop::move_resize(XWindowId id, int x, int y, std::optional<ScreenSize> outer_size) {
    const Connection& c = *connection_;
    const auto window = static_cast<xcb_window_t>(id);
    const uint32_t flags =
        kGravityNorthWest | kMoveXY | (outer_size ? kResizeWH : 0) | (kSourcePager << 12);
    // The request sizes the window's inside; the frame takes the rest of the outer size.
    const auto [left, right, top, bottom] = frame_extents(c, window);
    const auto inside = [](int outer, uint32_t frame) {
        return static_cast<uint32_t>(std::max(1, outer - static_cast<int>(frame)));
    };
    c.send_to_root(window, c.atoms[x11::kNetMoveresizeWindow],
                   {flags, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                    outer_size ? inside(outer_size->width, left + right) : 0u,
                    outer_size ? inside(outer_size->height, top + bottom) : 0u});
    c.drop_events();
    xcb_flush(c.xcb);
}

void X11Desktop::move_pointer(int x, int y) {
    const Connection& c = *connection_;
    xcb_test_fake_input(c.xcb, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, c.root,
                        static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    xcb_flush(c.xcb);
}

void X11Desktop::left_button(bool down) {
    const Connection& c = *connection_;
    xcb_test_fake_input(c.xcb, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, kLeftButton,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c.xcb);
}

void X11Desktop::press_keys(std::initializer_list<std::uint32_t> keysyms) {
    const Connection& c = *connection_;
    std::vector<xcb_keycode_t> codes;
    for (const std::uint32_t sym : keysyms) {
        const xcb_keycode_t code = c.keycode(sym);
        if (code != 0) codes.push_back(code);
    }
    for (const xcb_keycode_t code : codes) {
        xcb_test_fake_input(c.xcb, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        xcb_test_fake_input(c.xcb, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    xcb_flush(c.xcb);
}

void X11Desktop::sync() {
    connection_->sync();
    connection_->drop_events();
}

}  // namespace kps::platform
