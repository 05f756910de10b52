// The kiosk on a private Xvfb display with openbox: when its page's web content process is
// killed, the kiosk keeps running, starts a new one, and the page loads and paints again
// instead of staying frozen on its last picture.
#include <gtest/gtest.h>
#include <signal.h>

#include "config_folder.h"
#include "eventually.h"
#include "running_process.h"
// After these: Xlib's None macro breaks gtest's and the configuration's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "x_properties.h"
#include "x_session.h"

namespace kps::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The kiosk's child process running the page, found by its command name.
std::optional<pid_t> web_process_of(pid_t kiosk) {
    std::error_code ec;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(kiosk) + "/task", ec)) {
        std::ifstream children(task.path() / "children");
        pid_t child;
        while (children >> child) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name == "WebKitWebProces") return child;
        }
    }
    return std::nullopt;
}

// More than the empty view's single colour shows in the window.
bool painted(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    std::set<unsigned long> colours;
    for (int y = 0; y < attributes.height && colours.size() <= 2; y += 4) {
        for (int x = 0; x < attributes.width && colours.size() <= 2; x += 4) {
            colours.insert(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return colours.size() > 2;
}

// Every load of the page reads the settings and logs this line.
constexpr std::string_view kPageLoaded = "[VESTRA-BACKEND] Membaca konfigurasi aplikasi...";

TEST(WebProcessRecoveryX11, AKilledWebProcessIsReplacedAndThePageLoadsAgain) {
    std::string error;
    auto session = tools::XSession::start(error);
    ASSERT_NE(session, nullptr) << error;
    testing::ConfigFolder folder;
    config::AppConfig config = config::default_app_config();
    config.biometric.reset();  // no start-up warm-up in this test
    folder.store(config);
    tools::RunningProcess kiosk({KPS_KIOSK_PATH}, folder.kiosk_env());
    ASSERT_TRUE(kiosk.started());
    ASSERT_TRUE(kiosk.wait_for_line(kPageLoaded, tools::kReadyLimit)) << "the page never loaded";

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window window = None;
    ASSERT_TRUE(tools::eventually(
        [&] {
            if (window == None) window = tools::client_window_of(display, kiosk.pid());
            return window != None && painted(display, window);
        },
        100ms))
        << "the page did not paint";
    // The page's start-up calls are over before the process goes.
    std::this_thread::sleep_for(1s);
    while (kiosk.wait_for_line(kPageLoaded, 200ms)) {
    }

    const auto first = web_process_of(kiosk.pid());
    ASSERT_TRUE(first) << "no web process under the kiosk";
    ASSERT_EQ(kill(*first, SIGKILL), 0);

    EXPECT_TRUE(kiosk.wait_for_line(kPageLoaded, tools::kReadyLimit))
        << "the page was not loaded again";
    EXPECT_TRUE(tools::eventually(
        [&] {
            const auto now = web_process_of(kiosk.pid());
            return now && *now != *first;
        },
        100ms))
        << "no new web process";
    EXPECT_TRUE(tools::eventually([&] { return painted(display, window); }, 100ms))
        << "the page did not paint again";
    EXPECT_EQ(kiosk.wait_exit(0ms), std::nullopt) << "the kiosk ended";
    XCloseDisplay(display);
}

}  // namespace
}  // namespace kps::app
