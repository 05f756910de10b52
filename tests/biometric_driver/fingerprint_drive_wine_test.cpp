// kps-biometric-driver against the project's Windows stand-in for the fingerprint application,
// run under Debian's real Wine in a prefix of the suite's own, on a private Xvfb display with
// openbox: the application is judged and filled through its own controls, so the officer's
// password reaches its password box alone and a card number never reaches its login form,
// whatever the window's size, state, place or DISPLAY spelling; nothing is typed where its
// controls cannot be seen or used, and a failure is never reported as success.
#include <gtest/gtest.h>
// After gtest: Xlib's None macro breaks gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_steps.h"
#include "drive_lock.h"
#include "eventually.h"
#include "fake_window.h"
#include "own_address.h"
#include "platform/process_table.h"
#include "run_process.h"
#include "running_process.h"
#include "scoped_env.h"
#include "wine_session_suite.h"
#include "x_properties.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tools::eventually;

const fs::path kFake64 = KPS_FAKE_BIOMETRIC_WIN_DIR "/After.exe";
const fs::path kFake32 = KPS_FAKE_BIOMETRIC_WIN32_DIR "/After.exe";
const fs::path kLinuxFrista = KPS_FAKE_BIOMETRIC_DIR "/frista";
// Characters that key senders and shells give a meaning to, quotes and blanks.
const std::string kUser = "petugas+^%~(){}[]#'";
const std::string kPassword = "ra hasia\"'{x}";
const std::string kCard = "0001234567890";
const std::string kTitle = "Aplikasi Verifikasi dan Registrasi Sidik Jari";
const std::string kNoDashboard =
    "Login aplikasi sidik jari tidak berhasil atau dashboard tidak terdeteksi";

// Every owner that CLIPBOARD has while it runs, on a thread of its own: the owner in place when
// it starts is not counted.
class ClipboardWatcher {
  public:
    ClipboardWatcher() : thread_([this] { run(); }) {
        eventually([&] { return ready_.load(); });
    }
    ~ClipboardWatcher() { stop(); }
    std::vector<unsigned long> owners() {
        stop();
        return owners_;
    }

  private:
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void run() {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        Window last = XGetSelectionOwner(display, clipboard);
        ready_ = true;
        while (!stop_) {
            const Window owner = XGetSelectionOwner(display, clipboard);
            if (owner != last && owner != None) owners_.push_back(owner);
            last = owner;
            std::this_thread::sleep_for(1ms);
        }
        XCloseDisplay(display);
    }
    std::atomic<bool> stop_ = false;
    std::atomic<bool> ready_ = false;
    std::vector<unsigned long> owners_;
    std::thread thread_;
};

class FingerprintDriveWine : public tools::WineSessionSuite {
  protected:
    void SetUp() override {
        WineSessionSuite::SetUp();
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        log_ =
            prefix_->folder() /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log");
        end_fakes();
    }
    void TearDown() override {
        end_fakes();
        started_.clear();
        if (display_ != nullptr) XCloseDisplay(display_);
    }

    // Ends the applications and waits until the window manager has let go of their windows.
    void end_fakes() {
        platform::kill_processes_named("after");
        platform::kill_processes_named("frista");
        if (display_ == nullptr) return;
        EXPECT_TRUE(eventually([&] { return application_window() == None; }))
            << "an application's window outlived it";
    }

    // A case of a table starts with no application running and an empty log.
    void begin_case() {
        end_fakes();
        started_.clear();
        fs::remove(log_);
    }

    std::map<std::string, std::string> env(std::map<std::string, std::string> extra = {}) const {
        extra.insert(prefix_->env().begin(), prefix_->env().end());
        extra.try_emplace("KPS_FAKE_BIO_LOG", log_.string());
        return extra;
    }

    static std::string driver_input(const std::string& card, const std::string& password,
                                    const fs::path& app) {
        std::string input;
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"user", kUser},
                                          {"password", password},
                                          {"card", card},
                                          {"app", app.string()}}) {
            input += name + " " + std::to_string(value.size()) + "\n" + value + "\n";
        }
        return input;
    }

    struct Drive {
        std::string card = kCard;  // empty: the warm-up
        std::map<std::string, std::string> env;
        std::string password = kPassword;
        fs::path app = kFake64;
    };
    tools::ProcessResult drive(const Drive& d) {
        std::vector<std::string> argv = {KPS_DRIVER_PATH, "fingerprint"};
        if (d.card.empty()) argv.emplace_back("warm-up");
        return tools::run_process(argv, env(d.env), "", driver_input(d.card, d.password, d.app));
    }

    // Starts an application under Wine as the test's own child; its window once it shows.
    Window start_fake(const fs::path& program, std::map<std::string, std::string> extra = {}) {
        started_.push_back(std::make_unique<tools::RunningProcess>(
            std::vector<std::string>{"wine", program.string()}, env(std::move(extra))));
        Window window = None;
        eventually([&] { return (window = application_window()) != None; });
        return window;
    }

    // Starts an application under Wine as the test's own child, without waiting for a window.
    void start_windowless(const fs::path& program, std::map<std::string, std::string> extra) {
        started_.push_back(std::make_unique<tools::RunningProcess>(
            std::vector<std::string>{"wine", program.string()}, env(std::move(extra))));
    }

    // The top-left corner of the window's inside on the screen.
    std::pair<int, int> position(Window window) {
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y};
    }

    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string log_text() const {
        std::string text;
        for (const auto& line : log_lines()) text += line + "\n";
        return text;
    }
    // The application may still handle the driver's last message when the driver has ended.
    bool logged(const std::string& line) const {
        return eventually([&] { return std::ranges::count(log_lines(), line) > 0; });
    }
    long count_prefix(const std::string& prefix) const {
        return std::ranges::count_if(log_lines(),
                                     [&](const std::string& l) { return l.starts_with(prefix); });
    }

    // The password only ever in the password box, the card number only in the card box.
    void expect_values_in_their_boxes() const {
        for (const auto& line : log_lines()) {
            if (line.find(kPassword) != std::string::npos) {
                EXPECT_TRUE(line.starts_with("text txtPassword ") || line.starts_with("login "))
                    << "the password went elsewhere: " << line;
            }
            if (line.find(kCard) != std::string::npos) {
                EXPECT_TRUE(line.starts_with("text txtpsnoka ") ||
                            line.starts_with("enter txtpsnoka "))
                    << "the card number went elsewhere: " << line;
            }
        }
    }

    // The fingerprint application's managed window, or None.
    Window application_window() {
        for (unsigned long id : tools::property_longs(display_, DefaultRootWindow(display_),
                                                      "_NET_CLIENT_LIST", XA_WINDOW)) {
            const auto pid = tools::property_longs(display_, id, "_NET_WM_PID", XA_CARDINAL);
            if (pid.empty()) continue;
            const std::string program = platform::program_name_of(static_cast<pid_t>(pid[0]));
            if (program == "after" || program == "frista") return id;
        }
        return None;
    }

    void maximise(Window window) {
        tools::add_wm_state(display_, window, "_NET_WM_STATE_MAXIMIZED_VERT",
                            "_NET_WM_STATE_MAXIMIZED_HORZ");
        EXPECT_TRUE(eventually([&] {
            const auto states = tools::property_atom_names(display_, window, "_NET_WM_STATE");
            return std::ranges::count(states, std::string("_NET_WM_STATE_MAXIMIZED_HORZ")) > 0;
        })) << "the window manager did not maximise the window";
    }

    Display* display_ = nullptr;
    fs::path log_;
    std::vector<std::unique_ptr<tools::RunningProcess>> started_;
};

// A fresh start: the officer is logged in through the form's own boxes and button, the card
// number set into the card box and Enter given to it; nothing passes the X clipboard.
TEST_F(FingerprintDriveWine, AFreshStartFillsTheFormsOwnBoxesOfEitherWidth) {
    for (const auto& [fake, bits] : {std::pair{kFake64, 64}, std::pair{kFake32, 32}}) {
        SCOPED_TRACE(std::to_string(bits) + "-bit");
        if (bits == 32) {
            if (const auto why = tools::why_no_32_bit_windows()) {
                std::printf("32-bit run skipped: %s\n", why->c_str());
                continue;
            }
        }
        end_fakes();
        fs::remove(log_);
        ClipboardWatcher watcher;
        const auto result = drive({.app = fake});
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_TRUE(logged("enter txtpsnoka " + kCard)) << log_text();
        EXPECT_EQ(watcher.owners(), std::vector<unsigned long>{})
            << "the X clipboard changed hands during the drive";
        const auto lines = log_lines();
        EXPECT_EQ(std::ranges::count(lines, std::string("start env=none")), 1) << log_text();
        EXPECT_EQ(std::ranges::count(lines, "text txtUsername " + kUser), 1) << log_text();
        EXPECT_EQ(std::ranges::count(lines, "text txtPassword " + kPassword), 1) << log_text();
        EXPECT_EQ(count_prefix("press btnLogin"), 1) << "the login must be pressed exactly once";
        EXPECT_EQ(
            std::ranges::count(lines, "login user=" + kUser + " password=" + kPassword + " ok"), 1)
            << log_text();
        EXPECT_EQ(std::ranges::count(lines, "text txtpsnoka " + kCard), 1) << log_text();
        expect_values_in_their_boxes();
    }
}

// The ways the window's look once fooled the drive, each with a warm-up (or a refused login)
// and then a patient drive: the password reaches txtPassword alone, the card number never
// reaches the login form, and a failure is never reported as success.
TEST_F(FingerprintDriveWine, TheFormIsToldByItsControlsWhateverTheWindowLooksLike) {
    struct Case {
        std::string what;
        std::map<std::string, std::string> options;
        // Done before the patient drive, with the options: its outcome is checked inside.
        std::function<void(const std::map<std::string, std::string>&)> before;
    };
    const std::string number = session_->display().substr(1);
    const fs::path marked = prefix_->folder() / "stick" / "After.exe";
    fs::create_directories(marked.parent_path());
    fs::copy_file(kFake64, marked, fs::copy_options::overwrite_existing);
    // Every file on a FAT or NTFS stick has its execute bit.
    ASSERT_EQ(chmod(marked.c_str(), 0755), 0);
    const auto warm_up = [this](const std::map<std::string, std::string>& options,
                                fs::path app = kFake64) {
        const auto result = drive({.card = "", .env = options, .app = std::move(app)});
        EXPECT_EQ(result.exit_code, 0) << result.err << log_text();
    };
    const std::vector<Case> cases = {
        {"a Windows program with its execute bit", {}, [&](auto& o) { warm_up(o, marked); }},
        {"opened maximised", {{"KPS_FAKE_BIO_MAXIMISED", "1"}}, [&](auto& o) { warm_up(o); }},
        {"dashboard as large as the login form",
         {{"KPS_FAKE_BIO_SAME_SIZE", "1"}},
         [&](auto& o) { warm_up(o); }},
        {"a refused login, then maximised",
         {{"KPS_FAKE_BIO_PASSWORD", kPassword}},
         [&](auto& o) {
             const auto refused = drive({.card = "", .env = o, .password = "salah"});
             EXPECT_EQ(refused.exit_code, 1);
             EXPECT_TRUE(refused.err.ends_with(kNoDashboard + "\n")) << refused.err;
             maximise(application_window());
         }},
        {"started on another spelling of the display",
         {},
         [&](auto&) {
             ASSERT_NE(start_fake(kFake64, {{"DISPLAY", "unix:" + number + ".0"}}),
                       static_cast<Window>(None));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin_case();
        c.before(c.options);
        const fs::path app = c.what.starts_with("a Windows program") ? marked : kFake64;
        const auto patient = drive({.env = c.options, .app = app});
        EXPECT_EQ(patient.exit_code, 0) << patient.err << log_text();
        EXPECT_TRUE(logged("enter txtpsnoka " + kCard)) << log_text();
        EXPECT_EQ(std::ranges::count(log_lines(), std::string("start env=none")), 1)
            << "a second instance was started:\n"
            << log_text();
        EXPECT_EQ(std::ranges::count(log_lines(),
                                     "login user=" + kUser + " password=" + kPassword + " ok"),
                  1)
            << log_text();
        expect_values_in_their_boxes();
    }
}

TEST_F(FingerprintDriveWine, ARefusedLoginFailsAndEntersNothingMore) {
    const auto result = drive({.env = {{"KPS_FAKE_BIO_REJECT", "1"}}});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(result.err.ends_with(kNoDashboard + "\n")) << result.err;
    EXPECT_TRUE(logged("login user=" + kUser + " password=" + kPassword + " rejected"))
        << log_text();
    EXPECT_EQ(count_prefix("press btnLogin"), 1) << log_text();
    EXPECT_EQ(count_prefix("text txtpsnoka"), 0) << log_text();
    EXPECT_EQ(count_prefix("enter"), 0) << log_text();
    expect_values_in_their_boxes();
}

// Controls without names (another program, or one whose controls cannot be asked) are no form:
// nothing is entered, pressed or clicked, and the drive fails.
TEST_F(FingerprintDriveWine, NothingIsEnteredWhereTheControlsCannotBeNamed) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "already running" : "started by the drive");
        begin_case();
        const std::map<std::string, std::string> nameless = {{"KPS_FAKE_BIO_NO_NAMES", "1"}};
        if (running) {
            ASSERT_NE(start_fake(kFake64, nameless), static_cast<Window>(None));
        }
        const auto result = drive({.env = nameless});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_TRUE(result.err.ends_with(kNoDashboard + "\n")) << result.err;
        EXPECT_EQ(count_prefix("text "), 0) << log_text();
        EXPECT_EQ(count_prefix("press "), 0) << log_text();
        EXPECT_EQ(count_prefix("enter "), 0) << log_text();
    }
}

// An application already on its dashboard, logged in by someone else: no login, the card
// number goes into its card box.
TEST_F(FingerprintDriveWine, AnApplicationOnItsDashboardGetsTheCardNumberWithoutALogin) {
    ASSERT_NE(start_fake(kFake64, {{"KPS_FAKE_BIO_START", "dashboard"}}),
              static_cast<Window>(None));
    const auto result = drive({});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(logged("enter txtpsnoka " + kCard)) << log_text();
    EXPECT_EQ(count_prefix("login "), 0) << log_text();
    EXPECT_EQ(count_prefix("start env="), 1) << log_text();
}

TEST_F(FingerprintDriveWine, AProcessWithoutWindowIsEndedAndStartedAfresh) {
    started_.push_back(
        std::make_unique<tools::RunningProcess>(std::vector<std::string>{"wine", kFake64.string()},
                                                env({{"KPS_FAKE_BIO_START", "hidden"}})));
    ASSERT_TRUE(logged("start env=none"));
    const auto result = drive({});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(started_.back()->wait_exit(tools::kReadyLimit).has_value())
        << "the windowless process was not ended";
    EXPECT_TRUE(logged("enter txtpsnoka " + kCard)) << log_text();
    EXPECT_EQ(count_prefix("start env=none"), 2) << log_text();
}

// The warm-up leaves the application minimised at the bottom; the patient's drive that follows
// brings it back, in sight, and enters the card number.
TEST_F(FingerprintDriveWine, AWarmUpLeavesItMinimisedAndAPatientDriveBringsItBack) {
    const Window other = tools::create_fake_window(display_, {.title = "Kiosk"});
    const auto warm_up = drive({.card = ""});
    ASSERT_EQ(warm_up.exit_code, 0) << warm_up.err;
    EXPECT_EQ(count_prefix("text txtpsnoka"), 0) << log_text();
    const Window app = application_window();
    ASSERT_NE(app, static_cast<Window>(None));
    EXPECT_TRUE(eventually([&] { return tools::wm_state(display_, app) == 3; })) << "not minimised";
    const auto stacking = tools::property_longs(display_, DefaultRootWindow(display_),
                                                "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    EXPECT_LT(std::ranges::find(stacking, app), std::ranges::find(stacking, other))
        << "not lowered below the other window";

    const auto patient = drive({});
    EXPECT_EQ(patient.exit_code, 0) << patient.err;
    EXPECT_TRUE(logged("enter txtpsnoka " + kCard)) << log_text();
    EXPECT_EQ(tools::wm_state(display_, app), 1) << "still minimised";
    EXPECT_EQ(count_prefix("login "), 1) << log_text();

    // Moved off the screen: it is brought back to 50,50 before the card number goes in.
    XMoveWindow(display_, app, -300, -200);
    XFlush(display_);
    ASSERT_TRUE(eventually([&] { return position(app).first < 0; })) << "not moved off the screen";
    fs::remove(log_);
    const auto again = drive({.card = "0002222222222"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_TRUE(logged("enter txtpsnoka 0002222222222")) << log_text();
    const auto [x, y] = position(app);
    EXPECT_TRUE(x >= 50 && y >= 50) << "left at " << x << "," << y;
}

// A window placed wholly off the X screen (reopened where it last was, on a monitor since
// removed) is one that Wine does not show: Windows still lists it, and it is moved back into
// sight and driven, at a fresh start and when it is already logged in, started once.
TEST_F(FingerprintDriveWine, AWindowOffTheScreenIsBroughtBackAndDriven) {
    const std::map<std::string, std::string> far_away = {{"KPS_FAKE_BIO_AT", "3000,2000"}};
    for (const bool logged_in : {false, true}) {
        SCOPED_TRACE(logged_in ? "already logged in" : "a fresh start");
        begin_case();
        if (logged_in) {
            auto options = far_away;
            options["KPS_FAKE_BIO_START"] = "dashboard";
            start_windowless(kFake64, options);
            ASSERT_TRUE(logged("dashboard")) << log_text();
            EXPECT_EQ(application_window(), static_cast<Window>(None))
                << "Wine showed a window off the screen";
        }
        const auto result = drive({.env = far_away});
        EXPECT_EQ(result.exit_code, 0) << result.err << log_text();
        EXPECT_TRUE(logged("enter txtpsnoka " + kCard)) << log_text();
        EXPECT_EQ(count_prefix("start env="), 1) << "started again:\n" << log_text();
        EXPECT_EQ(count_prefix("login "), logged_in ? 0 : 1) << log_text();
        expect_values_in_their_boxes();
        const Window app = application_window();
        EXPECT_NE(app, static_cast<Window>(None)) << "no window on the screen";
        if (app == None) continue;
        const auto [x, y] = position(app);
        EXPECT_TRUE(x >= 50 && y >= 50 && x < DisplayWidth(display_, 0) &&
                    y < DisplayHeight(display_, 0))
            << "left at " << x << "," << y;
    }
}

// A dashboard that a modal login window of the application keeps disabled is no dashboard: a
// patient drive or a warm-up, on a running application or after a login that the modal window
// follows, fails with its text and the modal window's title as the cause, and nothing goes
// into the card box.
TEST_F(FingerprintDriveWine, ADashboardUnderAModalWindowIsNoDashboard) {
    const std::string modal = "Login Petugas BPJS";
    struct Case {
        std::string what;
        bool running;
        std::string card;
    };
    const std::vector<Case> cases = {
        {"running, a patient drive", true, kCard},
        {"running, a warm-up", true, ""},
        {"a login the modal window follows, a warm-up", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin_case();
        std::map<std::string, std::string> options = {{"KPS_FAKE_BIO_MODAL", modal},
                                                      {"KPS_BIOMETRIC_TIME_SCALE", "0.5"}};
        if (c.running) {
            options["KPS_FAKE_BIO_START"] = "dashboard";
            ASSERT_NE(start_fake(kFake64, options), static_cast<Window>(None));
            ASSERT_TRUE(logged("modal " + modal)) << log_text();
        }
        const auto result = drive({.card = c.card, .env = options});
        EXPECT_EQ(result.exit_code, 1) << log_text();
        EXPECT_TRUE(result.err.ends_with(kNoDashboard + "\n")) << result.err;
        EXPECT_NE(result.err.find("\"" + modal + "\""), std::string::npos)
            << "the cause does not name the modal window: " << result.err;
        EXPECT_TRUE(logged("modal " + modal)) << log_text();
        EXPECT_EQ(count_prefix("text txtpsnoka"), 0) << log_text();
        EXPECT_EQ(count_prefix("enter "), 0) << log_text();
        EXPECT_EQ(count_prefix("login "), c.running ? 0 : 1) << log_text();
        EXPECT_EQ(count_prefix("start env="), 1) << log_text();
    }
}

// A modal window of the application that opens after the dashboard has shown, before the card
// number goes in or between it and Enter: the card box is read afresh right before each, so the
// drive (a patient drive or a warm-up) fails with its text and the modal window's title as the
// cause, and the card number is not entered under it. 300 ms after the dashboard lands in the
// drive's 250 ms settle after it first sees the dashboard (its looks are 200 ms apart); a modal
// window that opens once the drive has pressed Enter is beyond any drive's reach.
TEST_F(FingerprintDriveWine, AModalWindowOpeningAfterTheDashboardStopsTheDrive) {
    const std::string modal = "Sinkronisasi Data Peserta";
    struct Case {
        std::string what;
        std::string card;
        std::string modal_after;
    };
    const std::vector<Case> cases = {
        {"300 ms after the dashboard, a patient drive", kCard, "300"},
        {"300 ms after the dashboard, a warm-up", "", "300"},
        {"later: as the card box takes the card number, before Enter", kCard, "card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin_case();
        const auto result = drive({.card = c.card,
                                   .env = {{"KPS_FAKE_BIO_MODAL", modal},
                                           {"KPS_FAKE_BIO_MODAL_AFTER", c.modal_after},
                                           {"KPS_BIOMETRIC_TIME_SCALE", "0.5"}}});
        EXPECT_EQ(result.exit_code, 1) << log_text();
        EXPECT_TRUE(result.err.ends_with(kNoDashboard + "\n")) << result.err;
        EXPECT_NE(result.err.find("\"" + modal + "\""), std::string::npos)
            << "the cause does not name the modal window: " << result.err;
        EXPECT_TRUE(logged("modal " + modal)) << log_text();
        EXPECT_EQ(count_prefix("enter "), 0) << log_text();
        EXPECT_EQ(count_prefix("text txtpsnoka"), c.modal_after == "card" ? 1 : 0) << log_text();
        EXPECT_EQ(count_prefix("login "), 1) << log_text();
        expect_values_in_their_boxes();
    }
}

// Of two windows of the application that fit its title and size, both off the screen, the one
// showing the application's controls is the main window: it alone is brought back and driven,
// the other ("Sidik Jari - Sinkronisasi", no controls) is left where it is, and later drives
// find the main window again.
TEST_F(FingerprintDriveWine, OfTwoFittingWindowsTheOneShowingTheControlsIsDriven) {
    const std::string second = "Sidik Jari - Sinkronisasi";
    const std::map<std::string, std::string> options = {{"KPS_FAKE_BIO_AT", "3000,2000"},
                                                        {"KPS_FAKE_BIO_SECOND", second}};
    for (const bool logged_in : {false, true}) {
        SCOPED_TRACE(logged_in ? "already logged in" : "a fresh start");
        begin_case();
        if (logged_in) {
            auto running = options;
            running["KPS_FAKE_BIO_START"] = "dashboard";
            start_windowless(kFake64, running);
            ASSERT_TRUE(logged("dashboard")) << log_text();
        }
        for (const std::string& card : {kCard, std::string("0002222222222")}) {
            const auto result = drive({.card = card, .env = options});
            EXPECT_EQ(result.exit_code, 0) << result.err << log_text();
            EXPECT_TRUE(logged("enter txtpsnoka " + card)) << log_text();
        }
        EXPECT_EQ(count_prefix("moved " + second), 0) << "the second window was moved:\n"
                                                      << log_text();
        EXPECT_EQ(count_prefix("start env="), 1) << "started again:\n" << log_text();
        EXPECT_EQ(count_prefix("login "), logged_in ? 0 : 1) << log_text();
        expect_values_in_their_boxes();
    }
}

// Of card boxes that share the name, the usable one takes the card number, whichever comes
// first; a hidden box beside a disabled one leaves none to take it.
TEST_F(FingerprintDriveWine, OfCardBoxesOfOneNameTheUsableOneTakesTheCardNumber) {
    struct Case {
        std::string boxes;
        bool usable;
    };
    for (const Case& c : {Case{"hidden,usable", true}, Case{"usable,hidden", true},
                          Case{"hidden,disabled", false}}) {
        SCOPED_TRACE(c.boxes);
        begin_case();
        const std::map<std::string, std::string> options = {{"KPS_FAKE_BIO_CARD_BOXES", c.boxes},
                                                            {"KPS_BIOMETRIC_TIME_SCALE", "0.5"}};
        auto running = options;
        running["KPS_FAKE_BIO_START"] = "dashboard";
        ASSERT_NE(start_fake(kFake64, running), static_cast<Window>(None));
        const auto result = drive({.env = options});
        if (c.usable) {
            EXPECT_EQ(result.exit_code, 0) << result.err;
            EXPECT_TRUE(logged("enter txtpsnoka " + kCard)) << log_text();
            EXPECT_EQ(std::ranges::count(log_lines(), "text txtpsnoka " + kCard), 1) << log_text();
        } else {
            EXPECT_EQ(result.exit_code, 1) << log_text();
            EXPECT_TRUE(result.err.ends_with(kNoDashboard + "\n")) << result.err;
            EXPECT_EQ(count_prefix("text txtpsnoka"), 0) << log_text();
        }
        // Nothing went into a box that could not take it.
        EXPECT_EQ(count_prefix("text txtpsnoka") + count_prefix("enter "),
                  std::ranges::count(log_lines(), "text txtpsnoka " + kCard) +
                      std::ranges::count(log_lines(), "enter txtpsnoka " + kCard))
            << log_text();
    }
}

// A disabled card box takes no card number, on a running dashboard or after a login.
TEST_F(FingerprintDriveWine, ADisabledCardBoxTakesNoCardNumber) {
    const std::map<std::string, std::string> disabled = {{"KPS_FAKE_BIO_CARD_BOXES", "disabled"}};
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "started by the drive");
        begin_case();
        if (running) {
            auto options = disabled;
            options["KPS_FAKE_BIO_START"] = "dashboard";
            ASSERT_NE(start_fake(kFake64, options), static_cast<Window>(None));
        }
        const auto result = drive({.env = disabled});
        EXPECT_EQ(result.exit_code, 1) << log_text();
        EXPECT_TRUE(result.err.ends_with(kNoDashboard + "\n")) << result.err;
        EXPECT_NE(result.err.find("card box is disabled"), std::string::npos) << result.err;
        EXPECT_EQ(count_prefix("text txtpsnoka"), 0) << log_text();
        EXPECT_EQ(count_prefix("enter "), 0) << log_text();
        EXPECT_EQ(count_prefix("login "), running ? 0 : 1) << log_text();
    }
}

// Neither FRISTA kept above for a patient nor any window above the application gets anything
// meant for the fingerprint application: no click is made and no key is pressed.
TEST_F(FingerprintDriveWine, WindowsAboveTheApplicationGetNothing) {
    const fs::path frista_log = prefix_->folder() / "frista.log";
    fs::remove(frista_log);
    started_.push_back(std::make_unique<tools::RunningProcess>(
        std::vector<std::string>{kLinuxFrista.string()},
        std::map<std::string, std::string>{{"KPS_FAKE_BIO_START", "dashboard"},
                                           {"KPS_FAKE_BIO_LOG", frista_log.string()}}));
    ASSERT_EQ(drive({.card = "0003333333333"}).exit_code, 0) << log_text();
    // FRISTA given a patient's card number is left above every window.
    const auto face = tools::run_process({KPS_DRIVER_PATH, "frista"},
                                         env({{"KPS_FAKE_BIO_LOG", frista_log.string()}}), "",
                                         driver_input("0004444444444", kPassword, kLinuxFrista));
    ASSERT_EQ(face.exit_code, 0) << face.err;
    const Window cover = tools::create_fake_window(display_, {.title = "Di atas"});
    XSelectInput(display_, cover, ButtonPressMask | KeyPressMask | StructureNotifyMask);
    XMoveResizeWindow(display_, cover, 0, 0, DisplayWidth(display_, 0), DisplayHeight(display_, 0));
    XFlush(display_);

    const auto result = drive({});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(logged("enter txtpsnoka " + kCard)) << log_text();
    XSync(display_, False);
    XEvent event;
    EXPECT_FALSE(XCheckWindowEvent(display_, cover, ButtonPressMask | KeyPressMask, &event))
        << "the window above got a click or a key";
    std::ifstream in(frista_log);
    std::string frista_text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(frista_text, "start env=none\ndashboard\ncard 0004444444444\n")
        << "FRISTA got input meant for the fingerprint application";
}

// The lock is the X server's, whichever of this computer's addresses DISPLAY names it by.
TEST_F(FingerprintDriveWine, TheDriveLockIsTakenThroughThisComputersOwnAddress) {
    const auto own = tools::own_address();
    if (!own) GTEST_SKIP() << "this computer has no address but loopback";
    // A server that listens on TCP too, on a number of its own.
    std::optional<tools::RunningProcess> server;
    std::optional<std::string> number;
    for (int attempt = 0; attempt < 20 && (!number || number->empty()); ++attempt) {
        const std::string asked = std::to_string(5000 + (getpid() + attempt * 41) % 999);
        server.emplace(std::vector<std::string>{"Xvfb", ":" + asked, "-displayfd", "1", "-listen",
                                                "tcp", "-screen", "0", "640x480x24"});
        number = server->wait_for_line("", tools::kReadyLimit);
    }
    ASSERT_TRUE(number && !number->empty()) << "no TCP X server";
    std::optional<fs::path> path;
    {
        kps::testing::ScopedEnv scoped;
        scoped.set("DISPLAY", ":" + *number);
        auto found = drive_lock_path();
        ASSERT_TRUE(found) << found.error();
        path = *found;
    }
    const int held = open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0) << *path;
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    for (const std::string& display : {*own + ":" + *number, "localhost:" + *number + ".0"}) {
        SCOPED_TRACE(display);
        const auto result =
            drive({.env = {{"DISPLAY", display}, {"KPS_BIOMETRIC_TIME_SCALE", "0.02"}}});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "Otomasi biometrik lain masih berjalan\n");
    }
    close(held);
    EXPECT_TRUE(log_lines().empty()) << "an application was started:\n" << log_text();
}

}  // namespace
}  // namespace kps::biometric_driver
