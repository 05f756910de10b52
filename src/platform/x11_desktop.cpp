#include "platform/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <climits>
#include <mutex>
#include <set>

namespace kps::platform {
namespace {

// Xlib reports protocol errors (a window destroyed between listing and judging it, for
// example) through one process-wide handler, whose default ends the process. Errors on the
// connections of this file are expected and ignored; others go to the handler that was in
// place before (GDK's, in the kiosk).
std::mutex handler_mutex;
std::set<Display*> our_displays;
XErrorHandler previous_handler = nullptr;

int ignore_our_errors(Display* display, XErrorEvent* error) {
    XErrorHandler chained = nullptr;
    {
        std::lock_guard lock(handler_mutex);
        if (our_displays.contains(display)) return 0;
        chained = previous_handler;
    }
    return chained != nullptr ? chained(display, error) : 0;
}

// (Re)installs the handler; GDK installs its own when it opens its display. No Xlib call is
// made under the mutex, which the handler takes from inside Xlib.
void claim_errors(Display* display) {
    {
        std::lock_guard lock(handler_mutex);
        our_displays.insert(display);
    }
    XErrorHandler before = XSetErrorHandler(ignore_our_errors);
    if (before != ignore_our_errors) {
        std::lock_guard lock(handler_mutex);
        previous_handler = before;
    }
}

void release_errors(Display* display) {
    std::lock_guard lock(handler_mutex);
    our_displays.erase(display);
}

enum AtomIndex {
    kNetClientList,
    kNetWmPid,
    kNetWmName,
    kUtf8String,
    kWmState,
    kNetWmWindowType,
    kNetWmWindowTypeDialog,
    kNetCloseWindow,
    kNetWmState,
    kNetWmStateAbove,
    kNetActiveWindow,
    kAtomCount
};

constexpr std::array<const char*, kAtomCount> kAtomNames = {"_NET_CLIENT_LIST",
                                                            "_NET_WM_PID",
                                                            "_NET_WM_NAME",
                                                            "UTF8_STRING",
                                                            "WM_STATE",
                                                            "_NET_WM_WINDOW_TYPE",
                                                            "_NET_WM_WINDOW_TYPE_DIALOG",
                                                            "_NET_CLOSE_WINDOW",
                                                            "_NET_WM_STATE",
                                                            "_NET_WM_STATE_ABOVE",
                                                            "_NET_ACTIVE_WINDOW"};

// EWMH source indication for requests of a pager or taskbar: the window manager applies them
// without its focus-stealing prevention, as the desktop's foreground rules are bypassed
// elsewhere.
constexpr long kSourcePager = 2;
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kWmStateNormal = 1;
constexpr long kWmStateIconic = 3;

struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    std::unique_ptr<unsigned char, XFreeDeleter> data;
};

Property read_property(Display* display, Window window, Atom name, Atom type) {
    Property property;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, LONG_MAX / 4, False, type, &property.type,
                           &property.format, &property.count, &after, &data) != Success) {
        return {};
    }
    property.data.reset(data);
    return property;
}

// Format-32 items, which Xlib hands out as longs.
std::vector<unsigned long> read_longs(Display* display, Window window, Atom name, Atom type) {
    const Property property = read_property(display, window, name, type);
    if (property.format != 32 || !property.data) return {};
    const auto* items = reinterpret_cast<const unsigned long*>(property.data.get());
    return {items, items + property.count};
}

std::string latin1_to_utf8(const unsigned char* text, unsigned long length) {
    std::string out;
    out.reserve(length);
    for (unsigned long i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string legacy_title(Display* display, Window window, Atom utf8) {
    const Property property = read_property(display, window, XA_WM_NAME, AnyPropertyType);
    if (property.format != 8 || !property.data) return {};
    const unsigned char* bytes = property.data.get();
    if (property.type == utf8) {
        return {reinterpret_cast<const char*>(bytes), property.count};
    }
    if (property.type == XA_STRING) return latin1_to_utf8(bytes, property.count);
    // COMPOUND_TEXT and other encodings: Xlib's converter.
    XTextProperty text{const_cast<unsigned char*>(bytes), property.type, property.format,
                       property.count};
    char** list = nullptr;
    int items = 0;
    std::string out;
    if (Xutf8TextPropertyToTextList(display, &text, &list, &items) >= Success && list) {
        if (items > 0 && list[0] != nullptr) out = list[0];
        XFreeStringList(list);
    }
    return out;
}

}  // namespace

struct X11Desktop::Connection {
    Display* display = nullptr;
    Window root = None;
    int screen = 0;
    std::array<Atom, kAtomCount> atoms{};

    ~Connection() {
        if (display == nullptr) return;
        release_errors(display);
        XCloseDisplay(display);
    }

    void send_to_root(Window window, Atom message, std::array<long, 5> data) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = message;
        event.xclient.format = 32;
        std::copy(data.begin(), data.end(), event.xclient.data.l);
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    void change_state(Window window, long action, Atom state) const {
        send_to_root(window, atoms[kNetWmState],
                     {action, static_cast<long>(state), 0, kSourcePager, 0});
    }

    void send_key(Window window, KeySym key) const {
        const KeyCode code = XKeysymToKeycode(display, key);
        if (code == 0) return;
        XEvent event{};
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = root;
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        event.xkey.type = KeyPress;
        XSendEvent(display, window, True, KeyPressMask, &event);
        event.xkey.type = KeyRelease;
        XSendEvent(display, window, True, KeyReleaseMask, &event);
    }

    bool visible(Window window) const {
        const auto state = read_longs(display, window, atoms[kWmState], atoms[kWmState]);
        if (!state.empty()) {
            const auto value = static_cast<long>(state.front());
            return value == kWmStateNormal || value == kWmStateIconic;
        }
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    DesktopWindow describe(Window window) const {
        DesktopWindow out;
        out.id = window;
        out.visible = visible(window);

        const auto pid = read_longs(display, window, atoms[kNetWmPid], XA_CARDINAL);
        if (!pid.empty() && pid.front() != 0) out.pid = static_cast<pid_t>(pid.front());

        const Property name = read_property(display, window, atoms[kNetWmName], atoms[kUtf8String]);
        if (name.format == 8 && name.data) {
            out.title.assign(reinterpret_cast<const char*>(name.data.get()), name.count);
        } else {
            out.title = legacy_title(display, window, atoms[kUtf8String]);
        }

        XClassHint hint{};
        if (XGetClassHint(display, window, &hint) != 0) {
            out.window_class = std::string(hint.res_name ? hint.res_name : "") + " " +
                               (hint.res_class ? hint.res_class : "");
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }

        const auto types = read_longs(display, window, atoms[kNetWmWindowType], XA_ATOM);
        out.dialog_type = std::ranges::find(types, atoms[kNetWmWindowTypeDialog]) != types.end();

        Window owner = None;
        out.transient = XGetTransientForHint(display, window, &owner) != 0 && owner != None;
        return out;
    }
};

X11Desktop::X11Desktop(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}
X11Desktop::X11Desktop(X11Desktop&&) noexcept = default;
X11Desktop& X11Desktop::operator=(X11Desktop&&) noexcept = default;
X11Desktop::~X11Desktop() = default;

std::optional<X11Desktop> X11Desktop::open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    auto connection = std::make_unique<Connection>();
    connection->display = display;
    claim_errors(display);
    connection->screen = DefaultScreen(display);
    connection->root = RootWindow(display, connection->screen);
    XInternAtoms(display, const_cast<char**>(kAtomNames.data()), kAtomCount, False,
                 connection->atoms.data());
    return X11Desktop(std::move(connection));
}

std::vector<DesktopWindow> X11Desktop::client_windows() {
    const Connection& c = *connection_;
    claim_errors(c.display);
    std::vector<DesktopWindow> windows;
    for (unsigned long id : read_longs(c.display, c.root, c.atoms[kNetClientList], XA_WINDOW)) {
        windows.push_back(c.describe(static_cast<Window>(id)));
    }
    return windows;
}

void X11Desktop::close_window(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<Window>(id);
    // A dialog's buttons are not X windows of their own (toolkits draw them), so they cannot be
    // found and clicked one by one: Return presses the default button, space the focused one.
    c.send_key(window, XK_Return);
    c.send_key(window, XK_space);
    c.send_to_root(window, c.atoms[kNetCloseWindow], {CurrentTime, kSourcePager, 0, 0, 0});
    // Out of sight even if it ignores the close. Iconified rather than withdrawn: a withdrawn
    // window is no longer managed, and the window manager then drops the close request.
    XIconifyWindow(c.display, window, c.screen);
    XFlush(c.display);
}

void X11Desktop::minimize_and_lower(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<Window>(id);
    XIconifyWindow(c.display, window, c.screen);
    XLowerWindow(c.display, window);
    XFlush(c.display);
}

void X11Desktop::bring_to_front(XWindowId id) {
    const Connection& c = *connection_;
    const auto window = static_cast<Window>(id);
    // Mapping a managed window asks the window manager to de-iconify it (ICCCM).
    XMapWindow(c.display, window);
    c.change_state(window, kStateAdd, c.atoms[kNetWmStateAbove]);
    c.send_to_root(window, c.atoms[kNetActiveWindow], {kSourcePager, CurrentTime, 0, 0, 0});
    XRaiseWindow(c.display, window);
    c.change_state(window, kStateRemove, c.atoms[kNetWmStateAbove]);
    XFlush(c.display);
}

void X11Desktop::sync() {
    XSync(connection_->display, False);
}

}  // namespace kps::platform
