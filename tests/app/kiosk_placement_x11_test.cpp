// The kiosk program itself on a private Xvfb display with openbox: the stored `location`
// decides between the frameless full-screen kiosk and the framed maximised window, as the
// window manager sees it through the window's X11 properties.
#include <gtest/gtest.h>

#include "config_folder.h"
#include "running_process.h"
// After these: Xlib's None macro breaks gtest's and the configuration's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "x_properties.h"
#include "x_session_suite.h"

namespace kps::app {
namespace {

using namespace std::chrono_literals;

struct Placement {
    std::vector<std::string> state;    // _NET_WM_STATE
    std::vector<unsigned long> frame;  // _NET_FRAME_EXTENTS: left, right, top, bottom
    std::vector<unsigned long> motif;  // _MOTIF_WM_HINTS: flags, functions, decorations, ...
    int width = 0;
    int height = 0;

    bool has(const std::string& atom) const { return std::ranges::count(state, atom) > 0; }
    bool framed() const {
        return frame.size() == 4 && std::ranges::any_of(frame, [](auto e) { return e > 0; });
    }
    // The program asked for no decorations (Motif hints flag 2 with decorations 0).
    bool undecorated() const { return motif.size() >= 3 && (motif[0] & 2) && motif[2] == 0; }
};

Placement read_placement(Display* display, Window window) {
    Placement p;
    p.state = tools::property_atom_names(display, window, "_NET_WM_STATE");
    p.frame = tools::property_longs(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    p.motif = tools::property_longs(display, window, "_MOTIF_WM_HINTS",
                                    XInternAtom(display, "_MOTIF_WM_HINTS", False));
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        p.width = attributes.width;
        p.height = attributes.height;
    }
    return p;
}

std::string describe(const Placement& p) {
    std::string text = "state:";
    for (const auto& s : p.state) text += " " + s;
    text += "; frame:";
    for (auto e : p.frame) text += " " + std::to_string(e);
    text += "; size " + std::to_string(p.width) + "x" + std::to_string(p.height);
    return text;
}

class KioskPlacementX11 : public tools::XSessionSuite {
  protected:
    // Starts the kiosk with `location` stored, waits for its placement log line and its
    // window, and returns the placement once `settled` holds (or when the start-up wait is
    // over: the window manager and GTK apply the placement in several steps).
    template <typename Settled>
    Placement run_kiosk(const std::string& location, const std::string& log_line, Settled settled) {
        testing::ConfigFolder folder;
        config::AppConfig config = config::default_app_config();
        config.hospital.location = location;
        config.biometric.reset();  // no start-up warm-up in this test
        folder.store(config);

        tools::RunningProcess kiosk({KPS_KIOSK_PATH}, folder.kiosk_env());
        EXPECT_TRUE(kiosk.started());
        EXPECT_TRUE(kiosk.wait_for_line(log_line, tools::kReadyLimit))
            << "no placement line for " << location;

        Display* display = XOpenDisplay(nullptr);
        EXPECT_NE(display, nullptr);
        if (display == nullptr) return {};
        Window window = None;
        Placement placement;
        const auto deadline = std::chrono::steady_clock::now() + tools::kReadyLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (window == None) window = tools::client_window_of(display, kiosk.pid());
            if (window != None) {
                placement = read_placement(display, window);
                if (settled(placement)) break;
            }
            std::this_thread::sleep_for(50ms);
        }
        XCloseDisplay(display);
        EXPECT_NE(window, None) << "the kiosk showed no window";
        return placement;
    }
};

TEST_F(KioskPlacementX11, KpsGivesAFramelessFullScreenWindow) {
    const Placement p = run_kiosk(
        " KPS ",
        "[VESTRA-BACKEND] 🖥️ Lokasi KPS terdeteksi: Mengaktifkan Kiosk Mode (Fullscreen)...",
        [](const Placement& p) {
            return p.has("_NET_WM_STATE_FULLSCREEN") && !p.framed() && p.undecorated();
        });
    EXPECT_TRUE(p.has("_NET_WM_STATE_FULLSCREEN")) << describe(p);
    EXPECT_TRUE(p.undecorated()) << describe(p);
    EXPECT_FALSE(p.framed()) << describe(p);
    EXPECT_FALSE(p.has("_NET_WM_STATE_ABOVE")) << describe(p);
    EXPECT_EQ(p.width, 1280) << describe(p);
    EXPECT_EQ(p.height, 800) << describe(p);
}

TEST_F(KioskPlacementX11, AdmisiGivesAFramedMaximisedWindow) {
    const Placement p = run_kiosk(
        "admisi",
        "[VESTRA-BACKEND] 🖥️ Lokasi Admisi terdeteksi: Mengaktifkan Windowed Mode...",
        [](const Placement& p) {
            return p.has("_NET_WM_STATE_MAXIMIZED_VERT") && p.has("_NET_WM_STATE_MAXIMIZED_HORZ") &&
                   p.framed() && !p.undecorated();
        });
    EXPECT_TRUE(p.has("_NET_WM_STATE_MAXIMIZED_VERT")) << describe(p);
    EXPECT_TRUE(p.has("_NET_WM_STATE_MAXIMIZED_HORZ")) << describe(p);
    EXPECT_FALSE(p.has("_NET_WM_STATE_FULLSCREEN")) << describe(p);
    EXPECT_FALSE(p.undecorated()) << describe(p);
    EXPECT_TRUE(p.framed()) << describe(p);
    EXPECT_FALSE(p.has("_NET_WM_STATE_ABOVE")) << describe(p);
}

}  // namespace
}  // namespace kps::app
