// Dismissal passes and focus restores on a private Xvfb display with openbox, over fake
// windows that look like the biometric applications' pop-ups and main windows and like other
// programs' windows.
#include <gtest/gtest.h>

#include "config_folder.h"
// After gtest and the configuration: Xlib's None macro breaks their headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/kiosk_focus.h"
#include "app/popup_dismissal.h"
#include "eventually.h"
#include "fake_window.h"
#include "recording_window.h"
#include "running_process.h"
#include "x_properties.h"
#include "x_session_suite.h"

namespace kps::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tools::eventually;

enum class Expect { Closed, Minimised, LeftAlone };

struct FakeApp {
    std::string name;
    std::string executable;  // the file name the fake program runs as
    std::vector<std::string> args;
    Expect expect;
};

// The window a root-window property such as _NET_ACTIVE_WINDOW names, or 0.
unsigned long root_window_property(Display* display, const char* name) {
    const auto items = tools::property_longs(display, DefaultRootWindow(display), name, XA_WINDOW);
    return items.size() == 1 ? items.front() : 0;
}

bool has_state(Display* display, Window window, const char* state) {
    const auto names = tools::property_atom_names(display, window, "_NET_WM_STATE");
    return std::ranges::find(names, state) != names.end();
}

class PopupDismissalX11 : public tools::XSessionSuite {
  protected:
    void SetUp() override {
        XSessionSuite::SetUp();
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        bin_dir_ = fs::temp_directory_path() / ("kps-popups-" + std::to_string(getpid()));
        fs::create_directories(bin_dir_);
    }
    void TearDown() override {
        apps_.clear();
        if (display_ != nullptr) XCloseDisplay(display_);
        fs::remove_all(bin_dir_);
    }

    // Starts the fake program under `executable`'s name and returns its window.
    Window start(const std::string& executable, const std::vector<std::string>& args) {
        const fs::path program = bin_dir_ / executable;
        if (!fs::exists(program)) fs::copy_file(KPS_FAKE_POPUP_PATH, program);
        std::vector<std::string> argv = {program.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        auto child = std::make_unique<tools::RunningProcess>(argv);
        EXPECT_TRUE(child->started()) << executable;
        const auto line = child->wait_for_line("ready ", tools::kReadyLimit);
        EXPECT_TRUE(line) << executable << " showed no window";
        apps_.push_back(std::move(child));
        return line ? std::stoul(line->substr(6)) : None;
    }

    Display* display_ = nullptr;
    fs::path bin_dir_;
    std::vector<std::unique_ptr<tools::RunningProcess>> apps_;
};

TEST_F(PopupDismissalX11, ClosesPopupsMinimisesBiometricAppsAndRaisesTheKiosk) {
    const std::vector<FakeApp> fakes = {
        {"FRISTA main window",
         "frista.exe",
         {"--title", "FRISTA - BPJS Kesehatan"},
         Expect::Minimised},
        {"FRISTA result pop-up",
         "frista.exe",
         {"--title", "Hasil Pengenalan Wajah"},
         Expect::Closed},
        {"FRISTA owned pop-up", "frista.exe", {"--title", "Frista", "--owned"}, Expect::Closed},
        {"fingerprint app with a result title",
         "After.exe",
         {"--title", "Hasil Verifikasi"},
         Expect::Minimised},
        {"fingerprint title in another program",
         "viewer",
         {"--title", "Registrasi Sidik Jari"},
         Expect::Minimised},
        {"standard dialog with info",
         "zenity",
         {"--title", "Info BPJS", "--dialog"},
         Expect::Closed},
        {"standard dialog with only peringatan",
         "zenity",
         {"--title", "Peringatan", "--dialog"},
         Expect::LeftAlone},
        {"result window of another program",
         "viewer",
         {"--title", "Penghasilan Bulanan"},
         Expect::Closed},
        {"window without a process id",
         "viewer",
         {"--title", "Hasil Cetak", "--no-pid"},
         Expect::Closed},
        {"ordinary window", "editor", {"--title", "Catatan"}, Expect::LeftAlone},
    };
    std::vector<Window> windows;
    for (const FakeApp& fake : fakes) {
        windows.push_back(start(fake.executable, fake.args));
        ASSERT_NE(windows.back(), None) << fake.name;
    }

    // The kiosk's own window, titled like a result pop-up: it must never be closed. The pass
    // finds it in the window manager's list, so it waits until the window is listed there.
    const Window kiosk = tools::create_fake_window(display_, {.title = "Hasil Kiosk"});
    ASSERT_TRUE(eventually([&] { return tools::is_shown_and_listed(display_, kiosk); }));
    // Something else is active before the pass: the window manager activates a new window as
    // it lists it, and the test must show that the pass, not the mapping, brings the kiosk back.
    XSetInputFocus(display_, windows.back(), RevertToParent, CurrentTime);
    XSync(display_, False);
    ASSERT_TRUE(eventually([&] {
        return root_window_property(display_, "_NET_ACTIVE_WINDOW") == windows.back();
    })) << "the ordinary window did not take the focus";

    auto desktop = platform::X11Desktop::open();
    ASSERT_TRUE(desktop);
    dismiss_popup_dialogs(*desktop, std::nullopt);

    for (size_t i = 0; i < fakes.size(); ++i) {
        const FakeApp& fake = fakes[i];
        switch (fake.expect) {
            case Expect::Closed:
                EXPECT_EQ(apps_[i]->wait_exit(tools::kReadyLimit), std::optional<int>(0))
                    << fake.name << " was not asked to close";
                break;
            case Expect::Minimised:
                EXPECT_TRUE(eventually([&] { return tools::wm_state(display_, windows[i]) == 3; }))
                    << fake.name << " was not minimised";
                break;
            case Expect::LeftAlone:
                break;
        }
    }
    // Everything has settled once the kiosk is active.
    EXPECT_TRUE(eventually([&] {
        return root_window_property(display_, "_NET_ACTIVE_WINDOW") == kiosk;
    })) << "the kiosk window was not brought to the front";
    for (size_t i = 0; i < fakes.size(); ++i) {
        if (fakes[i].expect != Expect::LeftAlone) continue;
        EXPECT_EQ(tools::wm_state(display_, windows[i]), 1) << fakes[i].name;
        EXPECT_FALSE(apps_[i]->wait_exit(0ms)) << fakes[i].name << " was closed";
    }
    EXPECT_TRUE(tools::is_shown_and_listed(display_, kiosk));
    // Keep-above is asked for before the activation and cleared after it.
    EXPECT_TRUE(eventually([&] { return !has_state(display_, kiosk, "_NET_WM_STATE_ABOVE"); }))
        << "the pass must leave the kiosk window without keep-above";
}

TEST_F(PopupDismissalX11, AMinimisedKioskIsRestoredAndTheGivenWindowIsUsed) {
    const Window kiosk = tools::create_fake_window(display_, {.title = "KPS"});
    const Window other = tools::create_fake_window(display_, {.title = "Lain"});
    ASSERT_TRUE(eventually([&] {
        return tools::wm_state(display_, kiosk) == 1 && tools::wm_state(display_, other) == 1;
    }));
    XIconifyWindow(display_, kiosk, DefaultScreen(display_));
    XSync(display_, False);
    ASSERT_TRUE(eventually([&] { return tools::wm_state(display_, kiosk) == 3; }));

    auto desktop = platform::X11Desktop::open();
    ASSERT_TRUE(desktop);
    // Both windows belong to this process; the handle given decides which one is the kiosk.
    dismiss_popup_dialogs(*desktop, kiosk);
    EXPECT_TRUE(eventually([&] {
        return tools::wm_state(display_, kiosk) == 1 &&
               root_window_property(display_, "_NET_ACTIVE_WINDOW") == kiosk;
    }));
    EXPECT_EQ(tools::wm_state(display_, other), 1);
}

TEST_F(PopupDismissalX11, RequestsOnAVanishedWindowAreHarmless) {
    const Window gone = tools::create_fake_window(display_, {.title = "Hasil"});
    XDestroyWindow(display_, gone);
    XSync(display_, False);

    auto desktop = platform::X11Desktop::open();
    ASSERT_TRUE(desktop);
    desktop->close_window(gone);
    desktop->minimize_and_lower(gone);
    desktop->bring_to_front(gone);
    desktop->sync();
    // Still alive and still working.
    const Window kiosk = tools::create_fake_window(display_, {.title = "KPS"});
    ASSERT_TRUE(eventually([&] { return tools::is_shown_and_listed(display_, kiosk); }));
    dismiss_popup_dialogs(*desktop, std::nullopt);
    EXPECT_TRUE(
        eventually([&] { return root_window_property(display_, "_NET_ACTIVE_WINDOW") == kiosk; }));
}

TEST_F(PopupDismissalX11, PassesRepeatOverAboutThreeSeconds) {
    // A pop-up that appears after the first pass is still caught by a later one. The early
    // pop-up's exit marks the first pass; the late one is this test's own window, without a
    // program to start, so a slow start on a loaded machine cannot put it after the last pass.
    start("frista.exe", {"--title", "Konfirmasi"});
    ASSERT_EQ(apps_.size(), 1u);
    const auto begin = std::chrono::steady_clock::now();
    std::thread passes([] { run_popup_dismiss_thread(std::nullopt); });
    EXPECT_EQ(apps_[0]->wait_exit(tools::kReadyLimit), std::optional<int>(0));
    const Window late =
        tools::create_fake_window(display_, {.title = "Hasil Konfirmasi", .names_pid = false});
    passes.join();
    const auto took = std::chrono::steady_clock::now() - begin;
    // The passes are over and synced: a close request sent to the late window is here by now.
    XSync(display_, False);
    XEvent request;
    EXPECT_TRUE(XCheckTypedWindowEvent(display_, late, ClientMessage, &request))
        << "the late pop-up was not asked to close";
    EXPECT_GE(took, 3s);
    EXPECT_LT(took, 6s);
}

TEST_F(PopupDismissalX11, FocusRestoresWithinASecondEachMakeAllTheirPasses) {
    // Restores close together, as when the page asks again while a warm-up's restore is still
    // clearing pop-ups: their dismissal threads connect at the same moment and their passes
    // interleave, and each thread makes its 13 passes.
    testing::ConfigFolder folder;
    const Window kiosk = tools::create_fake_window(display_, {.title = "KPS"});
    // A pop-up that ignores being asked to close, so every pass of every thread asks again.
    const Window popup =
        tools::create_fake_window(display_, {.title = "Hasil Verifikasi", .names_pid = false});
    ASSERT_TRUE(eventually([&] {
        return tools::is_shown_and_listed(display_, kiosk) &&
               tools::is_shown_and_listed(display_, popup);
    }));

    constexpr int kRestores = 4;
    constexpr int kPassesEach = 13;
    // Shared with the detached threads, which may outlive a failed wait.
    auto ended = std::make_shared<std::atomic<int>>(0);
    tools::RecordingWindow window;
    for (int restore = 0; restore < kRestores; ++restore) {
        restore_kiosk_focus(window, [ended](std::optional<platform::XWindowId> native) {
            run_popup_dismiss_thread(native);
            ++*ended;
        });
    }
    ASSERT_TRUE(eventually([&] { return *ended == kRestores; }))
        << *ended << " of " << kRestores << " dismissal threads ended";

    const Atom delete_window = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    int close_requests = 0;
    EXPECT_TRUE(eventually([&] {
        XEvent event;
        while (XCheckTypedWindowEvent(display_, popup, ClientMessage, &event)) {
            if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window) ++close_requests;
        }
        return close_requests >= kRestores * kPassesEach;
    })) << close_requests
        << " close requests from " << kRestores << " restores";
    EXPECT_TRUE(eventually([&] {
        return root_window_property(display_, "_NET_ACTIVE_WINDOW") == kiosk;
    })) << "the kiosk window was not brought to the front";
}

}  // namespace
}  // namespace kps::app
