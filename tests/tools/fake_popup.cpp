// kps-fake-popup --title T [--instance I] [--class C] [--dialog] [--owned] [--no-pid]:
// shows one window described like another program's, prints "ready <window id>" once the
// window manager manages it, and ends with exit status 0 when asked to close the window.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "eventually.h"
#include "fake_window.h"

int main(int argc, char** argv) {
    kps::tools::FakeWindowSpec spec;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--title") {
            spec.title = next, ++i;
        } else if (arg == "--instance") {
            spec.instance = next, ++i;
        } else if (arg == "--class") {
            spec.window_class = next, ++i;
        } else if (arg == "--dialog") {
            spec.dialog = true;
        } else if (arg == "--owned") {
            spec.owned = true;
        } else if (arg == "--no-pid") {
            spec.names_pid = false;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 3;
    }
    const Window window = kps::tools::create_fake_window(display, spec);
    if (!kps::tools::eventually([&] { return kps::tools::is_shown_and_listed(display, window); })) {
        std::fprintf(stderr, "the window manager never managed the window\n");
        return 4;
    }
    std::printf("ready %lu\n", window);
    std::fflush(stdout);

    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    while (true) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage &&
            static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
            XCloseDisplay(display);
            return 0;
        }
    }
}
