#include "app/kiosk_focus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "config_folder.h"
#include "focus_restore_ops.h"
#include "recording_window.h"
#include "running_process.h"

namespace kps::app {
namespace {

using Ops = std::vector<std::string>;
using namespace std::chrono_literals;

const Ops& kKioskOps = testing::kKioskRestoreOps;
const Ops& kWindowedOps = testing::kWindowedRestoreOps;

// A window whose shell knows its native id and rejects every operation.
class RejectingWindow : public tools::RecordingWindow {
  public:
    bool set_fullscreen(bool e) override { return !RecordingWindow::set_fullscreen(e); }
    bool set_decorations(bool e) override { return !RecordingWindow::set_decorations(e); }
    bool maximize() override { return !RecordingWindow::maximize(); }
    bool set_always_on_top(bool e) override { return !RecordingWindow::set_always_on_top(e); }
    bool show() override { return !RecordingWindow::show(); }
    bool unminimize() override { return !RecordingWindow::unminimize(); }
    bool set_focus() override { return !RecordingWindow::set_focus(); }
    std::optional<std::uint64_t> native_handle() override {
        RecordingWindow::native_handle();
        return 0x2a00007;
    }
};

// Restores focus and returns the handle the dismissal thread was given.
std::optional<platform::XWindowId> restore(platform::KioskWindow& window) {
    std::promise<std::optional<platform::XWindowId>> given;
    auto handle = given.get_future();
    restore_kiosk_focus(
        window, [&given](std::optional<platform::XWindowId> native) { given.set_value(native); });
    EXPECT_EQ(handle.wait_for(tools::kReadyLimit), std::future_status::ready)
        << "no dismissal thread ran";
    return handle.get();
}

config::AppConfig with_location(std::string location) {
    config::AppConfig config = config::default_app_config();
    config.hospital.location = std::move(location);
    return config;
}

TEST(RestoreKioskFocus, KioskLocationIsTopmostOnlyAroundTheFirstFocus) {
    testing::ConfigFolder folder;
    folder.store(with_location(" KPS\t"));
    tools::RecordingWindow window;
    EXPECT_EQ(restore(window), std::nullopt);
    EXPECT_EQ(window.operations(), kKioskOps);
}

TEST(RestoreKioskFocus, OtherLocationsOnlyMaximiseAndFocus) {
    for (const std::string location : {"admisi", "", "kps-lobi"}) {
        testing::ConfigFolder folder;
        folder.store(with_location(location));
        tools::RecordingWindow window;
        restore(window);
        EXPECT_EQ(window.operations(), kWindowedOps) << location;
    }
}

TEST(RestoreKioskFocus, WithoutStoredSettingsTheBuiltInKioskPlacementApplies) {
    testing::ConfigFolder folder;
    tools::RecordingWindow window;
    restore(window);
    EXPECT_EQ(window.operations(), kKioskOps);
}

TEST(RestoreKioskFocus, RejectedOperationsAreSkippedAndTheNativeIdReachesTheDismissal) {
    testing::ConfigFolder folder;
    RejectingWindow window;
    EXPECT_EQ(restore(window), std::optional<platform::XWindowId>(0x2a00007));
    EXPECT_EQ(window.operations(), kKioskOps);
}

}  // namespace
}  // namespace kps::app
