#include "fake_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "x_properties.h"

namespace kps::tools {
namespace {}  // namespace

Window create_fake_window(Display* display, const FakeWindowSpec& spec) {
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 50, 50, 320, 160, 0, 0, 0xffffff);

    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(spec.title.data()),
                    static_cast<int>(spec.title.size()));

    std::string instance = spec.instance;
    std::string window_class = spec.window_class;
    XClassHint hint{instance.data(), window_class.data()};
    XSetClassHint(display, window, &hint);

    if (spec.names_pid) {
        const long pid = getpid();
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (spec.dialog) {
        const long type =
            static_cast<long>(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False),
                        XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type),
                        1);
    }
    if (spec.owned) {
        const Window owner = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
        XSetTransientForHint(display, window, owner);
    }
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &delete_window, 1);
    XSelectInput(display, window, StructureNotifyMask | KeyPressMask);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

long wm_state(Display* display, Window window) {
    const Atom state = XInternAtom(display, "WM_STATE", False);
    const auto values = property_longs(display, window, "WM_STATE", state);
    return values.empty() ? 0 : static_cast<long>(values.front());
}

bool is_managed(Display* display, Window window) {
    const auto clients =
        property_longs(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
    return std::ranges::find(clients, window) != clients.end();
}

bool is_shown_and_listed(Display* display, Window window) {
    return wm_state(display, window) == 1 && is_managed(display, window);
}

}  // namespace kps::tools
