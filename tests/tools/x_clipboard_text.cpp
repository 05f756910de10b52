#include "x_clipboard_text.h"

#include "eventually.h"

namespace kps::tools {

std::optional<std::string> clipboard_text(Display* display, Window requestor) {
    const Atom property = XInternAtom(display, "KPS_TEST_CLIPBOARD", False);
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False),
                      XInternAtom(display, "UTF8_STRING", False), property, requestor, CurrentTime);
    XFlush(display);
    XEvent event;
    if (!eventually(
            [&] { return XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event); })) {
        return std::nullopt;
    }
    if (event.xselection.property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, requestor, property, 0, 1 << 16, True, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    if (data == nullptr) return std::nullopt;
    std::string text(reinterpret_cast<char*>(data), count);
    XFree(data);
    return text;
}

}  // namespace kps::tools
