#include "x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace kps::tools {
namespace {

// Waits until the window manager manages new windows: a probe window gets its WM_STATE.
bool window_manager_ready(const std::string& display_name) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) return false;
    const Window probe =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display, probe);
    XSync(display, False);
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    bool managed = false;
    for (int i = 0; i < 500 && !managed; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        managed = XGetWindowProperty(display, probe, wm_state, 0, 2, False, wm_state, &type,
                                     &format, &count, &after, &data) == Success &&
                  count > 0;
        if (data != nullptr) XFree(data);
        if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return managed;
}

}  // namespace

std::unique_ptr<XSession> XSession::start(std::string& error) {
    int ready_pipe[2];
    if (pipe2(ready_pipe, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return nullptr;
    }
    auto server = ChildProcess::start({"Xvfb", "-displayfd", std::to_string(ready_pipe[1]),
                                       "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                                      {}, ready_pipe[1]);
    close(ready_pipe[1]);
    if (!server) {
        close(ready_pipe[0]);
        error = "Xvfb could not be started (is the xvfb package installed?)";
        return nullptr;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(ready_pipe[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(ready_pipe[0]);
    if (number.empty()) {
        error = "Xvfb did not report a display number";
        return nullptr;
    }
    std::unique_ptr<XSession> session(new XSession(std::move(*server), ":" + number));
    setenv("DISPLAY", session->display_.c_str(), 1);

    auto window_manager = ChildProcess::start({"openbox", "--sm-disable"});
    if (!window_manager) {
        error = "openbox could not be started (is the openbox package installed?)";
        return nullptr;
    }
    session->window_manager_.emplace(std::move(*window_manager));
    if (window_manager_ready(session->display_)) return session;
    error = "openbox did not take over display " + session->display_;
    return nullptr;
}

}  // namespace kps::tools
