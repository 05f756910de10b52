#include "app/dispatcher.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <semaphore>
#include <vector>

#include "config_folder.h"
#include "deep_json.h"
#include "recording_window.h"
#include "running_process.h"

namespace kps::app {
namespace {

// Bodies that echo what they read. g++ 12's std::expected has no and_then/transform, so each
// argument is checked by hand as the command table's rows do.
CommandResult echo_config(const CommandArgs& a) {
    auto config = a.value("config");
    if (!config) return std::unexpected(config.error());
    return Json{{"config", *config}};
}
CommandResult set_mode(const CommandArgs& a) {
    auto enable = a.boolean("enable");
    if (!enable) return std::unexpected(enable.error());
    return Json(*enable);
}
CommandResult launch(const CommandArgs& a) {
    auto jenis = a.text("jenis");
    if (!jenis) return std::unexpected(jenis.error());
    auto kartu = a.text("noKartu");
    if (!kartu) return std::unexpected(kartu.error());
    return Json::array({*jenis, *kartu});
}
CommandResult fingerprint(const CommandArgs& a) {
    auto kartu = a.text("noKartu");
    if (!kartu) return std::unexpected(kartu.error());
    auto keterangan = a.optional_text("keterangan");
    if (!keterangan) return std::unexpected(keterangan.error());
    return *keterangan ? Json(**keterangan) : Json("<none>");
}
CommandResult fails(const CommandArgs&) {
    return std::unexpected("Gagal karena alasan");
}
CommandResult fast(const CommandArgs& a) {
    auto tag = a.text("tag");
    if (!tag) return std::unexpected(tag.error());
    return Json(*tag);
}
// The slow body ends once the test has seen the fast call answered, however loaded the machine.
std::binary_semaphore fast_answered{0};
CommandResult slow(const CommandArgs& a) {
    fast_answered.try_acquire_for(tools::kReadyLimit);
    return fast(a);
}
// A body that meets a malformed value the way library code reacts to one: by throwing.
CommandResult throws(const CommandArgs& a) {
    auto value = a.value("value");
    if (!value) return std::unexpected(value.error());
    return Json(std::stoi(value->get<std::string>()));
}
CommandResult window_label(const CommandArgs& a) {
    a.window()->set_focus();
    return Json(a.window()->label());
}
// A record argument, read by a reader that copies what it is given.
CommandResult record_copy(const CommandArgs& a) {
    auto data = a.record("data", [](const Json& v) -> std::expected<Json, std::string> {
        if (!v.is_object()) return std::unexpected("expected a record");
        return v;
    });
    if (!data) return std::unexpected(data.error());
    return *data;
}

const std::vector<CommandSpec> kFakeCommands = {
    {"get_app_config", Mode::Sync, echo_config},  // 14
    {"set_kiosk_mode_cmd", Mode::Sync, set_mode},
    {"launch_biometric_cmd", Mode::Sync, launch},
    {"pengajuan_fingerprint_cmd", Mode::Async, fingerprint},
    {"reset_factory_settings_cmd", Mode::Sync, fails},
    {"search_booking_mobilejkn", Mode::Async, slow},
    {"get_poliklinik_list_cmd", Mode::Async, fast},
    {"focus_kiosk_window_cmd", Mode::Sync, window_label},
    {"pengajuan_approval_fingerprint_cmd", Mode::Async, fast},  // 34
    {"check_app_configured", Mode::Sync, throws},
    {"get_total_antrian_loket_cmd", Mode::Async, throws},
    {"print_ticket_cmd", Mode::Sync, record_copy},
};
const CommandTable kFakeTable{kFakeCommands};

// Dispatches one call and waits for its answer.
struct Outcome {
    bool dispatched = false;
    std::optional<CommandResult> result;
};

Outcome call(std::string name, std::variant<Json, std::string> args,
             const CommandTable& table = kFakeTable) {
    std::mutex m;
    std::condition_variable cv;
    Outcome out;
    CommandCall c;
    c.name = std::move(name);
    c.args = std::move(args);
    c.window = std::make_shared<tools::RecordingWindow>();
    c.reply = [&](CommandResult r) {
        std::lock_guard lock(m);
        out.result = std::move(r);
        cv.notify_all();
    };
    out.dispatched = dispatch_command(table, std::move(c));
    if (out.dispatched) {
        std::unique_lock lock(m);
        cv.wait_for(lock, tools::kReadyLimit, [&] { return out.result.has_value(); });
    }
    return out;
}

TEST(Dispatcher, NamesThatAreNoCommandAreNotDispatched) {
    for (const std::string& name : std::vector<std::string>{
             "GET_APP_CONFIG", " get_app_config", "get_app_config ", "get_app_confi", "",
             std::string(28, 'a'), std::string(30, 'a'), std::string(31, 'a'), std::string(32, 'a'),
             std::string(33, 'a'), std::string(35, 'a'), "get_app_config\n"}) {
        EXPECT_FALSE(call(name, Json::object()).dispatched) << "name: '" << name << "'";
    }
    EXPECT_EQ(command_not_found_text("GET_APP_CONFIG"), "Command GET_APP_CONFIG not found");
}

TEST(Dispatcher, ArgumentReadingTable) {
    struct Case {
        std::string name;
        std::variant<Json, std::string> args;
        CommandResult expected;
    };
    const std::vector<Case> cases = {
        {"set_kiosk_mode_cmd", Json{{"enable", true}}, Json(true)},
        {"set_kiosk_mode_cmd", Json{{"enable", "true"}},
         std::unexpected("invalid args `enable` for command `set_kiosk_mode_cmd`: invalid type: "
                         "string \"true\", expected a boolean")},
        {"set_kiosk_mode_cmd", Json::object(),
         std::unexpected("invalid args `enable` for command `set_kiosk_mode_cmd`: command "
                         "set_kiosk_mode_cmd missing required key enable")},
        {"launch_biometric_cmd", Json::object(),
         std::unexpected("invalid args `jenis` for command `launch_biometric_cmd`: command "
                         "launch_biometric_cmd missing required key jenis")},
        {"launch_biometric_cmd", Json{{"jenis", 5}, {"noKartu", "1"}},
         std::unexpected("invalid args `jenis` for command `launch_biometric_cmd`: invalid "
                         "type: integer `5`, expected a string")},
        {"launch_biometric_cmd", Json{{"noKartu", "1"}, {"jenis", "frista"}, {"extra", 1}},
         Json::array({"frista", "1"})},
        {"pengajuan_fingerprint_cmd", Json{{"noKartu", "1"}}, Json("<none>")},
        {"pengajuan_fingerprint_cmd", Json{{"noKartu", "1"}, {"keterangan", nullptr}},
         Json("<none>")},
        {"pengajuan_fingerprint_cmd", Json{{"noKartu", "1"}, {"keterangan", "x"}}, Json("x")},
        {"pengajuan_fingerprint_cmd", Json{{"noKartu", "1"}, {"keterangan", 7}},
         std::unexpected("invalid args `keterangan` for command `pengajuan_fingerprint_cmd`: "
                         "invalid type: integer `7`, expected a string")},
        {"get_app_config", Json{{"config", nullptr}}, Json{{"config", nullptr}}},
        {"launch_biometric_cmd", std::string("raw bytes"),
         std::unexpected("invalid args `jenis` for command `launch_biometric_cmd`: command "
                         "launch_biometric_cmd expected a value for key jenis but the IPC call "
                         "used a bytes payload")},
        {"reset_factory_settings_cmd", Json::object(), std::unexpected("Gagal karena alasan")},
        {"focus_kiosk_window_cmd", Json::object(), Json("main")},
    };
    for (const auto& c : cases) {
        const Outcome out = call(c.name, c.args);
        ASSERT_TRUE(out.dispatched) << c.name;
        ASSERT_TRUE(out.result.has_value()) << c.name << " was never answered";
        EXPECT_EQ(*out.result, c.expected) << c.name;
    }
}

TEST(Dispatcher, SyncCommandAnswersBeforeReturning) {
    bool answered = false;
    CommandCall c;
    c.name = "set_kiosk_mode_cmd";
    c.args = Json{{"enable", false}};
    c.reply = [&](CommandResult) { answered = true; };
    ASSERT_TRUE(dispatch_command(kFakeTable, std::move(c)));
    EXPECT_TRUE(answered);
}

TEST(Dispatcher, AsyncCallsAreAnsweredInFinishOrder) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> order;
    auto make = [&](std::string name, std::string tag) {
        CommandCall c;
        c.name = std::move(name);
        c.args = Json{{"tag", tag}};
        c.reply = [&](CommandResult r) {
            std::lock_guard lock(m);
            order.push_back(r.value().get<std::string>());
            if (order.back() == "fast") fast_answered.release();
            cv.notify_all();
        };
        return c;
    };
    ASSERT_TRUE(dispatch_command(kFakeTable, make("search_booking_mobilejkn", "slow")));
    ASSERT_TRUE(dispatch_command(kFakeTable, make("get_poliklinik_list_cmd", "fast")));
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, tools::kReadyLimit, [&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST(Dispatcher, AsyncCommandRejectsMissingArgumentInItsTask) {
    const Outcome out = call("pengajuan_approval_fingerprint_cmd", Json::object());
    ASSERT_TRUE(out.dispatched);
    EXPECT_EQ(*out.result, CommandResult(std::unexpected(
                               "invalid args `tag` for command `pengajuan_approval_fingerprint_"
                               "cmd`: command pengajuan_approval_fingerprint_cmd missing "
                               "required key tag")));
}

TEST(Dispatcher, AnExceptionInACommandBecomesItsErrorText) {
    struct Case {
        Json value;
        std::string what;
    };
    const std::vector<Case> cases = {
        {Json(5), "[json.exception.type_error.302] type must be string, but is number"},
        {Json("99999999999"), "stoi"},
        {Json("x"), "stoi"},
    };
    for (const std::string name : {"check_app_configured", "get_total_antrian_loket_cmd"}) {
        for (const auto& c : cases) {
            ::testing::internal::CaptureStderr();
            const Outcome out = call(name, Json{{"value", c.value}});
            const std::string logged = ::testing::internal::GetCapturedStderr();
            ASSERT_TRUE(out.result.has_value()) << name << " was never answered";
            EXPECT_EQ(*out.result,
                      CommandResult(std::unexpected("Terjadi kesalahan internal: " + c.what)))
                << name;
            EXPECT_NE(logged.find(name + " gagal: " + c.what), std::string::npos) << logged;
        }
    }
    // The process and the runtime are still there for the next call.
    EXPECT_EQ(*call("check_app_configured", Json{{"value", "42"}}).result, Json(42));
    EXPECT_EQ(*call("get_total_antrian_loket_cmd", Json{{"value", "7"}}).result, Json(7));
}

using kps::testing::nested_arrays;

std::string too_deep(std::string_view key, std::string_view command) {
    return fmt::format("invalid args `{}` for command `{}`: nesting deeper than 256 levels", key,
                       command);
}

// `args` with a value nested 100000 deep put at `path`, moved in: copying it, as the library
// does recursively, would overflow the stack.
Json with_deep(Json args, const Json::json_pointer& path) {
    args[path] = nested_arrays(100000);
    return args;
}

// Bodies and record readers copy their arguments, recursively: an argument nested far
// deeper than any page sends is refused in every position before anything copies it.
TEST(Dispatcher, ArgumentsNestedTooDeepAreRefusedInEveryPosition) {
    struct Case {
        std::string name;
        Json args;
        std::string deep_at;
        CommandResult expected;
    };
    const std::vector<Case> cases = {
        {"get_app_config", Json::object(), "/config",
         std::unexpected(too_deep("config", "get_app_config"))},
        {"print_ticket_cmd", Json::object(), "/data/inner",
         std::unexpected(too_deep("data", "print_ticket_cmd"))},
        {"set_kiosk_mode_cmd", Json::object(), "/enable",
         std::unexpected(too_deep("enable", "set_kiosk_mode_cmd"))},
        {"launch_biometric_cmd",
         {{"noKartu", "1"}},
         "/jenis",
         std::unexpected(too_deep("jenis", "launch_biometric_cmd"))},
        {"launch_biometric_cmd",
         {{"jenis", "frista"}},
         "/noKartu",
         std::unexpected(too_deep("noKartu", "launch_biometric_cmd"))},
        {"pengajuan_fingerprint_cmd",
         {{"noKartu", "1"}},
         "/keterangan",
         std::unexpected(too_deep("keterangan", "pengajuan_fingerprint_cmd"))},
        // A key that no command reads is never looked at.
        {"launch_biometric_cmd",
         {{"jenis", "frista"}, {"noKartu", "1"}},
         "/extra",
         Json::array({"frista", "1"})},
    };
    for (const auto& c : cases) {
        const Outcome out = call(c.name, with_deep(c.args, Json::json_pointer(c.deep_at)));
        ASSERT_TRUE(out.result.has_value()) << c.name << " was never answered";
        EXPECT_EQ(*out.result, c.expected) << c.name << " " << c.deep_at;
    }
    // At the bound the value is passed on whole.
    const Json expected = {{"config", nested_arrays(256)}};
    EXPECT_EQ(*call("get_app_config", Json{{"config", nested_arrays(256)}}).result, expected);
}

// The kiosk's own commands, sync and async, with the page's argument shapes.
TEST(Dispatcher, KioskCommandsRefuseDeepArgumentsBeforeTheirBodies) {
    testing::ConfigFolder folder;  // nothing a body could write reaches the real one
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"process_checkin_mobilejkn", "payload"},
        {"submit_sep_dan_registrasi", "payload"},
        {"save_app_config", "config"},
        {"print_ticket_cmd", "data"},
        {"get_pasien_info", "identifier"},
        {"set_kiosk_mode_cmd", "enable"},
        {"test_db_connection", "config"},
    };
    for (const auto& [name, key] : calls) {
        const Outcome out =
            call(name, with_deep(Json::object(), Json::json_pointer("/" + key)), kiosk_commands());
        ASSERT_TRUE(out.result.has_value()) << name << " was never answered";
        EXPECT_EQ(*out.result, CommandResult(std::unexpected(too_deep(key, name)))) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "KerovanaSulvakiSEP"));
}

}  // namespace
}  // namespace kps::app
