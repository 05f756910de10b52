// kps-biometric-driver against the fake FRISTA (a Linux program) on a private Xvfb display with
// openbox in its default settings (animated iconify): logging in, pasting the card number, the
// warm-up form and a later patient drive, FRISTA kept above, a rejected login, FRISTA's result
// and warning pop-ups, two drivers at once, the drive lock, and what the clipboard, the
// driver's and the application's environment keep. The fingerprint application, a Windows
// program, is driven under Wine in fingerprint_drive_wine_test.cpp.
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
#include <array>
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

#include "drive_lock.h"
#include "eventually.h"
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
using tools::eventually;

const fs::path kFakeDir = KPS_FAKE_BIOMETRIC_DIR;
// Characters that key senders give a meaning to, quotes and blanks: all arrive unchanged.
const std::string kUser = "petugas+^%~(){}[]#'";
const std::string kPassword = "ra hasia\"'{x}";
const std::string kCard = "0001234567890";

class BiometricDriverX11 : public tools::XSessionSuite {
  protected:
    void SetUp() override {
        XSessionSuite::SetUp();
        end_fakes();
        // A window listed a moment ago may be gone when its properties are read; Xlib's
        // default handler would end the test program for that.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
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

    // Ends the fake applications and waits until the window manager has let go of their
    // windows: on a slow machine a window of the ended FRISTA can still be listed when the
    // next one starts, and a look-up by title would find the old one.
    void end_fakes() {
        platform::kill_processes_named("after");
        platform::kill_processes_named("frista");
        if (display_ == nullptr) return;
        // The fakes mark their windows with their process id; the test's own windows stay.
        const auto fake_listed = [&] {
            return std::ranges::any_of(
                tools::property_longs(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST",
                                      XA_WINDOW),
                [&](unsigned long window) {
                    const auto pid =
                        tools::property_longs(display_, window, "_NET_WM_PID", XA_CARDINAL);
                    return !pid.empty() && pid[0] != static_cast<unsigned long>(getpid());
                });
        };
        EXPECT_TRUE(eventually([&] { return !fake_listed(); }))
            << "a fake application's window outlived it";
    }

    // What the fake applications see of the test: their log file and any options.
    // The log is the test's own unless `extra` names another.
    std::map<std::string, std::string> fake_env(std::map<std::string, std::string> extra = {}) {
        extra.try_emplace("KPS_FAKE_BIO_LOG", log_.string());
        return extra;
    }

    std::map<std::string, std::string> driver_env(std::map<std::string, std::string> extra) {
        auto env = fake_env(std::move(extra));
        // The fake reacts at once; the drive's bounds are cut to a fifth.
        env.try_emplace("KPS_BIOMETRIC_TIME_SCALE", "0.2");
        return env;
    }

    // The kiosk's values on the driver's standard input.
    static std::string driver_input(const std::string& app, const std::string& card,
                                    const std::string& password = kPassword,
                                    std::string app_path = "") {
        if (app_path.empty()) {
            app_path = (kFakeDir / (app == "frista" ? "frista" : "After.exe")).string();
        }
        std::string input;
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"user", kUser},
                                          {"password", password},
                                          {"card", card},
                                          {"app", app_path}}) {
            input += name + " " + std::to_string(value.size()) + "\n" + value + "\n";
        }
        return input;
    }

    // The driver's command: an empty card number is the warm-up form.
    static std::vector<std::string> driver_argv(const std::string& app, const std::string& card) {
        std::vector<std::string> argv = {KPS_DRIVER_PATH, app};
        if (card.empty()) argv.emplace_back("warm-up");
        return argv;
    }

    tools::ProcessResult drive(const std::string& app, const std::string& card,
                               std::map<std::string, std::string> extra = {},
                               const std::string& password = kPassword) {
        return tools::run_process(driver_argv(app, card), driver_env(std::move(extra)), "",
                                  driver_input(app, card, password));
    }

    // A driver left running in the background.
    tools::RunningProcess& start_drive(const std::string& app, const std::string& card,
                                       std::map<std::string, std::string> extra = {}) {
        started_.push_back(std::make_unique<tools::RunningProcess>(
            driver_argv(app, card), driver_env(std::move(extra)), driver_input(app, card)));
        return *started_.back();
    }

    // Starts a fake application as the test's own child (already running before the drive).
    tools::RunningProcess& start_fake(const std::string& name,
                                      std::map<std::string, std::string> extra) {
        started_.push_back(std::make_unique<tools::RunningProcess>(
            std::vector<std::string>{(kFakeDir / name).string()}, fake_env(std::move(extra))));
        return *started_.back();
    }

    std::vector<std::string> log_lines(const fs::path& log = {}) const {
        std::vector<std::string> lines;
        std::ifstream in(log.empty() ? log_ : log);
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
    std::string log_text(const fs::path& log = {}) const {
        std::string text;
        for (const auto& line : log_lines(log)) text += line + "\n";
        return text;
    }
    long count_prefix(const std::string& prefix) const {
        return std::ranges::count_if(log_lines(),
                                     [&](const std::string& l) { return l.starts_with(prefix); });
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

    // The window's outer rectangle (x, y, width, height): its inside with the frame that the
    // window manager draws around it.
    std::array<long, 4> outer_rect(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        auto extents = tools::property_longs(display_, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        extents.resize(4, 0);
        return {x - static_cast<long>(extents[0]), y - static_cast<long>(extents[2]),
                attributes.width + static_cast<long>(extents[0] + extents[1]),
                attributes.height + static_cast<long>(extents[2] + extents[3])};
    }

    Window active_window() {
        const auto active = tools::property_longs(display_, DefaultRootWindow(display_),
                                                  "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active.empty() ? None : active.front();
    }

    bool keeps_above(Window window) {
        const auto states = tools::property_atom_names(display_, window, "_NET_WM_STATE");
        return std::ranges::count(states, std::string("_NET_WM_STATE_ABOVE")) > 0;
    }

    Display* display_ = nullptr;
    fs::path dir_;
    fs::path log_;
    std::vector<std::unique_ptr<tools::RunningProcess>> started_;
};

// A clipboard manager: owns CLIPBOARD_MANAGER and asks every new CLIPBOARD owner for its
// targets and its text, the way such managers keep a history. Without the manager's selection
// it is any other program that reads the clipboard whenever it changes hands.
class FakeClipboardManager {
  public:
    explicit FakeClipboardManager(bool manager = true)
        : manager_(manager), thread_([this] { run(); }) {}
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
    // Asks `owner` for `target` and waits for the answer, which stops coming once the owner
    // has let the selection go (or the test ends); the property's bytes.
    std::optional<std::string> convert(Display* display, Window window, Window owner, Atom target) {
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom property = XInternAtom(display, "KPS_MANAGER_COPY", False);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        const auto deadline = std::chrono::steady_clock::now() + tools::kReadyLimit;
        XEvent event;
        while (!XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            if (stop_ || XGetSelectionOwner(display, clipboard) != owner ||
                std::chrono::steady_clock::now() >= deadline) {
                // An answer sent before the owner let go has arrived with that round trip.
                if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) break;
                return std::nullopt;
            }
            std::this_thread::sleep_for(1ms);
        }
        if (event.xselection.property == None) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, property, 0, 1 << 16, True, AnyPropertyType, &type,
                           &format, &count, &after, &data);
        std::string bytes;
        if (data != nullptr) {
            // Xlib hands format-32 items over as longs.
            const size_t item = format == 32 ? sizeof(long) : format / 8;
            bytes.assign(reinterpret_cast<char*>(data), count * item);
            XFree(data);
        }
        return bytes;
    }

    void run() {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        if (manager_) {
            XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD_MANAGER", False), window,
                               CurrentTime);
        }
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
                        convert(display, window, owner, XInternAtom(display, "TARGETS", False))) {
                    const auto* atoms = reinterpret_cast<const long*>(targets->data());
                    const bool secret = std::find(atoms, atoms + targets->size() / sizeof(long),
                                                  static_cast<long>(hint)) !=
                                        atoms + targets->size() / sizeof(long);
                    std::lock_guard lock(mutex_);
                    secret_hint_ = secret_hint_ || secret;
                }
                // A careless manager ignores the hint and asks for the text anyway.
                if (auto text = convert(display, window, owner,
                                        XInternAtom(display, "UTF8_STRING", False))) {
                    std::lock_guard lock(mutex_);
                    texts_.push_back(*text);
                }
            }
            last_owner = owner;
            std::this_thread::sleep_for(2ms);
        }
        XCloseDisplay(display);
    }

    const bool manager_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> ready_ = false;
    std::mutex mutex_;
    std::vector<std::string> texts_;
    bool secret_hint_ = false;
    std::thread thread_;
};

TEST_F(BiometricDriverX11, OnlyTheApplicationGetsItsValuesFromTheClipboard) {
    // The fingerprint application takes no pastes: its values go by window message.
    for (const std::string app : {"frista"}) {
        SCOPED_TRACE(app);
        end_fakes();
        fs::remove(log_);
        FakeClipboardManager manager;
        FakeClipboardManager reader(false);
        ASSERT_TRUE(eventually([&] { return manager.ready() && reader.ready(); }));
        const auto result = drive(app, kCard);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_TRUE(logged("login user=" + kUser + " password=" + kPassword + " ok")) << log_text();
        EXPECT_TRUE(manager.saw_secret_hint()) << "the password was not marked as a secret";
        // The manager saw the offers (the hint above): it was refused every value.
        for (auto* other : {&manager, &reader}) {
            EXPECT_EQ(other->texts(), std::vector<std::string>{})
                << (other == &manager ? "the clipboard manager" : "another program")
                << " got a value";
        }
    }
}

TEST_F(BiometricDriverX11, ThePasswordIsGoneFromTheDriversEnvironmentWhileItDrives) {
    auto& driver = start_drive("frista", kCard);
    // The application is started once the driver has taken its values.
    ASSERT_TRUE(logged("start env=none")) << log_text();
    std::ifstream environ_file("/proc/" + std::to_string(driver.pid()) + "/environ");
    const std::string environ_text((std::istreambuf_iterator<char>(environ_file)),
                                   std::istreambuf_iterator<char>());
    EXPECT_NE(environ_text.find("KPS_FAKE_BIO_LOG="), std::string::npos)
        << "the driver's environment could not be read";
    EXPECT_EQ(environ_text.find(kPassword), std::string::npos)
        << "the password is still in the driver's environment";
    EXPECT_EQ(driver.wait_exit(tools::kReadyLimit), std::optional<int>(0));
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

    // Left for the patient: centred at the dashboard's size, frame included, above the kiosk.
    const Window dashboard = window_titled("FRISTA - Pengenalan Wajah");
    ASSERT_NE(dashboard, static_cast<Window>(None));
    std::array<long, 4> rect{};
    EXPECT_TRUE(eventually([&] {
        rect = outer_rect(dashboard);
        return rect == std::array<long, 4>{37, 126, 1206, 549};
    })) << "outer rectangle "
        << rect[0] << "," << rect[1] << " " << rect[2] << "x" << rect[3];
    EXPECT_TRUE(eventually([&] { return keeps_above(dashboard); })) << "not kept above";
}

TEST_F(BiometricDriverX11, FristaFailedLoginWithAWarningPopupIsNoDashboard) {
    const auto result = drive("frista", "", {{"KPS_FAKE_BIO_REJECT", "1"}});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Login FRISTA tidak berpindah ke dashboard\n");
    EXPECT_TRUE(logged("login user=" + kUser + " password=" + kPassword + " rejected"))
        << log_text();
    EXPECT_NE(window_titled("Peringatan"), static_cast<Window>(None))
        << "the fake did not raise its warning:\n"
        << log_text();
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
    const auto env = driver_env({});
    const auto frista = tools::run_process(
        driver_argv("frista", ""), env, "",
        driver_input("frista", "", kPassword, (dir_ / "missing" / "frista").string()));
    EXPECT_EQ(frista.exit_code, 1);
    EXPECT_EQ(frista.err, "Jendela FRISTA tidak ditemukan\n");
    const auto fingerprint = tools::run_process(
        driver_argv("fingerprint", kCard), env, "",
        driver_input("fingerprint", kCard, kPassword, (dir_ / "missing" / "After").string()));
    EXPECT_EQ(fingerprint.exit_code, 1);
    EXPECT_EQ(fingerprint.err, "Jendela aplikasi sidik jari tidak ditemukan\n");
}

// The warm-up leaves the application minimised (iconified with openbox's animation); the
// patient's drive that follows must wait for it to come back before it clicks and types.
TEST_F(BiometricDriverX11, APatientDriveAfterTheWarmUpTypesTheCardNumber) {
    struct Case {
        std::string app;
        std::string title;
        std::string typed;  // the log line of the card number arriving
    };
    const std::vector<Case> cases = {
        {"frista", "FRISTA - Pengenalan Wajah", "card " + kCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        end_fakes();
        fs::remove(log_);
        const auto warm_up = drive(c.app, "");
        ASSERT_EQ(warm_up.exit_code, 0) << warm_up.err;
        const Window app = window_titled(c.title);
        ASSERT_NE(app, static_cast<Window>(None)) << log_text();
        // Iconified and, once the animation has run, no longer on the screen.
        ASSERT_TRUE(eventually([&] {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display_, app, &attributes);
            return tools::wm_state(display_, app) == 3 && attributes.map_state != IsViewable;
        }));

        const auto patient = drive(c.app, kCard);
        EXPECT_EQ(patient.exit_code, 0) << patient.err;
        EXPECT_TRUE(logged(c.typed)) << log_text();
        EXPECT_EQ(active_window(), app) << "the application is not the active window";
        EXPECT_EQ(count_prefix("login "), 1) << log_text();
    }
}

TEST_F(BiometricDriverX11, AMinimisedFristaNoLongerKeepsAbove) {
    start_fake("frista", {{"KPS_FAKE_BIO_START", "dashboard"}});
    Window frista = None;
    ASSERT_TRUE(
        eventually([&] { return (frista = window_titled("FRISTA - Pengenalan Wajah")) != None; }));
    ASSERT_EQ(drive("frista", kCard).exit_code, 0);
    ASSERT_TRUE(eventually([&] { return keeps_above(frista); }));
    const auto warm_up = drive("frista", "");
    EXPECT_EQ(warm_up.exit_code, 0) << warm_up.err;
    EXPECT_TRUE(eventually([&] { return tools::wm_state(display_, frista) == 3; }));
    EXPECT_FALSE(keeps_above(frista));
}

// The two name one X server differently and have different runtime folders: they still take
// turns.
TEST_F(BiometricDriverX11, TwoDriversFromTwoProcessesDriveOneAfterTheOther) {
    const std::string first = "0001111111111";
    const std::string second = "0002222222222";
    const std::string number = session_->display().substr(1);
    auto& one = start_drive(
        "frista", first, {{"DISPLAY", ":" + number}, {"XDG_RUNTIME_DIR", (dir_ / "a").string()}});
    auto& two = start_drive(
        "frista", second,
        {{"DISPLAY", "unix:" + number + ".0"}, {"XDG_RUNTIME_DIR", (dir_ / "b").string()}});
    EXPECT_EQ(one.wait_exit(tools::kReadyLimit), std::optional<int>(0));
    EXPECT_EQ(two.wait_exit(tools::kReadyLimit), std::optional<int>(0));
    const auto lines = log_lines();
    EXPECT_EQ(std::ranges::count(lines, std::string("start env=none")), 1)
        << "FRISTA was started twice:\n"
        << log_text();
    EXPECT_EQ(count_prefix("login "), 1) << log_text();
    std::vector<std::string> cards;
    std::ranges::copy_if(lines, std::back_inserter(cards),
                         [](const std::string& l) { return l.starts_with("card "); });
    std::ranges::sort(cards);
    EXPECT_EQ(cards, (std::vector<std::string>{"card " + first, "card " + second}))
        << "each card number must arrive whole, into a cleared box:\n"
        << log_text();
}

// The lock is the X server's, however DISPLAY spells it and wherever XDG_RUNTIME_DIR points.
TEST_F(BiometricDriverX11, ADriverThatDoesNotGetItsTurnFailsWithTheBusyText) {
    const auto path = drive_lock_path();
    ASSERT_TRUE(path) << path.error();
    struct stat folder {};
    ASSERT_EQ(stat(path->parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_uid, getuid());
    EXPECT_EQ(folder.st_mode & 077, 0u) << "others can reach the lock folder";
    const int held = open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0) << *path;
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::string number = session_->display().substr(1);
    for (const std::string& display : {":" + number, "unix:" + number, ":" + number + ".0"}) {
        for (const std::string& runtime : {std::string(), (dir_ / "run").string()}) {
            SCOPED_TRACE(display + " " + runtime);
            // The turn's 60 s bound, scaled down to 1.2 s.
            const auto result = drive("frista", kCard,
                                      {{"KPS_BIOMETRIC_TIME_SCALE", "0.02"},
                                       {"DISPLAY", display},
                                       {"XDG_RUNTIME_DIR", runtime}});
            EXPECT_EQ(result.exit_code, 1);
            EXPECT_EQ(result.err, "Otomasi biometrik lain masih berjalan\n");
        }
    }
    close(held);
    EXPECT_TRUE(log_lines().empty()) << "an application was started:\n" << log_text();
}

// A login the application refused leaves it on its login form; the next drive, with the right
// password, logs in there before it types the card number, which never goes into the form.
TEST_F(BiometricDriverX11, ARefusedLoginIsLoggedInAgainBeforeTheCardNumber) {
    struct Case {
        std::string app;
        std::string refused;
        std::string typed;
    };
    const std::vector<Case> cases = {
        {"frista", "Login FRISTA tidak berpindah ke dashboard", "card " + kCard},
    };
    const std::map<std::string, std::string> only_right = {{"KPS_FAKE_BIO_PASSWORD", kPassword}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        end_fakes();
        fs::remove(log_);
        const auto refused = drive(c.app, kCard, only_right, "salah");
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_EQ(refused.err, c.refused + "\n");
        const auto patient = drive(c.app, kCard, only_right);
        EXPECT_EQ(patient.exit_code, 0) << patient.err;
        ASSERT_TRUE(logged(c.typed)) << log_text();
        const auto lines = log_lines();
        EXPECT_EQ(std::ranges::count(lines, std::string("start env=none")), 1) << log_text();
        const auto ok =
            std::ranges::find(lines, "login user=" + kUser + " password=" + kPassword + " ok");
        ASSERT_NE(ok, lines.end()) << log_text();
        EXPECT_LT(std::ranges::find(lines, "login user=" + kUser + " password=salah rejected"), ok)
            << log_text();
        EXPECT_LT(ok, std::ranges::find(lines, c.typed)) << log_text();
        EXPECT_EQ(std::ranges::count_if(lines,
                                        [](const auto& l) {
                                            return l.starts_with("login ") &&
                                                   l.find(kCard) != std::string::npos;
                                        }),
                  0)
            << "the card number went into the login form:\n"
            << log_text();
    }
}

// Only 13 digits are a card number; anything else is refused before anything starts, and a
// warm-up takes none.
TEST_F(BiometricDriverX11, ABadCardNumberIsRefusedBeforeAnythingStarts) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{KPS_DRIVER_PATH, "fingerprint"}, ""},
        {{KPS_DRIVER_PATH, "frista"}, "   "},
        {{KPS_DRIVER_PATH, "fingerprint"}, "000123456789"},
        {{KPS_DRIVER_PATH, "frista"}, "00012345678901"},
        {{KPS_DRIVER_PATH, "fingerprint"}, "000123456789O"},
        {{KPS_DRIVER_PATH, "frista"}, " 0001234567890"},
        {{KPS_DRIVER_PATH, "fingerprint"}, "0001234567890\nEXTRA; $(id) %s%n"},
        {{KPS_DRIVER_PATH, "frista"},
         "000123\x01"
         "4567890"},
        {{KPS_DRIVER_PATH, "fingerprint", "warm-up"}, kCard},
    };
    for (const auto& [argv, card] : cases) {
        SCOPED_TRACE(card);
        const auto result =
            tools::run_process(argv, driver_env({}), "", driver_input(argv[1], card));
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "Nomor kartu BPJS harus 13 digit angka.\n");
    }
    EXPECT_TRUE(log_lines().empty()) << "an application was started:\n" << log_text();
}

// A window kept above the application where the driver would click gets no click: FRISTA,
// kept above itself, is raised over it. (The fingerprint application is never clicked.)
TEST_F(BiometricDriverX11, AWindowKeptAboveTheClickPointGetsNoClick) {
    // Logged in and on its dashboard.
    ASSERT_EQ(drive("frista", "0001111111111").exit_code, 0);
    const Window cover = tools::create_fake_window(display_, {.title = "Di atas"});
    XSelectInput(display_, cover, ButtonPressMask | StructureNotifyMask);
    tools::add_wm_state(display_, cover, "_NET_WM_STATE_ABOVE");
    XMoveResizeWindow(display_, cover, 0, 0, DisplayWidth(display_, 0), DisplayHeight(display_, 0));
    XFlush(display_);
    ASSERT_TRUE(eventually([&] { return keeps_above(cover) && outer_rect(cover)[2] >= 1000; }));

    const auto result = drive("frista", kCard);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    XSync(display_, False);
    XEvent press;
    EXPECT_FALSE(XCheckWindowEvent(display_, cover, ButtonPressMask, &press))
        << "the window above got a click";
    EXPECT_EQ(count_prefix("card " + kCard), 1) << log_text();
    XDestroyWindow(display_, cover);
    XFlush(display_);
}

// A paste the application never asks for is not done: after its second offer the drive stops
// with its failure text, the step and its cause named on the line before.
TEST_F(BiometricDriverX11, APasteNobodyTakesFailsTheDrive) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frista",
         "kps-biometric-driver: FRISTA did not take the user name paste: it did not ask for the "
         "text within 10 s (offered twice)\nJendela login FRISTA tidak aktif"},
    };
    for (const auto& [app, failure] : cases) {
        SCOPED_TRACE(app);
        end_fakes();
        fs::remove(log_);
        const auto result = drive(app, kCard, {{"KPS_FAKE_BIO_NO_PASTE", "1"}});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, failure + "\n");
        EXPECT_FALSE(logged_prefix("login ")) << log_text();
        EXPECT_EQ(clipboard_owner(), static_cast<Window>(None)) << "the clipboard kept an owner";
    }
}

}  // namespace
}  // namespace kps::biometric_driver
