// The fingerprint application's form as its controls show it: the login form and the
// dashboard are told apart by which controls are on the screen, whatever the window's size or
// title; a window whose controls cannot be named, or that a modal window of the application
// keeps disabled, is no form at all, and a disabled card box takes no card number.
#include "fingerprint_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kps::biometric_driver::fingerprint {
namespace {

WinControl control(std::string name, int width, bool offscreen = false, bool enabled = true) {
    WinControl c;
    c.handle = std::hash<std::string>{}(name);
    c.class_name = "WindowsForms10.EDIT.app.0.141b42a_r6_ad1";
    c.name = std::move(name);
    c.visible = !offscreen;
    c.enabled = enabled;
    c.offscreen = offscreen;
    c.left = 100;
    c.top = 100;
    c.right = 100 + width;
    c.bottom = 120;
    return c;
}

WinWindow window(std::vector<WinControl> controls) {
    WinWindow w;
    w.handle = 1;
    w.visible = true;
    w.controls = std::move(controls);
    return w;
}

// The window disabled under a modal window of the application titled `over`.
WinWindow under_modal(std::vector<WinControl> controls, std::string over = "Login") {
    WinWindow w = window(std::move(controls));
    w.enabled = false;
    w.over = std::move(over);
    return w;
}

const std::vector<WinControl> kLoginForm = {control("txtUsername", 200),
                                            control("txtPassword", 200), control("btnLogin", 80)};
const std::vector<WinControl> kDashboard = {control("txtpsnoka", 300), control("chNoka", 80),
                                            control("lblUsername", 120)};

TEST(FingerprintForm, IsJudgedByTheControlsOnTheScreen) {
    struct Case {
        std::string what;
        WinWindow window;
        Form form;
        bool card_box;
    };
    const std::vector<Case> cases = {
        {"login form", window(kLoginForm), Form::Login, false},
        {"dashboard", window(kDashboard), Form::Dashboard, true},
        {"dashboard under a modal login window", under_modal(kDashboard), Form::Unknown, false},
        {"login form under a message box", under_modal(kLoginForm, "Login gagal"), Form::Unknown,
         false},
        {"dashboard with a disabled card box",
         window({control("txtpsnoka", 300, false, false), control("chNoka", 80)}), Form::Dashboard,
         false},
        {"a disabled card box alone", window({control("txtpsnoka", 300, false, false)}),
         Form::Unknown, false},
        {"a disabled login button alone", window({control("btnLogin", 80, false, false)}),
         Form::Unknown, false},
        {"dashboard with a narrow card box",
         window({control("txtpsnoka", 40), control("chNoka", 80)}), Form::Dashboard, false},
        {"dashboard showing its user label only", window({control("lblUsername", 120)}),
         Form::Dashboard, false},
        {"minimised: every control off the screen",
         window({control("txtpsnoka", 300, true), control("btnLogin", 80, true)}), Form::Unknown,
         false},
        {"controls without names", window({control("", 300), control("", 80)}), Form::Unknown,
         false},
        {"another program's boxes", window({control("textBox1", 300), control("button1", 80)}),
         Form::Unknown, false},
        {"login button off the screen beside an unnamed box",
         window({control("btnLogin", 80, true), control("", 300)}), Form::Unknown, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(running_form(c.window), c.form) << c.what;
        EXPECT_EQ(usable_card_box(c.window) != nullptr, c.card_box) << c.what;
    }
}

TEST(FingerprintForm, TheLoginFormShowsOnceItsButtonOrUserBoxIsOnTheScreenAndWiderThan30) {
    EXPECT_TRUE(login_form_shown(window(kLoginForm)));
    EXPECT_TRUE(login_form_shown(window({control("txtUsername", 31)})));
    EXPECT_FALSE(login_form_shown(window({control("btnLogin", 30), control("txtUsername", 30)})));
    EXPECT_FALSE(login_form_shown(window({control("txtPassword", 200)})));
    EXPECT_FALSE(login_form_shown(under_modal(kLoginForm)));
    EXPECT_FALSE(login_form_shown(window({control("txtUsername", 200, true)})));
}

TEST(FingerprintForm, ALoginIsDoneWhenTheDashboardShowsOrTheButtonHasGone) {
    struct Case {
        std::string what;
        WinWindow window;
        LoginProgress progress;
    };
    const auto same = [](const LoginProgress& a, const LoginProgress& b) {
        return a.dashboard_ready == b.dashboard_ready && a.login_gone == b.login_gone &&
               a.card_box_present == b.card_box_present;
    };
    const std::vector<Case> cases = {
        {"refused: the form stays", window(kLoginForm), {false, false, false}},
        {"dashboard",
         window({control("txtpsnoka", 300), control("chNoka", 80)}),
         {true, true, true}},
        {"button shrunk away",
         window({control("btnLogin", 10), control("txtpsnoka", 300, true)}),
         {false, true, true}},
        {"button off the screen", window({control("btnLogin", 80, true)}), {false, true, false}},
        {"button disabled while the login is checked",
         window({control("btnLogin", 80, false, false), control("txtUsername", 200)}),
         {false, false, false}},
        {"dashboard under a modal window", under_modal(kDashboard), {false, false, false}},
        {"login form gone under a message box",
         under_modal({control("txtpsnoka", 300)}),
         {false, false, false}},
    };
    for (const Case& c : cases) EXPECT_TRUE(same(login_progress(c.window), c.progress)) << c.what;
}

// An application may keep a hidden or disabled twin of a box under the same name: the usable
// one counts, wherever it comes.
TEST(FingerprintForm, OfControlsOfOneNameTheUsableOneCounts) {
    WinControl hidden = control("txtpsnoka", 300, true);
    hidden.handle = 11;
    WinControl disabled = control("txtpsnoka", 300, false, false);
    disabled.handle = 12;
    WinControl narrow = control("txtpsnoka", 40);
    narrow.handle = 13;
    WinControl usable = control("txtpsnoka", 300);
    usable.handle = 14;
    struct Case {
        std::string what;
        std::vector<WinControl> boxes;
        std::uint64_t card_box;  // 0: none
    };
    const std::vector<Case> cases = {
        {"hidden, then usable", {hidden, usable}, 14},
        {"usable, then hidden", {usable, hidden}, 14},
        {"disabled, then usable", {disabled, usable}, 14},
        {"too narrow, then usable", {narrow, usable}, 14},
        {"hidden, then disabled", {hidden, disabled}, 0},
    };
    for (const Case& c : cases) {
        auto controls = c.boxes;
        controls.push_back(control("chNoka", 80));
        const WinWindow w = window(controls);
        const WinControl* box = usable_card_box(w);
        EXPECT_EQ(box != nullptr ? box->handle : 0, c.card_box) << c.what;
        EXPECT_EQ(running_form(w), Form::Dashboard) << c.what;
    }
    WinControl hidden_button = control("btnLogin", 80, true);
    hidden_button.handle = 21;
    EXPECT_EQ(running_form(window({hidden_button, control("btnLogin", 80)})), Form::Login);
    EXPECT_FALSE(login_progress(window({hidden_button, control("btnLogin", 80)})).login_gone)
        << "a shown login button beside a hidden twin is still there";
}

// Of several windows of the application, the main one shows its controls, usable or not; a
// window without them is no form of the application's.
TEST(FingerprintForm, TheMainWindowIsTheOneShowingTheApplicationsControls) {
    WinControl beyond_the_screen = control("txtUsername", 200, true);
    beyond_the_screen.visible = true;
    EXPECT_TRUE(shows_application_controls(window(kLoginForm)));
    EXPECT_TRUE(shows_application_controls(under_modal(kDashboard)));
    EXPECT_TRUE(shows_application_controls(window({beyond_the_screen})));
    EXPECT_FALSE(shows_application_controls(window({})));
    EXPECT_FALSE(shows_application_controls(window({control("textBox1", 300)})));
    EXPECT_FALSE(shows_application_controls(window({control("txtpsnoka", 300, true)})))
        << "a hidden box shows nothing";
}

TEST(FingerprintForm, TheCauseNamesTheModalWindowOverTheApplication) {
    EXPECT_EQ(disabled_cause(window(kDashboard)), std::nullopt);
    EXPECT_EQ(disabled_cause(under_modal(kDashboard, "Login Petugas")),
              "the application's window is disabled under its window \"Login Petugas\"");
    EXPECT_EQ(disabled_cause(under_modal(kDashboard, "")),
              "the application's window is disabled under a window of its own");
}

}  // namespace
}  // namespace kps::biometric_driver::fingerprint
