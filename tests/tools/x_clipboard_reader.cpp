#include "x_clipboard_reader.h"

#include <X11/Xlib.h>

#include <chrono>

#include "x_clipboard_text.h"

namespace kps::tools {

XClipboardReader::XClipboardReader() : thread_([this] { run(); }) {}

XClipboardReader::~XClipboardReader() {
    stop();
}

void XClipboardReader::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::vector<std::string> XClipboardReader::texts() {
    std::lock_guard lock(mutex_);
    return texts_;
}

void XClipboardReader::run() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    ready_ = true;
    Window last_owner = None;
    while (!stop_) {
        const Window owner = XGetSelectionOwner(display, clipboard);
        if (owner != None && owner != last_owner) {
            if (auto text = clipboard_text(display, window)) {
                std::lock_guard lock(mutex_);
                texts_.push_back(*text);
            } else {
                ++refusals_;
            }
        }
        last_owner = owner;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(display);
}

}  // namespace kps::tools
