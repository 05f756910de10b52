#include "platform/gtk_kiosk_window.h"

#include <gdk/gdkx.h>

#include <chrono>
#include <future>

#include "platform/main_thread.h"

namespace kps::platform {
namespace {

std::optional<std::uint64_t> x11_id(GtkWindow* window) {
    if (window == nullptr) return std::nullopt;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return std::nullopt;
    return static_cast<std::uint64_t>(gdk_x11_window_get_xid(gdk_window));
}

}  // namespace

GtkKioskWindow::GtkKioskWindow(std::string label, GtkWindow* window)
    : label_(std::move(label)), window_(window) {}

void GtkKioskWindow::forget() {
    alive_ = false;
    window_ = nullptr;
}

bool GtkKioskWindow::apply(std::function<void(GtkWindow*)> operation) {
    if (on_main_thread()) {
        if (window_ == nullptr) return false;
        operation(window_);
        return true;
    }
    if (!alive_) return false;
    post_to_main([self = shared_from_this(), operation = std::move(operation)] {
        if (self->window_ != nullptr) operation(self->window_);
    });
    return true;
}

bool GtkKioskWindow::set_fullscreen(bool enable) {
    return apply([enable](GtkWindow* w) {
        if (enable) {
            gtk_window_fullscreen(w);
        } else {
            gtk_window_unfullscreen(w);
        }
    });
}

bool GtkKioskWindow::set_decorations(bool enable) {
    return apply([enable](GtkWindow* w) { gtk_window_set_decorated(w, enable); });
}

bool GtkKioskWindow::maximize() {
    return apply([](GtkWindow* w) { gtk_window_maximize(w); });
}

bool GtkKioskWindow::set_always_on_top(bool enable) {
    return apply([enable](GtkWindow* w) { gtk_window_set_keep_above(w, enable); });
}

bool GtkKioskWindow::show() {
    return apply([](GtkWindow* w) { gtk_widget_show(GTK_WIDGET(w)); });
}

bool GtkKioskWindow::unminimize() {
    return apply([](GtkWindow* w) { gtk_window_deiconify(w); });
}

bool GtkKioskWindow::set_focus() {
    return apply([](GtkWindow* w) {
        // A real server timestamp: window managers refuse activation requests without one.
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
        const guint32 time = gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)
                                 ? gdk_x11_get_server_time(gdk_window)
                                 : GDK_CURRENT_TIME;
        gtk_window_present_with_time(w, time);
    });
}

std::optional<std::uint64_t> GtkKioskWindow::native_handle() {
    if (on_main_thread()) return x11_id(window_);
    if (!alive_) return std::nullopt;
    auto answer = std::make_shared<std::promise<std::optional<std::uint64_t>>>();
    auto future = answer->get_future();
    post_to_main([self = shared_from_this(), answer] { answer->set_value(x11_id(self->window_)); });
    // The loop answers within one iteration; a loop that has stopped never will.
    if (future.wait_for(std::chrono::seconds(2)) != std::future_status::ready) return std::nullopt;
    return future.get();
}

}  // namespace kps::platform
