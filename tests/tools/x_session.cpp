#include "x_session.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <thread>

namespace kps::tools {
namespace {

// Waits until the window manager manages new windows: a probe window gets its WM_STATE.
bool window_manager_ready(const std::string& display_name, RunningProcess& window_manager) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) return false;
    const Window probe =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display, probe);
    XSync(display, False);
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    bool managed = false;
    const auto deadline = std::chrono::steady_clock::now() + kReadyLimit;
    while (!managed && std::chrono::steady_clock::now() < deadline &&
           !window_manager.wait_exit(std::chrono::milliseconds(0))) {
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
    std::unique_ptr<XSession> session(new XSession());
    // Each server asks for a display number of its own. Servers left to pick the first free
    // number themselves (-displayfd alone) at the same moment can take one number, and the
    // loser's exit can take the winner's socket with it; a number asked for outright is locked
    // before any socket is made, and a number already held makes Xvfb end at once, so the next
    // one is tried. Xvfb writes the number to standard output once it accepts connections. Both
    // programs die with the test program (setpriv --pdeathsig): left behind, they would hold
    // ctest's output open until its time-out.
    std::optional<std::string> number;
    for (int attempt = 0; attempt < 20 && (!number || number->empty()); ++attempt) {
        const std::string asked = ":" + std::to_string(1000 + (getpid() + attempt * 37) % 4000);
        auto& server = session->server_.emplace(std::vector<std::string>{
            "setpriv", "--pdeathsig", "KILL", "--", "Xvfb", asked, "-displayfd", "1", "-screen",
            "0", "1280x800x24", "-nolisten", "tcp"});
        number = server.started() ? server.wait_for_line("", kReadyLimit) : std::nullopt;
    }
    if (!number || number->empty()) {
        error = "Xvfb did not start (is the xvfb package installed?)";
        return nullptr;
    }
    session->display_ = ":" + *number;
    session->env_.set("DISPLAY", session->display_);

    auto& window_manager = session->window_manager_.emplace(std::vector<std::string>{
        "setpriv", "--pdeathsig", "KILL", "--", "openbox", "--sm-disable"});
    if (!window_manager.started() || !window_manager_ready(session->display_, window_manager)) {
        error = "openbox did not take over display " + session->display_ +
                " (is the openbox package installed?)";
        return nullptr;
    }
    return session;
}

}  // namespace kps::tools
