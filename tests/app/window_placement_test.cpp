#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/setup_app.h"
#include "app/unicode_text.h"
#include "config_folder.h"
#include "recording_window.h"

namespace kps::app {
namespace {

using Ops = std::vector<std::string>;

TEST(KioskLocation, TrimsUnicodeWhiteSpaceAndLowerCasesFully) {
    struct Case {
        std::string location;
        bool kiosk;
    };
    const std::vector<Case> cases = {
        {"kps", true},
        {"KPS", true},
        {"Kps", true},
        {" KPS ", true},
        {"\t\n kps \r\n", true},
        {"\u00A0kps\u3000", true},        // no-break space, ideographic space
        {"\u2028KpS\u0085\u000B", true},  // line separator, next line, vertical tab
        {"\u212APS", true},               // Kelvin sign lower-cases to "k"
        {"kpsx", false},
        {"kps1", false},
        {"k ps", false},
        {"", false},
        {"   ", false},
        {"admisi", false},
        {"ADMISI", false},
        {"\u200Bkps", false},  // zero-width space is not white space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_kiosk_location(c.location), c.kiosk) << '"' << c.location << '"';
    }
}

TEST(UnicodeText, LowerCasingMayLengthenAndMalformedBytesBecomeReplacementChars) {
    EXPECT_EQ(lower_unicode("İ"), "i\u0307");
    EXPECT_EQ(lower_unicode("ΣΑΣ"), "σας");  // final sigma
    EXPECT_EQ(trim_unicode("\u2003 a b \u2003"), "a b");
    EXPECT_EQ(window_text("ok\xff", 255), "ok\uFFFD");
}

TEST(UnicodeText, WindowTextKeepsAtMostTheGivenUtf16Units) {
    const std::string long_title(300, 'a');
    EXPECT_EQ(window_text(long_title, 255), std::string(255, 'a'));
    // A character outside the basic plane takes two units.
    EXPECT_EQ(window_text("ab\U0001F600", 4), "ab\U0001F600");
    EXPECT_EQ(window_text("abc\U0001F600", 4), "abc\uFFFD");
}

TEST(StartupPlacement, KioskLocationGivesFramelessFullScreen) {
    tools::RecordingWindow window;
    apply_startup_placement(window, " Kps ");
    EXPECT_EQ(window.operations(), (Ops{"set_fullscreen(true)", "set_decorations(false)"}));
}

TEST(StartupPlacement, OtherLocationsGiveFramedMaximisedWindow) {
    for (const std::string location : {"admisi", "", "kpsx"}) {
        tools::RecordingWindow window;
        apply_startup_placement(window, location);
        EXPECT_EQ(window.operations(),
                  (Ops{"set_fullscreen(false)", "set_decorations(true)", "maximize"}))
            << location;
    }
}

TEST(SetupApp, PlacesTheMainWindowForTheStoredLocation) {
    testing::ConfigFolder folder;
    config::AppConfig config = config::default_app_config();
    config.hospital.location = "Admisi";
    folder.store(config);
    auto window = std::make_shared<tools::RecordingWindow>();
    setup_app({.window = window, .events = nullptr});
    EXPECT_EQ(window->operations(),
              (Ops{"set_fullscreen(false)", "set_decorations(true)", "maximize"}));
}

TEST(SetupApp, WithoutStoredSettingsTheKioskPlacementApplies) {
    testing::ConfigFolder folder;
    auto window = std::make_shared<tools::RecordingWindow>();
    setup_app({.window = window, .events = nullptr});
    EXPECT_EQ(window->operations(), (Ops{"set_fullscreen(true)", "set_decorations(false)"}));
}

TEST(SetupApp, WithoutTheMainWindowNothingIsPlaced) {
    testing::ConfigFolder folder;  // no stored settings: "main" would go full screen
    auto other = std::make_shared<tools::RecordingWindow>(tools::RecordingWindow::Sink{}, "about");
    setup_app({.window = other, .events = nullptr});
    EXPECT_EQ(other->operations(), Ops{}) << "only the window \"main\" is placed";
    setup_app({.window = nullptr, .events = nullptr});  // no window at all: nothing to do
}

TEST(SetKioskMode, EnableGoesFullScreenWithoutFrame) {
    tools::RecordingWindow window;
    EXPECT_TRUE(set_kiosk_mode_cmd(window, true).has_value());
    EXPECT_TRUE(set_kiosk_mode_cmd(window, true).has_value());
    EXPECT_EQ(window.operations(), (Ops{"set_fullscreen(true)", "set_decorations(false)",
                                        "set_fullscreen(true)", "set_decorations(false)"}));
}

TEST(SetKioskMode, DisableClearsKeepAboveBeforeLeavingFullScreen) {
    tools::RecordingWindow window;
    EXPECT_TRUE(set_kiosk_mode_cmd(window, false).has_value());
    EXPECT_EQ(window.operations(), (Ops{"set_always_on_top(false)", "set_fullscreen(false)",
                                        "set_decorations(true)", "maximize"}));
}

}  // namespace
}  // namespace kps::app
