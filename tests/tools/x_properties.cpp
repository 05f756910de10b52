#include "x_properties.h"

#include <X11/Xatom.h>

#include <climits>

namespace kps::tools {

std::vector<unsigned long> property_longs(Display* display, Window window, const char* name,
                                          Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, LONG_MAX / 4,
                           False, type, &actual, &format, &count, &after, &data) == Success &&
        format == 32 && data != nullptr) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return out;
}

std::vector<std::string> property_atom_names(Display* display, Window window, const char* name) {
    std::vector<std::string> names;
    for (unsigned long atom : property_longs(display, window, name, XA_ATOM)) {
        char* text = XGetAtomName(display, static_cast<Atom>(atom));
        if (text != nullptr) {
            names.emplace_back(text);
            XFree(text);
        }
    }
    return names;
}

Window client_window_of(Display* display, long pid) {
    for (unsigned long window :
         property_longs(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto owner = property_longs(display, window, "_NET_WM_PID", XA_CARDINAL);
        if (!owner.empty() && static_cast<long>(owner.front()) == pid) return window;
    }
    return None;
}

void add_wm_state(Display* display, Window window, const char* state, const char* second_state) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, state, False));
    if (second_state != nullptr) {
        event.xclient.data.l[2] = static_cast<long>(XInternAtom(display, second_state, False));
    }
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

}  // namespace kps::tools
