// A stand-in for the insurer's face-recognition application FRISTA as a Linux program. It shows
// a login form (user box, password box, login button; Tab moves the focus, a click focuses a
// box, Control+A or Shift+Home selects its text, End drops the selection, BackSpace deletes the
// selection or the last character, Control+V pastes CLIPBOARD into it), then a dashboard
// with a card-number box, and appends what it received to the file KPS_FAKE_BIO_LOG:
//   start env=<BIOMETRIC_* variables it was given, or "none">
//   login user=<u> password=<p> ok|rejected
//   dashboard
//   card <text>            the card box's text after each paste
//   enter card=<text>      Return pressed on the dashboard
//   enter login            Return pressed on the login form
//   popup closed           the result pop-up was asked to close
// It replaces its login window by its dashboard window.
// KPS_FAKE_BIO_START=dashboard starts logged in, =hidden runs without any window.
// KPS_FAKE_BIO_REJECT=1 refuses every login, KPS_FAKE_BIO_PASSWORD=<p> every login with
// another password: the login form stays as it was, with an owned warning pop-up.
// KPS_FAKE_BIO_RESULT_POPUP=1 shows FRISTA's "Hasil Pengenalan Wajah" pop-up beside its dashboard.
// KPS_FAKE_BIO_NO_PASTE=1 ignores Control+V: nothing is pasted.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Box {
    std::string name;
    double left, top, right, bottom;  // fractions of the window's size
};

enum class View { Login, Dashboard, Popup, Warning };

struct AppWindow {
    View screen;
    std::vector<Box> boxes;  // in Tab order
    size_t focus = 0;
    std::map<std::string, std::string> text;
};

bool reject = false;
std::string accepted_password;  // empty: any
bool result_popup = false;
bool no_paste = false;
std::string log_path;
Display* display = nullptr;
std::map<Window, AppWindow> windows;
Atom clipboard, utf8, paste_property, delete_window;

void record(const std::string& line) {
    if (log_path.empty()) return;
    std::ofstream(log_path, std::ios::app) << line << '\n';
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void set_atom_property(Window window, const char* name, const char* value) {
    const Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&atom), 1);
}

Window open_window(const std::string& title, int width, int height, View screen,
                   std::vector<Box> boxes, Window owner = None, bool map = true) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, width,
                                              height, 0, 0, 0xf0f0f0);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XStoreName(display, window, title.c_str());
    std::string instance = "frista.exe";
    std::string window_class = "Wine";
    XClassHint hint{instance.data(), window_class.data()};
    XSetClassHint(display, window, &hint);
    XWMHints wm_hints{};
    wm_hints.flags = InputHint;
    wm_hints.input = True;
    XSetWMHints(display, window, &wm_hints);
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    if (owner != None) {
        XSetTransientForHint(display, window, owner);
        set_atom_property(window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    }
    XSetWMProtocols(display, window, &delete_window, 1);
    XSelectInput(display, window, KeyPressMask | ButtonPressMask | StructureNotifyMask);
    if (map) XMapWindow(display, window);
    windows[window] = AppWindow{screen, std::move(boxes)};
    return window;
}

void show_login() {
    open_window("Login FRISTA", 600, 400, View::Login,
                {{"user", 0.30, 0.38, 0.70, 0.46},
                 {"password", 0.30, 0.52, 0.70, 0.60},
                 {"button", 0.40, 0.70, 0.60, 0.78}});
}

void show_dashboard() {
    record("dashboard");
    // The result pop-up of an earlier recognition is already up when the dashboard shows, as
    // with the real application: it is mapped (and managed) first.
    const Window dashboard = open_window("FRISTA - Pengenalan Wajah", 900, 500, View::Dashboard,
                                         {{"card", 0.30, 0.45, 0.70, 0.55}}, None, false);
    if (result_popup) {
        open_window("Hasil Pengenalan Wajah", 300, 200, View::Popup, {}, dashboard);
        XSync(display, False);
    }
    XMapWindow(display, dashboard);
}

void submit_login(Window window) {
    AppWindow& app = windows[window];
    const bool ok =
        !reject && (accepted_password.empty() || app.text["password"] == accepted_password);
    record("login user=" + app.text["user"] + " password=" + app.text["password"] +
           (ok ? " ok" : " rejected"));
    if (!ok) {
        open_window("Peringatan", 300, 150, View::Warning, {}, window);
        return;
    }
    windows.erase(window);
    XDestroyWindow(display, window);
    show_dashboard();
}

void on_click(Window window, int x, int y) {
    auto found = windows.find(window);
    if (found == windows.end()) return;
    AppWindow& app = found->second;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    const double fx = static_cast<double>(x) / attributes.width;
    const double fy = static_cast<double>(y) / attributes.height;
    for (size_t i = 0; i < app.boxes.size(); ++i) {
        const Box& box = app.boxes[i];
        if (fx < box.left || fx > box.right || fy < box.top || fy > box.bottom) continue;
        app.focus = i;
        if (box.name == "button") submit_login(window);
        return;
    }
}

void on_key(XKeyEvent& event) {
    auto found = windows.find(event.window);
    if (found == windows.end()) {
        // Keys go to the focus window; the app's boxes live in its own top-level windows.
        return;
    }
    AppWindow& app = found->second;
    const KeySym sym = XLookupKeysym(&event, 0);
    const bool control = (event.state & ControlMask) != 0;
    const bool shift = (event.state & ShiftMask) != 0;
    if (app.boxes.empty()) return;
    std::string& text = app.text[app.boxes[app.focus].name];
    if (sym == XK_Tab) {
        app.focus = (app.focus + 1) % app.boxes.size();
    } else if (sym == XK_Return) {
        if (app.screen == View::Login) {
            record("enter login");
            submit_login(event.window);
        } else {
            record("enter card=" + app.text["card"]);
        }
    } else if ((control && sym == XK_a) || (shift && sym == XK_Home)) {
        // The caret stays at the end of the text: either selects all of it.
        app.text["#selected"] = "1";
    } else if (sym == XK_End) {
        app.text["#selected"].clear();
    } else if (sym == XK_BackSpace) {
        if (app.text["#selected"] == "1") {
            text.clear();
        } else if (!text.empty()) {
            text.pop_back();
        }
        app.text["#selected"].clear();
    } else if (control && sym == XK_v && !no_paste) {
        XConvertSelection(display, clipboard, utf8, paste_property, event.window, event.time);
    }
}

void on_pasted(XSelectionEvent& event) {
    auto found = windows.find(event.requestor);
    if (found == windows.end() || event.property == None) return;
    AppWindow& app = found->second;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, event.requestor, paste_property, 0, 1 << 16, True, AnyPropertyType,
                       &type, &format, &count, &after, &data);
    if (data != nullptr && !app.boxes.empty()) {
        const std::string name = app.boxes[app.focus].name;
        app.text[name] += std::string(reinterpret_cast<char*>(data), count);
        if (name == "card") record("card " + app.text[name]);
    }
    if (data != nullptr) XFree(data);
}

}  // namespace

int main() {
    log_path = env("KPS_FAKE_BIO_LOG");
    reject = env("KPS_FAKE_BIO_REJECT") == "1";
    accepted_password = env("KPS_FAKE_BIO_PASSWORD");
    result_popup = env("KPS_FAKE_BIO_RESULT_POPUP") == "1";
    no_paste = env("KPS_FAKE_BIO_NO_PASTE") == "1";

    std::string biometric;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("BIOMETRIC_")) continue;
        biometric += (biometric.empty() ? "" : ",") + text.substr(0, text.find('='));
    }
    record("start env=" + (biometric.empty() ? std::string("none") : biometric));

    const std::string start = env("KPS_FAKE_BIO_START");
    if (start == "hidden") {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    // A request about a window that has just gone (a paste into the closed login window) must
    // not end the program, as Xlib's default handler would.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return 3;
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    paste_property = XInternAtom(display, "KPS_FAKE_PASTE", False);
    delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (start == "dashboard") {
        show_dashboard();
    } else {
        show_login();
    }
    XFlush(display);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case ButtonPress:
                on_click(event.xbutton.window, event.xbutton.x, event.xbutton.y);
                break;
            case KeyPress:
                on_key(event.xkey);
                break;
            case SelectionNotify:
                on_pasted(event.xselection);
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
                    auto found = windows.find(event.xclient.window);
                    if (found != windows.end() && found->second.screen == View::Popup) {
                        record("popup closed");
                    }
                    windows.erase(event.xclient.window);
                    XDestroyWindow(display, event.xclient.window);
                    if (windows.empty()) return 0;
                }
                break;
            default:
                break;
        }
        XFlush(display);
    }
}
