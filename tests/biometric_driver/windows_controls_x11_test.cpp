// The driver's view of a Windows application's controls, through its Windows helper under real
// Wine: the project's Windows stand-in for the fingerprint application (64 and 32-bit) and
// Wine's notepad, in a Wine prefix of the suite's own, on a private Xvfb display with openbox.
#include <gtest/gtest.h>
// After gtest: Xlib's None macro breaks gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_steps.h"
#include "eventually.h"
#include "run_process.h"
#include "running_process.h"
#include "scoped_env.h"
#include "windows_controls.h"
#include "wine_session_suite.h"
#include "x_clipboard_text.h"
#include "x_properties.h"

namespace kps::biometric_driver {
namespace {

// The first control with that name; nullptr when none has it.
const WinControl* named(const WinWindow& window, std::string_view name) {
    const auto found = std::ranges::find(window.controls, name, &WinControl::name);
    return found != window.controls.end() ? &*found : nullptr;
}

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kUser = "petugas01";
// Characters that key senders and shells give a meaning to, and some beyond ASCII.
const std::string kPassword = "ra hasia\"'{x}+^%~ \xc3\xa9\xe2\x82\xac";
const std::string kCard = "0001234567890";

struct Width {
    const char* loader;  // Wine's own loader of that width
    const char* fake;    // the fingerprint application's stand-in
};
// Debian's `wine` script runs the 32-bit loader for every program once wine32 is installed,
// so each program is started with the loader of its own width.
const Width kWin64{KPS_WINE64_LOADER, KPS_FAKE_BIOMETRIC_WIN_DIR "/After.exe"};
const Width kWin32{KPS_WINE32_LOADER, KPS_FAKE_BIOMETRIC_WIN32_DIR "/After.exe"};

class WindowsControlsX11 : public tools::WineSessionSuite {
  protected:
    void SetUp() override {
        WineSessionSuite::SetUp();
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        log_ = prefix_->folder() / (std::string(test->name()) + ".log");
    }
    void TearDown() override {
        processes_.clear();
        for (const pid_t pid : notepad_pids_) kill(pid, SIGKILL);
        if (display_ != nullptr) XCloseDisplay(display_);
    }

    // Starts a program of the suite's Wine prefix; its process, once it has a window, and that
    // window (found by _NET_WM_PID).
    struct Started {
        pid_t pid = 0;
        Window window = None;
    };
    Started start(const std::vector<std::string>& argv,
                  std::map<std::string, std::string> env = {}) {
        env.insert(prefix_->env().begin(), prefix_->env().end());
        env["KPS_FAKE_BIO_LOG"] = log_.string();
        const auto& process =
            processes_.emplace_back(std::make_unique<tools::RunningProcess>(argv, env));
        Started started{process->pid()};
        tools::eventually([&] {
            started.window = tools::client_window_of(display_, started.pid);
            return started.window != None;
        });
        return started;
    }

    std::string log() const {
        std::ifstream file(log_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool logged(const std::string& line) const {
        return tools::eventually([&] { return log().find(line + "\n") != std::string::npos; });
    }

    // The window's controls once `name` is among them.
    std::optional<WinWindow> list_with(WindowsControls& controls, Window window,
                                       const std::string& program, const std::string& name) {
        std::optional<WinWindow> listed;
        tools::eventually([&] {
            auto found = controls.list(static_cast<std::uint32_t>(window), program);
            if (found && named(*found, name) != nullptr) listed = *found;
            return listed.has_value();
        });
        return listed;
    }

    // The X window's inside on the screen, where Wine draws the window's controls.
    platform::WindowRect x_area(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }

    void expect_shown_inside(const WinControl& control, const platform::WindowRect& area) {
        EXPECT_TRUE(control.visible && control.enabled && !control.offscreen) << control.name;
        EXPECT_GT(control.width(), 30) << control.name;
        EXPECT_GT(control.height(), 10) << control.name;
        EXPECT_GE(control.left, area.x) << control.name;
        EXPECT_GE(control.top, area.y) << control.name;
        EXPECT_LE(control.right, area.x + area.width) << control.name;
        EXPECT_LE(control.bottom, area.y + area.height) << control.name;
    }

    // The stand-in's login form and dashboard, listed and worked through the helper of its
    // width.
    void works_the_fingerprint_application(const Width& width) {
        const Started app = start({width.loader, width.fake});
        ASSERT_NE(app.window, static_cast<Window>(None)) << "the application's window did not show";
        const auto opening = std::chrono::steady_clock::now();
        auto controls = WindowsControls::open(app.pid);
        ASSERT_TRUE(controls.has_value()) << controls.error();
        const std::chrono::duration<double, std::milli> start_cost =
            std::chrono::steady_clock::now() - opening;

        const auto login = list_with(*controls, app.window, "after", "btnLogin");
        ASSERT_TRUE(login.has_value()) << "the login form was not listed";
        EXPECT_TRUE(login->visible);
        EXPECT_FALSE(login->iconic);
        const std::map<std::string, std::string> login_classes = {
            {"txtUsername", "Edit"}, {"txtPassword", "Edit"}, {"btnLogin", "Button"}};
        const auto area = x_area(app.window);
        for (const auto& [name, window_class] : login_classes) {
            const WinControl* control = named(*login, name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(control->class_name, window_class) << name;
            expect_shown_inside(*control, area);
        }
        EXPECT_LT(named(*login, "txtUsername")->bottom, named(*login, "txtPassword")->top);
        EXPECT_LT(named(*login, "txtPassword")->bottom, named(*login, "btnLogin")->top);

        ASSERT_TRUE(controls->set_text(named(*login, "txtUsername")->handle, kUser));
        ASSERT_TRUE(controls->set_text(named(*login, "txtPassword")->handle, kPassword));
        EXPECT_TRUE(logged("text txtUsername " + kUser)) << log();
        EXPECT_TRUE(logged("text txtPassword " + kPassword)) << log();
        ASSERT_TRUE(controls->click(named(*login, "btnLogin")->handle));
        EXPECT_TRUE(logged("press btnLogin")) << log();
        EXPECT_TRUE(logged("login user=" + kUser + " password=" + kPassword + " ok")) << log();

        const auto dashboard = list_with(*controls, app.window, "after", "txtpsnoka");
        ASSERT_TRUE(dashboard.has_value()) << "the dashboard was not listed";
        const std::map<std::string, std::string> dashboard_classes = {
            {"txtpsnoka", "Edit"}, {"chNoka", "Button"}, {"lblUsername", "Static"}};
        const auto grown = x_area(app.window);
        for (const auto& [name, window_class] : dashboard_classes) {
            const WinControl* control = named(*dashboard, name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(control->class_name, window_class) << name;
            expect_shown_inside(*control, grown);
        }
        EXPECT_EQ(named(*dashboard, "btnLogin"), nullptr);
        EXPECT_EQ(dashboard->handle, login->handle) << "the dashboard shows in the same window";

        const std::uint64_t card_box = named(*dashboard, "txtpsnoka")->handle;
        ASSERT_TRUE(controls->set_text(card_box, kCard));
        ASSERT_TRUE(controls->press_enter(card_box));
        EXPECT_TRUE(logged("enter txtpsnoka " + kCard)) << log();

        // What one listing costs while the helper runs.
        std::vector<double> costs;
        for (int i = 0; i < 9; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            ASSERT_TRUE(controls->list(static_cast<std::uint32_t>(app.window), "after"));
            costs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count());
        }
        std::ranges::sort(costs);
        RecordProperty("helper_start_ms", std::to_string(start_cost.count()));
        RecordProperty("list_median_ms", std::to_string(costs[costs.size() / 2]));
        std::printf("helper start %.1f ms; one listing: median %.1f ms, slowest %.1f ms\n",
                    start_cost.count(), costs[costs.size() / 2], costs.back());
    }

    // Wine's notepad, with a helper for it and the handle of its text box.
    struct Notepad {
        Started started;
        std::optional<WindowsControls> controls;
        std::uint64_t box = 0;
    };
    Notepad start_notepad() {
        processes_.push_back(std::make_unique<tools::RunningProcess>(
            std::vector<std::string>{kWin64.loader, "notepad"}, prefix_->env()));
        // The loader hands notepad to a process of its own: its window tells which. A window of
        // an earlier test's notepad, ended, may still be listed for a moment.
        Notepad notepad;
        tools::eventually([&] {
            for (unsigned long window : tools::property_longs(display_, DefaultRootWindow(display_),
                                                              "_NET_CLIENT_LIST", XA_WINDOW)) {
                XClassHint hint{};
                if (XGetClassHint(display_, window, &hint) == 0) continue;
                const bool named = std::string(hint.res_name) == "notepad.exe";
                XFree(hint.res_name);
                XFree(hint.res_class);
                const auto pid =
                    tools::property_longs(display_, window, "_NET_WM_PID", XA_CARDINAL);
                if (!named || pid.size() != 1 || kill(static_cast<pid_t>(pid.front()), 0) != 0) {
                    continue;
                }
                notepad.started = {static_cast<pid_t>(pid.front()), window};
            }
            return notepad.started.window != None;
        });
        if (notepad.started.window == None) return notepad;
        notepad_pids_.push_back(notepad.started.pid);
        auto opened = WindowsControls::open(notepad.started.pid);
        if (!opened) {
            ADD_FAILURE() << opened.error();
            return notepad;
        }
        notepad.controls.emplace(std::move(*opened));
        tools::eventually([&] {
            const auto listed = notepad.controls->list(
                static_cast<std::uint32_t>(notepad.started.window), "notepad");
            if (!listed) return false;
            for (const WinControl& control : listed->controls) {
                if (control.class_name == "Edit") notepad.box = control.handle;
            }
            return notepad.box != 0;
        });
        return notepad;
    }

    Display* display_ = nullptr;
    fs::path log_;
    std::vector<std::unique_ptr<tools::RunningProcess>> processes_;
    std::vector<pid_t> notepad_pids_;
};

TEST_F(WindowsControlsX11, SeesAndWorksThe64BitApplicationsControls) {
    works_the_fingerprint_application(kWin64);
}

TEST_F(WindowsControlsX11, SeesAndWorksThe32BitApplicationsControls) {
    if (const auto why = tools::why_no_32_bit_windows()) GTEST_SKIP() << *why;
    works_the_fingerprint_application(kWin32);
}

TEST_F(WindowsControlsX11, ControlsThatTellNoNamesAreListedWithoutNames) {
    const Started app = start({kWin64.loader, kWin64.fake}, {{"KPS_FAKE_BIO_NO_NAMES", "1"}});
    ASSERT_NE(app.window, static_cast<Window>(None));
    auto controls = WindowsControls::open(app.pid);
    ASSERT_TRUE(controls.has_value()) << controls.error();
    std::optional<WinWindow> listed;
    ASSERT_TRUE(tools::eventually([&] {
        auto found = controls->list(static_cast<std::uint32_t>(app.window), "after");
        if (found && found->controls.size() == 3) listed = *found;
        return listed.has_value();
    })) << "the login form's three controls were not listed";
    for (const WinControl& control : listed->controls) {
        EXPECT_EQ(control.name, "") << control.class_name;
    }
}

TEST_F(WindowsControlsX11, AMinimisedWindowsControlsAreOffscreen) {
    const Started app = start({kWin64.loader, kWin64.fake});
    ASSERT_NE(app.window, static_cast<Window>(None));
    auto controls = WindowsControls::open(app.pid);
    ASSERT_TRUE(controls.has_value()) << controls.error();
    ASSERT_TRUE(list_with(*controls, app.window, "after", "btnLogin").has_value());
    XIconifyWindow(display_, app.window, DefaultScreen(display_));
    XFlush(display_);
    std::optional<WinWindow> listed;
    EXPECT_TRUE(tools::eventually([&] {
        auto found = controls->list(static_cast<std::uint32_t>(app.window), "after");
        if (found && found->iconic) listed = *found;
        return listed.has_value();
    })) << "Wine did not report the window minimised";
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->controls.size(), 3u);
    for (const WinControl& control : listed->controls) {
        EXPECT_TRUE(control.offscreen) << control.name;
        EXPECT_TRUE(control.visible) << control.name;
    }
}

TEST_F(WindowsControlsX11, AnApplicationThatDoesNotAnswerFailsTheListingInItsBound) {
    const Started app = start({kWin64.loader, kWin64.fake});
    ASSERT_NE(app.window, static_cast<Window>(None));
    auto controls = WindowsControls::open(app.pid);
    ASSERT_TRUE(controls.has_value()) << controls.error();
    ASSERT_TRUE(list_with(*controls, app.window, "after", "btnLogin").has_value());

    // Stopped, the application answers nothing: the helper waits on it until it is ended.
    ASSERT_EQ(kill(app.pid, SIGSTOP), 0);
    const auto asked = std::chrono::steady_clock::now();
    const auto stalled = controls->list(static_cast<std::uint32_t>(app.window), "after");
    const auto waited = std::chrono::steady_clock::now() - asked;
    kill(app.pid, SIGCONT);
    EXPECT_FALSE(stalled.has_value()) << "a listing without the application's answers";
    EXPECT_LT(waited, 30s) << "the request was not bounded";

    EXPECT_FALSE(controls->list(static_cast<std::uint32_t>(app.window), "after"))
        << "a helper ended for not answering took another request";
    auto again = WindowsControls::open(app.pid);
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_TRUE(list_with(*again, app.window, "after", "btnLogin").has_value())
        << "the application answered no one after it went on";
}

TEST_F(WindowsControlsX11, AWindowThatIsNotTheApplicationsIsRefused) {
    Notepad notepad = start_notepad();
    ASSERT_NE(notepad.box, 0u) << "notepad's text box was not listed";
    WindowsControls* controls = &*notepad.controls;

    const auto other_program =
        controls->list(static_cast<std::uint32_t>(notepad.started.window), "after");
    ASSERT_FALSE(other_program.has_value());
    EXPECT_NE(other_program.error().find("\"notepad\""), std::string::npos)
        << other_program.error();

    // An X window that no Windows window shows as: a plain X client's.
    const Window plain =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    XFlush(display_);
    const auto no_window = controls->list(static_cast<std::uint32_t>(plain), "after");
    ASSERT_FALSE(no_window.has_value());
    EXPECT_NE(no_window.error().find("no Windows window"), std::string::npos) << no_window.error();
    EXPECT_TRUE(controls->list(static_cast<std::uint32_t>(notepad.started.window), "notepad"))
        << "the helper did not go on after refusing";
}

TEST_F(WindowsControlsX11, TheHelperIsOnlyStartedForAWineProgramWithItsHelperAtHand) {
    const auto not_wine = WindowsControls::open(getpid());
    ASSERT_FALSE(not_wine.has_value());
    EXPECT_NE(not_wine.error().find("not a Wine program"), std::string::npos) << not_wine.error();

    const Started app = start({kWin64.loader, kWin64.fake});
    ASSERT_NE(app.pid, 0);
    kps::testing::ScopedEnv env;
    env.set("KPS_WIN_CONTROLS_DIR", (prefix_->folder() / "no-helper-here").string());
    const auto no_helper = WindowsControls::open(app.pid);
    ASSERT_FALSE(no_helper.has_value());
    EXPECT_NE(no_helper.error().find("kps-win-controls.exe is missing"), std::string::npos)
        << no_helper.error();
}

TEST_F(WindowsControlsX11, AClearedClipboardLeavesNothingForNotepadToPaste) {
    Notepad notepad = start_notepad();
    ASSERT_NE(notepad.box, 0u) << "notepad's text box was not listed";
    auto desktop = open_desktop();
    ASSERT_TRUE(desktop.has_value());
    const AppWindow app{notepad.started.window, notepad.started.pid};
    const Window own =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);

    // Notepad's text box is given `text`, pastes over it when asked, gets `marker` typed at its
    // end and copies all it holds. What it copied, read from the X clipboard (which Wine fills
    // from its own) once it ends with the marker.
    const auto in_notepad = [&](const std::string& text, bool paste, char marker) {
        std::optional<std::string> copied;
        if (!notepad.controls->set_text(notepad.box, text)) return copied;
        if (!tools::eventually([&] { return ensure_active(*desktop, app); })) return copied;
        if (paste) {
            desktop->windows.press_keys({platform::keysym::kControl, platform::keysym::kA});
            desktop->windows.press_keys({platform::keysym::kControl, platform::keysym::kV});
        }
        desktop->windows.press_keys({0xff57});  // End
        desktop->windows.press_keys({static_cast<std::uint32_t>(marker)});
        desktop->windows.press_keys({platform::keysym::kControl, platform::keysym::kA});
        desktop->windows.press_keys({platform::keysym::kControl, 0x0063});  // Control+C
        desktop->windows.sync();
        tools::eventually([&] {
            copied = tools::clipboard_text(display_, own);
            return copied.has_value() && copied->ends_with(marker);
        });
        return copied;
    };

    // What notepad copies, its paste gives back, until the clipboard is emptied.
    ASSERT_EQ(in_notepad(kPassword, false, '1'), kPassword + "1");
    EXPECT_EQ(in_notepad("before", true, '2'), kPassword + "12")
        << "notepad's paste did not give what it copied";
    ASSERT_TRUE(notepad.controls->clear_clipboard());
    EXPECT_EQ(in_notepad("after", true, '3'), "after3") << "something was still pasted";
}

}  // namespace
}  // namespace kps::biometric_driver
