// The driver's clipboard paste against a real Windows program under Debian's Wine: its notepad
// in a Wine prefix of the test's own, on a private Xvfb display with openbox. Under Wine a
// program's paste is asked of the X server by its session's explorer.exe, not by the program;
// the officer's password must still reach notepad, and no other X client may get it.
#include <gtest/gtest.h>
// After gtest: Xlib's None macro breaks gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "eventually.h"
#include "exact_paste.h"
#include "platform/x11_desktop.h"
#include "run_process.h"
#include "running_process.h"
#include "wine_clipboard.h"
#include "wine_prefix.h"
#include "x_clipboard_reader.h"
#include "x_clipboard_text.h"
#include "x_properties.h"
#include "x_session_suite.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kUser = "petugas01";
const std::string kPassword = "ra hasia\"'{x}+^%~";

class WinePasteX11 : public tools::XSessionSuite {
  protected:
    void SetUp() override {
        XSessionSuite::SetUp();
        std::string error;
        prefix_ = tools::WinePrefix::make(error);
        ASSERT_NE(prefix_, nullptr) << error;
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        notepad_.reset();
        if (display_ != nullptr) XCloseDisplay(display_);
        // The prefix's wineserver and explorer.exe outlive notepad: ended with the prefix.
        prefix_.reset();
    }

    // Notepad's window, once it shows.
    Window start_notepad() {
        notepad_.emplace(std::vector<std::string>{"wine", "notepad"}, prefix_->env());
        Window found = None;
        tools::eventually([&] {
            for (unsigned long window : tools::property_longs(display_, DefaultRootWindow(display_),
                                                              "_NET_CLIENT_LIST", XA_WINDOW)) {
                XClassHint hint{};
                if (XGetClassHint(display_, window, &hint) == 0) continue;
                const bool notepad = std::string(hint.res_name) == "notepad.exe";
                XFree(hint.res_name);
                XFree(hint.res_class);
                if (notepad) found = window;
            }
            return found != None;
        });
        return found;
    }

    std::unique_ptr<tools::WinePrefix> prefix_;
    Display* display_ = nullptr;
    std::optional<tools::RunningProcess> notepad_;
};

TEST_F(WinePasteX11, ThePasswordReachesNotepadThroughItsWineSessionAndNoOtherClient) {
    const Window window = start_notepad();
    ASSERT_NE(window, static_cast<Window>(None)) << "notepad's window did not show";
    const auto pid = tools::property_longs(display_, window, "_NET_WM_PID", XA_CARDINAL);
    ASSERT_EQ(pid.size(), 1u);
    auto desktop = open_desktop();
    ASSERT_TRUE(desktop.has_value());
    const AppWindow app{window, static_cast<pid_t>(pid.front())};
    ASSERT_TRUE(ensure_active(*desktop, app) ||
                tools::eventually([&] { return ensure_active(*desktop, app); }))
        << "notepad did not become the active window";

    tools::XClipboardReader reader;
    ASSERT_TRUE(tools::eventually([&] { return reader.ready(); }));
    // Both values go to notepad alone; the password replaces the user name.
    const auto session = WineSessionClipboard::of(app.pid);
    ASSERT_NE(session, nullptr);
    const auto user = paste_exact_text(*desktop, app, kUser, false, session.get());
    EXPECT_TRUE(user) << user.error();
    const auto password = paste_exact_text(*desktop, app, kPassword, true, session.get());
    EXPECT_TRUE(password) << password.error();
    reader.stop();
    EXPECT_EQ(reader.texts(), std::vector<std::string>{}) << "another client got a value";
    EXPECT_GE(reader.refusals(), 1) << "the reader never asked for a value";

    // Read notepad's text back: select it all and copy it; Wine then offers it as CLIPBOARD.
    ASSERT_TRUE(ensure_active(*desktop, app));
    desktop->windows.press_keys({platform::keysym::kControl, platform::keysym::kA});
    desktop->windows.press_keys({platform::keysym::kControl, 0x0063});  // Control+C
    desktop->windows.sync();
    const Window own =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    std::optional<std::string> copied;
    EXPECT_TRUE(tools::eventually([&] {
        if (XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False)) == None) {
            return false;
        }
        copied = tools::clipboard_text(display_, own);
        return copied == kPassword;
    })) << "notepad holds \""
        << copied.value_or("(nothing)") << "\"";
}

}  // namespace
}  // namespace kps::biometric_driver
