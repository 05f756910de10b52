#include "platform/x11_connection.h"

#include <cstring>

#include "platform/x11_connect_lock.h"

namespace kps::platform::x11 {
namespace {

constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "WM_STATE",
    "WM_CHANGE_STATE",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_CLOSE_WINDOW",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_FRAME_EXTENTS",
    "_NET_ACTIVE_WINDOW",
    "_NET_MOVERESIZE_WINDOW",
    "CLIPBOARD",
    "TARGETS",
    "TIMESTAMP",
    "TEXT",
    // The clipboard managers' convention (Klipper, CopyQ, GPaste...) for "do not keep this".
    "x-kde-passwordManagerHint",
};

void load_keyboard_map(Connection& c) {
    const xcb_setup_t* setup = xcb_get_setup(c.xcb);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = setup->max_keycode - first + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        c.xcb, xcb_get_keyboard_mapping(c.xcb, first, count), nullptr));
    if (!mapping) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    c.first_keycode = first;
    c.syms_per_code = mapping->keysyms_per_keycode;
    c.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
}

}  // namespace

Connection::Property Connection::read(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const {
    const auto cookie = xcb_get_property(xcb, 0, window, name, type, 0, 1 << 20);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(xcb, cookie, nullptr));
    if (!reply || reply->type == XCB_NONE) return {};
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    return {reply->type, reply->format, std::string(value, static_cast<size_t>(length))};
}

std::vector<uint32_t> Connection::read_cardinals(xcb_window_t window, xcb_atom_t name,
                                                 xcb_atom_t type) const {
    const Property property = read(window, name, type);
    if (property.format != 32 || property.type != type) return {};
    std::vector<uint32_t> items(property.bytes.size() / 4);
    // An empty list has no storage to copy into (memcpy from or to null is undefined).
    if (!items.empty()) std::memcpy(items.data(), property.bytes.data(), items.size() * 4);
    return items;
}

xcb_keycode_t Connection::keycode(xcb_keysym_t keysym) const {
    if (syms_per_code <= 0) return 0;
    for (size_t i = 0; i < keysyms.size(); i += static_cast<size_t>(syms_per_code)) {
        if (keysyms[i] == keysym) {
            return static_cast<xcb_keycode_t>(first_keycode + i / syms_per_code);
        }
    }
    return 0;
}

void Connection::send_to_root(xcb_window_t window, xcb_atom_t message,
                              std::array<uint32_t, 5> data) const {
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

void Connection::drop_events() const {
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) std::free(event);
}

void Connection::sync() const {
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
}

std::unique_ptr<Connection> connect() {
    int screen_number = 0;
    auto c = std::make_unique<Connection>();
    c->xcb = connect_xcb(&screen_number);
    if (xcb_connection_has_error(c->xcb)) return nullptr;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c->xcb));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return nullptr;
    c->root = screens.data->root;
    c->screen_width = screens.data->width_in_pixels;
    c->screen_height = screens.data->height_in_pixels;

    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (size_t i = 0; i < kAtomCount; ++i) {
        cookies[i] = xcb_intern_atom(c->xcb, 0, static_cast<uint16_t>(std::strlen(kAtomNames[i])),
                                     kAtomNames[i]);
    }
    for (size_t i = 0; i < kAtomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c->xcb, cookies[i], nullptr));
        c->atoms[i] = reply ? reply->atom : XCB_NONE;
    }
    load_keyboard_map(*c);
    return c;
}

}  // namespace kps::platform::x11
