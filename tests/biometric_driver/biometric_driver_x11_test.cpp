// kps-biometric-driver against the fake biometric applications on a private Xvfb display with
// openbox: logging in, typing the card number, the warm-up form, a hung process, FRISTA's
// result and warning pop-ups, and what the clipboard and the application's environment keep.
#include <gtest/gtest.h>
// After gtest: Xlib's None macro breaks gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fake_window.h"
#include "platform/process_table.h"
#include "run_process.h"
#include "running_process.h"
#include "x_properties.h"
#include "x_session_suite.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kFakeDir = KPS_FAKE_BIOMETRIC_DIR;
// Characters that key senders give a meaning to, quotes and blanks: all arrive unchanged.
const std::string kUser = "petugas+^%~(){}[]#'";
const std::string kPassword = "ra hasia\"'{x}";
const std::string kCard = "0001234567890";

template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (check()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return check();
}

class BiometricDriverX11 : public tools::XSessionSuite {
  protected:
    void SetUp() override {
        XSessionSuite::SetUp();
        end_fakes();
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        dir_ = fs::temp_directory_path() /
               ("kps-driver-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        log_ = dir_ / "fake.log";
    }
    void TearDown() override {
        end_fakes();
        started_.clear();
        if (display_ != nullptr) XCloseDisplay(display_);
        fs::remove_all(dir_);
    }

    static void end_fakes() {
        platform::kill_processes_named("after");
        platform::kill_processes_named("frista");
    }

    // What the fake applications see of the test: their log file and any options.
    std::map<std::string, std::string> fake_env(std::map<std::string, std::string> extra = {}) {
        extra["KPS_FAKE_BIO_LOG"] = log_.string();
        return extra;
    }

    tools::ProcessResult drive(const std::string& app, const std::string& card,
                               std::map<std::string, std::string> extra = {}) {
        auto env = fake_env(std::move(extra));
        env["BIOMETRIC_OFFICER_USER"] = kUser;
        env["BIOMETRIC_OFFICER_PASSWORD"] = kPassword;
        env["BIOMETRIC_CARD_NUMBER"] = card;
        env["BIOMETRIC_APP_PATH"] =
            (kFakeDir / (app == "frista" ? "frista" : "After.exe")).string();
        // The fake reacts at once; the drive's bounds are cut to a fifth.
        env["KPS_BIOMETRIC_TIME_SCALE"] = "0.2";
        return tools::run_process({KPS_DRIVER_PATH, app}, env);
    }

    // Starts a fake application as the test's own child (already running before the drive).
    tools::RunningProcess& start_fake(const std::string& name,
                                      std::map<std::string, std::string> extra) {
        started_.push_back(std::make_unique<tools::RunningProcess>(
            std::vector<std::string>{(kFakeDir / name).string()}, fake_env(std::move(extra))));
        return *started_.back();
    }

    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The fake may still be handling the driver's last input when the driver has ended.
    bool logged(const std::string& line) const {
        return eventually([&] { return std::ranges::count(log_lines(), line) > 0; });
    }
    bool logged_prefix(const std::string& prefix) const {
        return std::ranges::any_of(log_lines(),
                                   [&](const std::string& l) { return l.starts_with(prefix); });
    }
    std::string log_text() const {
        std::string text;
        for (const auto& line : log_lines()) text += line + "\n";
        return text;
    }

    // The fake's managed window whose title is `title`, or None.
    Window window_titled(const std::string& title) {
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        for (unsigned long id : tools::property_longs(display_, DefaultRootWindow(display_),
                                                      "_NET_CLIENT_LIST", XA_WINDOW)) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display_, id, XInternAtom(display_, "_NET_WM_NAME", False), 0, 256,
                               False, utf8, &type, &format, &count, &after, &data);
            const std::string name = data != nullptr ? reinterpret_cast<char*>(data) : "";
            if (data != nullptr) XFree(data);
            if (name == title) return id;
        }
        return None;
    }

    Window clipboard_owner() {
        return XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False));
    }

    Display* display_ = nullptr;
    fs::path dir_;
    fs::path log_;
    std::vector<std::unique_ptr<tools::RunningProcess>> started_;
};

// A clipboard manager: owns CLIPBOARD_MANAGER and asks every new CLIPBOARD owner for its
// targets and its text, the way such managers keep a history.
class FakeClipboardManager {
  public:
    FakeClipboardManager() : thread_([this] { run(); }) {}
    ~FakeClipboardManager() {
        stop_ = true;
        thread_.join();
    }
    // Every text received, and whether any owner marked its text as a secret.
    std::vector<std::string> texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    bool saw_secret_hint() {
        std::lock_guard lock(mutex_);
        return secret_hint_;
    }
    bool ready() const { return ready_; }

  private:
    // Asks the owner for `target` and waits a little for the answer; the property's bytes.
    std::optional<std::string> convert(Display* display, Window window, Atom target) {
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom property = XInternAtom(display, "KPS_MANAGER_COPY", False);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        for (int i = 0; i < 100; ++i) {
            XEvent event;
            if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
                if (event.xselection.property == None) return std::nullopt;
                Atom type = None;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(display, window, property, 0, 1 << 16, True, AnyPropertyType,
                                   &type, &format, &count, &after, &data);
                std::string bytes;
                if (data != nullptr) {
                    // Xlib hands format-32 items over as longs.
                    const size_t item = format == 32 ? sizeof(long) : format / 8;
                    bytes.assign(reinterpret_cast<char*>(data), count * item);
                    XFree(data);
                }
                return bytes;
            }
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }

    void run() {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD_MANAGER", False), window,
                           CurrentTime);
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom hint = XInternAtom(display, "x-kde-passwordManagerHint", False);
        ready_ = true;
        Window last_owner = None;
        while (!stop_) {
            const Window owner = XGetSelectionOwner(display, clipboard);
            if (owner != None && owner != last_owner) {
                // A new owner (or the same one holding a new text): the driver takes the
                // selection afresh for every paste.
                if (auto targets =
                        convert(display, window, XInternAtom(display, "TARGETS", False))) {
                    const auto* atoms = reinterpret_cast<const long*>(targets->data());
                    const bool secret = std::find(atoms, atoms + targets->size() / sizeof(long),
                                                  static_cast<long>(hint)) !=
                                        atoms + targets->size() / sizeof(long);
                    std::lock_guard lock(mutex_);
                    secret_hint_ = secret_hint_ || secret;
                }
                // A careless manager ignores the hint and asks for the text anyway.
                if (auto text =
                        convert(display, window, XInternAtom(display, "UTF8_STRING", False))) {
                    std::lock_guard lock(mutex_);
                    texts_.push_back(*text);
                }
            }
            last_owner = owner;
            std::this_thread::sleep_for(2ms);
        }
        XCloseDisplay(display);
    }

    std::atomic<bool> stop_ = false;
    std::atomic<bool> ready_ = false;
    std::mutex mutex_;
    std::vector<std::string> texts_;
    bool secret_hint_ = false;
    std::thread thread_;
};

constexpr const char* kFingerprintTitle = "Aplikasi Verifikasi dan Registrasi Sidik Jari";

TEST_F(BiometricDriverX11, FingerprintFreshStartLogsInAndTypesTheCardNumber) {
    const auto result = drive("fingerprint", kCard);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(logged("start env=none")) << "the application saw BIOMETRIC_ variables:\n"
                                          << log_text();
    EXPECT_TRUE(logged("login user=" + kUser + " password=" + kPassword + " ok")) << log_text();
    EXPECT_TRUE(logged("card " + kCard)) << log_text();
    EXPECT_TRUE(logged("enter card=" + kCard)) << log_text();
    EXPECT_EQ(
        std::ranges::count_if(log_lines(), [](const auto& l) { return l.starts_with("login "); }),
        1)
        << "the login must be submitted exactly once:\n"
        << log_text();
    EXPECT_EQ(clipboard_owner(), static_cast<Window>(None)) << "the clipboard still has an owner";
}

TEST_F(BiometricDriverX11, AClipboardManagerIsToldThePasswordIsSecretAndNeverGetsIt) {
    FakeClipboardManager manager;
    ASSERT_TRUE(eventually([&] { return manager.ready(); }));
    const auto result = drive("frista", kCard);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(logged("login user=" + kUser + " password=" + kPassword + " ok")) << log_text();
    const auto texts = manager.texts();
    EXPECT_TRUE(manager.saw_secret_hint()) << "the password was not marked as a secret";
    EXPECT_EQ(std::ranges::count(texts, kPassword), 0) << "the clipboard manager got the password";
    // It was in a position to take the other values: the refusal is the password's alone.
    EXPECT_GE(std::ranges::count(texts, kUser) + std::ranges::count(texts, kCard), 1);
}

TEST_F(BiometricDriverX11, FingerprintOnItsDashboardGetsOnlyTheCardNumber) {
    start_fake("After.exe", {{"KPS_FAKE_BIO_START", "dashboard"}});
    ASSERT_TRUE(eventually([&] { return window_titled(kFingerprintTitle) != None; }));
    const auto result = drive("fingerprint", kCard);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(logged("enter card=" + kCard)) << log_text();
    EXPECT_FALSE(logged_prefix("login ")) << log_text();
    EXPECT_FALSE(logged_prefix("enter login")) << log_text();
    EXPECT_EQ(std::ranges::count(log_lines(), std::string("start env=none")), 1)
        << "the running application must not be started again:\n"
        << log_text();
}

TEST_F(BiometricDriverX11, FingerprintWarmUpLeavesItMinimisedAtTheBottom) {
    // Another window above which the application must end up below.
    const Window other = tools::create_fake_window(display_, {.title = "Kiosk"});
    const auto result = drive("fingerprint", "");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(logged("login user=" + kUser + " password=" + kPassword + " ok")) << log_text();
    EXPECT_FALSE(logged_prefix("card ")) << log_text();
    EXPECT_FALSE(logged_prefix("enter card")) << log_text();
    const Window app = window_titled(kFingerprintTitle);
    ASSERT_NE(app, static_cast<Window>(None));
    EXPECT_TRUE(eventually([&] { return tools::wm_state(display_, app) == 3; })) << "not minimised";
    const auto stacking = tools::property_longs(display_, DefaultRootWindow(display_),
                                                "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const auto app_at = std::ranges::find(stacking, app);
    const auto other_at = std::ranges::find(stacking, other);
    ASSERT_NE(app_at, stacking.end());
    ASSERT_NE(other_at, stacking.end());
    EXPECT_LT(app_at, other_at) << "not lowered below the other window";
}

TEST_F(BiometricDriverX11, FingerprintProcessWithoutWindowIsKilledAndStartedAfresh) {
    auto& hung = start_fake("After.exe", {{"KPS_FAKE_BIO_START", "hidden"}});
    ASSERT_TRUE(eventually([&] { return logged("start env=none"); }));
    const auto result = drive("fingerprint", kCard);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(hung.wait_exit(2s), std::optional<int>(128 + SIGKILL))
        << "the windowless process was not killed";
    EXPECT_TRUE(logged("enter card=" + kCard)) << log_text();
    EXPECT_EQ(std::ranges::count(log_lines(), std::string("start env=none")), 2) << log_text();
}

TEST_F(BiometricDriverX11, FristaLogsInClosesTheResultPopupAndPastesTheCardWithoutEnter) {
    const auto result = drive("frista", kCard, {{"KPS_FAKE_BIO_RESULT_POPUP", "1"}});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(logged("start env=none")) << log_text();
    EXPECT_TRUE(logged("login user=" + kUser + " password=" + kPassword + " ok")) << log_text();
    EXPECT_TRUE(logged("popup closed")) << log_text();
    EXPECT_TRUE(logged("card " + kCard)) << log_text();
    EXPECT_FALSE(logged_prefix("enter")) << log_text();
    EXPECT_EQ(clipboard_owner(), static_cast<Window>(None)) << "the clipboard still has an owner";

    // Left for the patient: centred at the dashboard's size, above the kiosk.
    const Window dashboard = window_titled("FRISTA - Pengenalan Wajah");
    ASSERT_NE(dashboard, static_cast<Window>(None));
    XWindowAttributes attributes{};
    EXPECT_TRUE(eventually([&] {
        XGetWindowAttributes(display_, dashboard, &attributes);
        return attributes.width == 1206 && attributes.height == 549;
    })) << "size "
        << attributes.width << "x" << attributes.height;
    EXPECT_TRUE(eventually([&] {
        const auto states = tools::property_atom_names(display_, dashboard, "_NET_WM_STATE");
        return std::ranges::count(states, std::string("_NET_WM_STATE_ABOVE")) > 0;
    })) << "not kept above";
}

TEST_F(BiometricDriverX11, FristaFailedLoginWithAWarningPopupIsNoDashboard) {
    const auto result = drive("frista", "", {{"KPS_FAKE_BIO_REJECT", "1"}});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Login FRISTA tidak berpindah ke dashboard\n");
    EXPECT_TRUE(logged("login user=" + kUser + " password=" + kPassword + " rejected"))
        << log_text();
    EXPECT_NE(window_titled("Peringatan"), static_cast<Window>(None))
        << "the fake did not raise its warning";
}

TEST_F(BiometricDriverX11, FristaOnItsDashboardWarmsUpWithoutLogin) {
    start_fake("frista", {{"KPS_FAKE_BIO_START", "dashboard"}});
    ASSERT_TRUE(eventually([&] { return window_titled("FRISTA - Pengenalan Wajah") != None; }));
    const auto result = drive("frista", "");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_FALSE(logged_prefix("login ")) << log_text();
    const Window dashboard = window_titled("FRISTA - Pengenalan Wajah");
    EXPECT_TRUE(eventually([&] { return tools::wm_state(display_, dashboard) == 3; }));
}

TEST_F(BiometricDriverX11, AnApplicationThatCannotStartFailsWithTheNotFoundText) {
    auto env = fake_env();
    env["BIOMETRIC_APP_PATH"] = (dir_ / "missing" / "frista").string();
    const auto frista = tools::run_process({KPS_DRIVER_PATH, "frista"}, env);
    EXPECT_EQ(frista.exit_code, 1);
    EXPECT_EQ(frista.err, "Jendela FRISTA tidak ditemukan\n");
    env["BIOMETRIC_APP_PATH"] = (dir_ / "missing" / "After").string();
    const auto fingerprint = tools::run_process({KPS_DRIVER_PATH, "fingerprint"}, env);
    EXPECT_EQ(fingerprint.exit_code, 1);
    EXPECT_EQ(fingerprint.err, "Jendela aplikasi sidik jari tidak ditemukan\n");
}

}  // namespace
}  // namespace kps::biometric_driver
