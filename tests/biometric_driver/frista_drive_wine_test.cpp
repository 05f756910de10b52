// kps-biometric-driver against the project's Windows stand-in for FRISTA, run under Debian's
// real Wine in a Wine prefix of the suite's own, on a private Xvfb display with openbox. FRISTA
// takes the officer's values and the card number by pastes, which pass through its Wine
// session's own clipboard: every paste of a drive reaches its box, a freshly started FRISTA in a
// freshly started Wine session included, and neither the X clipboard nor the Wine session's
// clipboard keeps a pasted text afterwards.
#include <gtest/gtest.h>
// After gtest: Xlib's None macro breaks gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_steps.h"
#include "eventually.h"
#include "fake_app_log.h"
#include "platform/process_table.h"
#include "run_process.h"
#include "running_process.h"
#include "wine_session_suite.h"
#include "x_clipboard_reader.h"
#include "x_clipboard_text.h"
#include "x_properties.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tools::eventually;

const fs::path kFrista = KPS_FAKE_BIOMETRIC_WIN_DIR "/frista.exe";
const fs::path kClipboardReader = KPS_FAKE_BIOMETRIC_WIN_DIR "/clipboard.exe";
const fs::path kClipboardListener = KPS_FAKE_BIOMETRIC_WIN_DIR "/listener.exe";
// Characters that key senders and shells give a meaning to, quotes and blanks.
const std::string kUser = "petugas+^%~(){}[]#'";
const std::string kPassword = "ra hasia\"'{x}";
const std::string kCard = "0001234567890";
const std::string kLoggedIn = "login user=" + kUser + " password=" + kPassword + " ok";

class FristaDriveWine : public tools::WineSessionSuite {
  protected:
    void SetUp() override {
        WineSessionSuite::SetUp();
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        requestor_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        log_ = FakeAppLog(
            prefix_->folder() /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             ".log"));
    }
    void TearDown() override {
        end_session();
        if (display_ != nullptr) XCloseDisplay(display_);
    }

    // Ends FRISTA and the whole Wine session of the prefix (its wineserver, explorer.exe and
    // clipboard process): the next Wine program starts a fresh one.
    void end_session() {
        platform::kill_processes_named("frista");
        prefix_->end_session();
    }

    std::map<std::string, std::string> env(std::map<std::string, std::string> extra = {}) const {
        extra.insert(prefix_->env().begin(), prefix_->env().end());
        extra.try_emplace("KPS_FAKE_BIO_LOG", log_.path().string());
        return extra;
    }

    // A patient drive, or with an empty card number the warm-up.
    tools::ProcessResult drive(const std::string& card,
                               std::map<std::string, std::string> extra = {}) const {
        std::vector<std::string> argv = {KPS_DRIVER_PATH, "frista"};
        if (card.empty()) argv.emplace_back("warm-up");
        std::string input;
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"user", kUser},
                                          {"password", kPassword},
                                          {"card", card},
                                          {"app", kFrista.string()}}) {
            input += name + " " + std::to_string(value.size()) + "\n" + value + "\n";
        }
        return tools::run_process(argv, env(std::move(extra)), "", input);
    }

    // What a Windows program of the same Wine session pastes, as notepad's Control+V would.
    std::string wine_session_paste() const {
        const long before = std::ranges::count_if(
            log_.lines(), [](const std::string& l) { return l.starts_with("clipboard "); });
        tools::RunningProcess reader({"wine", kClipboardReader.string()}, env());
        EXPECT_EQ(reader.wait_exit(tools::kReadyLimit), 0) << "the clipboard reader did not end";
        std::vector<std::string> read;
        for (const auto& line : log_.lines()) {
            if (line.starts_with("clipboard ")) read.push_back(line.substr(10));
        }
        return static_cast<long>(read.size()) > before ? read.back() : "(nothing read)";
    }

    // Neither the X clipboard nor FRISTA's Wine session has a text left to paste.
    void expect_clipboards_empty() {
        const auto x_text = tools::clipboard_text(display_, requestor_);
        EXPECT_FALSE(x_text.has_value()) << "the X clipboard holds \"" << *x_text << "\"";
        EXPECT_EQ(wine_session_paste(), "none") << "the Wine session's clipboard kept a text";
    }

    // Each value reached its own box once, and was never pasted twice into it.
    void expect_each_value_once(bool login, bool card) {
        const auto lines = log_.lines();
        EXPECT_EQ(log_.count("text user " + kUser), login ? 1 : 0) << log_.text();
        EXPECT_EQ(log_.count("text password " + kPassword), login ? 1 : 0) << log_.text();
        EXPECT_EQ(log_.count(kLoggedIn), login ? 1 : 0) << log_.text();
        EXPECT_EQ(log_.count("card " + kCard), card ? 1 : 0) << log_.text();
        for (const auto& line : lines) {
            if (line.find(kPassword) != std::string::npos) {
                EXPECT_TRUE(line.starts_with("text password ") || line == kLoggedIn)
                    << "the password went elsewhere: " << line;
            }
        }
    }

    Display* display_ = nullptr;
    Window requestor_ = None;
    FakeAppLog log_{""};
};

// Cold drives, one after another: FRISTA and its Wine session started afresh by each drive,
// which logs in and pastes the card number.
TEST_F(FristaDriveWine, EveryColdDriveLogsInAndEntersTheCard) {
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE("cold drive " + std::to_string(round));
        end_session();
        log_.clear();
        const auto result = drive(kCard);
        ASSERT_EQ(result.exit_code, 0) << result.err << log_.text();
        EXPECT_EQ(result.err, "");
        expect_each_value_once(true, true);
        expect_clipboards_empty();
    }
}

// A warm-up on a cold start, then a patient drive on the dashboard it left, one round after
// another.
TEST_F(FristaDriveWine, EveryWarmUpAndPatientDriveAfterItSucceed) {
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        end_session();
        log_.clear();
        const auto warm_up = drive("");
        ASSERT_EQ(warm_up.exit_code, 0) << warm_up.err << log_.text();
        expect_each_value_once(true, false);
        expect_clipboards_empty();
        const auto patient = drive(kCard);
        ASSERT_EQ(patient.exit_code, 0) << patient.err << log_.text();
        EXPECT_EQ(patient.err, "");
        expect_each_value_once(true, true);
        expect_clipboards_empty();
    }
}

// FRISTA busy elsewhere misses the password's paste: the password is offered once more, into
// the box cleared again, and the login goes on.
TEST_F(FristaDriveWine, APasteFristaMissedIsOfferedOnceMore) {
    end_session();
    log_.clear();
    const auto result = drive(kCard, {{"KPS_FAKE_BIO_IGNORE_PASTES", "password 1"}});
    ASSERT_EQ(result.exit_code, 0) << result.err << log_.text();
    EXPECT_EQ(result.err,
              "kps-biometric-driver: FRISTA took the password paste when it was offered again (it "
              "did not ask for the text within 10 s)\n");
    EXPECT_EQ(log_.count("paste ignored password"), 1) << log_.text();
    expect_each_value_once(true, true);
    expect_clipboards_empty();
}

// A paste FRISTA never takes ends the drive after its second offer, with the step named
// before the failure text; nothing of it stays on either clipboard.
TEST_F(FristaDriveWine, APasteFristaNeverTakesFailsNamingTheStep) {
    end_session();
    log_.clear();
    const auto result = drive(
        kCard, {{"KPS_FAKE_BIO_START", "dashboard"}, {"KPS_FAKE_BIO_IGNORE_PASTES", "card 3"}});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err,
              "kps-biometric-driver: FRISTA did not take the card number paste: it did not ask "
              "for the text within 10 s (offered twice)\nJendela dashboard FRISTA tidak aktif\n");
    EXPECT_EQ(log_.count("paste ignored card"), 2) << log_.text();
    expect_each_value_once(false, false);
    expect_clipboards_empty();
}

// How a box is left and who else gets a value, over one or more drives: each drive's exit, and
// after a drive that succeeded the card box holds exactly that drive's card number (and a login
// exactly the officer's values); no X client and no listener in FRISTA's prefix gets a value.
struct PasteCase {
    struct Drive {
        std::string card;
        int exit_code = 0;
        std::string err_start;  // a failure's first line, up to the cause's varying end
    };
    std::string name;
    std::map<std::string, std::string> fake;  // the stand-in's set-up
    bool x_reader = false;  // an X client asks every new clipboard owner for its text
    bool listener = false;  // a clipboard listener runs in FRISTA's prefix
    std::vector<Drive> drives;
};

TEST_F(FristaDriveWine, EachPasteFillsItsBoxExactlyAndReachesFristaAlone) {
    // Longer than every value: each paste leaves a shorter text than the box held.
    const std::string left_over = "sisa petugas lama 0009900000782";
    const std::string not_taken =
        "kps-biometric-driver: FRISTA did not take the card number paste: it did not ask for the "
        "text within 10 s";
    const std::vector<PasteCase> cases = {
        {"plain boxes that ignore Control+A, holding an earlier text, driven three times",
         {{"KPS_FAKE_BIO_PLAIN_BOXES", "1"}, {"KPS_FAKE_BIO_FILLED", left_over}},
         false,
         false,
         {{kCard}, {"0009900000790"}, {"0001112223334"}}},
        {"an X client asking for every offer", {}, true, false, {{kCard}}},
        {"a clipboard listener in FRISTA's prefix", {}, false, true, {{kCard}, {"0009900000790"}}},
        {"a clipboard listener and a card box that never takes a paste",
         {{"KPS_FAKE_BIO_START", "dashboard"}, {"KPS_FAKE_BIO_IGNORE_PASTES", "card 3"}},
         false,
         true,
         {{kCard, 1, not_taken}}},
    };
    const std::vector<std::string> values = {kUser, kPassword, kCard, "0009900000790",
                                             "0001112223334"};
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        end_session();
        log_.clear();
        const FakeAppLog listener_log(prefix_->folder() / "listener.log");
        listener_log.clear();
        std::optional<tools::RunningProcess> listener;
        if (c.listener) {
            listener.emplace(std::vector<std::string>{"wine", kClipboardListener.string()},
                             env({{"KPS_FAKE_BIO_LOG", listener_log.path().string()}}));
            ASSERT_TRUE(eventually([&] { return listener_log.count("listener ready") == 1; }))
                << "the listener did not start: " << listener_log.text();
        }
        std::optional<tools::XClipboardReader> reader;
        if (c.x_reader) {
            reader.emplace();
            ASSERT_TRUE(eventually([&] { return reader->ready(); }));
        }
        for (const auto& d : c.drives) {
            SCOPED_TRACE("card " + d.card);
            const auto result = drive(d.card, c.fake);
            ASSERT_EQ(result.exit_code, d.exit_code) << result.err << log_.text();
            if (d.exit_code != 0) {
                EXPECT_TRUE(result.err.starts_with(d.err_start)) << result.err;
                EXPECT_TRUE(result.err.ends_with("\nJendela dashboard FRISTA tidak aktif\n"))
                    << result.err;
                continue;
            }
            std::string card_box = "(never changed)";
            for (const auto& line : log_.lines()) {
                if (line.starts_with("card ")) card_box = line.substr(5);
            }
            EXPECT_EQ(card_box, d.card) << log_.text();
        }
        const bool logged_in = !c.fake.contains("KPS_FAKE_BIO_START");
        for (const auto& line : log_.lines()) {
            if (line.starts_with("login ")) {
                EXPECT_EQ(line, kLoggedIn);
            }
        }
        EXPECT_EQ(log_.count(kLoggedIn), logged_in ? 1 : 0) << log_.text();
        expect_clipboards_empty();
        if (reader) {
            reader->stop();
            EXPECT_EQ(reader->texts(), std::vector<std::string>{}) << "an X client got a value";
            EXPECT_GE(reader->refusals(), 1) << "the X client never asked for a value";
        }
        if (listener) {
            const auto reads = listener_log.lines();
            for (const auto& value : values) {
                EXPECT_EQ(std::ranges::count(reads, "listener " + value), 0)
                    << "the listener got " << value;
            }
            EXPECT_GE(reads.size(), 2u) << "the listener never read the clipboard";
        }
    }
}

// After a login, Wine's own notepad of the same prefix pastes nothing of it over a text typed
// into it.
TEST_F(FristaDriveWine, AfterALoginNotepadDoesNotPasteThePassword) {
    end_session();
    const auto login = drive("");
    ASSERT_EQ(login.exit_code, 0) << login.err << log_.text();
    ASSERT_EQ(log_.count(kLoggedIn), 1) << log_.text();

    tools::RunningProcess notepad_process({"wine", "notepad"}, env());
    AppWindow notepad;
    ASSERT_TRUE(eventually([&] {
        for (unsigned long id : tools::property_longs(display_, DefaultRootWindow(display_),
                                                      "_NET_CLIENT_LIST", XA_WINDOW)) {
            const auto pid = tools::property_longs(display_, id, "_NET_WM_PID", XA_CARDINAL);
            if (!pid.empty() &&
                platform::program_name_of(static_cast<pid_t>(pid[0])) == "notepad") {
                notepad = {id, static_cast<pid_t>(pid[0])};
            }
        }
        return notepad.id != 0;
    })) << "notepad's window did not show";
    auto desktop = open_desktop();
    ASSERT_TRUE(desktop.has_value());
    namespace keysym = platform::keysym;
    const std::string marker = "penanda";
    std::optional<std::string> copied;
    // A notepad just shown may not take keys yet: the round is made again until its text comes
    // back out. Its keys: the marker typed (no clipboard), selected, Control+V over it, and the
    // whole text copied back out through Wine's clipboard.
    const bool read = eventually([&] {
        if (!ensure_active(*desktop, notepad)) return false;
        desktop->windows.press_keys({keysym::kControl, keysym::kA});
        desktop->windows.press_keys({keysym::kBackSpace});
        for (const char c : marker) desktop->windows.press_keys({static_cast<std::uint32_t>(c)});
        desktop->windows.press_keys({keysym::kControl, keysym::kA});
        desktop->windows.press_keys({keysym::kControl, 0x76});  // v
        desktop->windows.press_keys({keysym::kControl, keysym::kA});
        desktop->windows.press_keys({keysym::kControl, 0x63});  // c
        desktop->windows.sync();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            copied = tools::clipboard_text(display_, requestor_);
            if (copied == marker || copied == kPassword) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    });
    ASSERT_TRUE(read) << "notepad's text never came back out";
    EXPECT_EQ(copied, marker) << "notepad pasted the password from the Wine session's clipboard";
}

}  // namespace
}  // namespace kps::biometric_driver
