// The kiosk's backend commands in the order of the page's service layer. Each row reads its
// arguments in the declared order (the first failure rejects the call) and runs the body.
// A command joins this table together with its body.
#include "app/command_table.h"

#include <vector>

#include "app/command_reply.h"
#include "app/kiosk_focus.h"
#include "app/satusehat.h"
#include "app/window_placement.h"
#include "common/log.h"
#include "config/app_config_json.h"
#include "config/config_store.h"
#include "config/settings_commands.h"
#include "config/update_check.h"
#include "config/update_install.h"
#include "db/db_commands.h"
#include "printing/print_ticket.h"
#include "printing/queue_server.h"

namespace kps::app {
namespace {

CommandResult get_app_config(const CommandArgs&) {
    return Json(config::get_app_config());
}

CommandResult save_app_config(const CommandArgs& args) {
    auto config = args.record("config", config::parse_app_config_value);
    if (!config) return std::unexpected(config.error());
    return to_reply(config::save_app_config(*config));
}

CommandResult import_config_json_cmd(const CommandArgs& args) {
    auto content = args.text("jsonContent");
    if (!content) return std::unexpected(content.error());
    return to_reply(config::import_config_json(*content));
}

CommandResult check_app_configured(const CommandArgs&) {
    return Json(config::check_app_configured());
}

CommandResult reset_factory_settings_cmd(const CommandArgs&) {
    common::log_out("[VESTRA-BACKEND] ⚠️ Mereset aplikasi ke pengaturan pabrik...");
    config::reset_factory_settings();
    return Json(nullptr);
}

CommandResult test_db_connection(const CommandArgs& args) {
    auto config = args.record("config", config::parse_database_config_value);
    if (!config) return std::unexpected(config.error());
    return to_reply(db::test_db_connection(*config));
}

CommandResult get_poliklinik_list_cmd(const CommandArgs&) {
    return to_reply(db::get_poliklinik_list_cmd());
}

CommandResult test_updater_endpoint(const CommandArgs& args) {
    auto url = args.text("url");
    if (!url) return std::unexpected(url.error());
    return to_reply(config::test_updater_endpoint(*url));
}

CommandResult download_and_install_direct_update(const CommandArgs& args) {
    auto url = args.text("downloadUrl");
    if (!url) return std::unexpected(url.error());
    return to_reply(config::download_and_install_direct_update(args.app(), *url));
}

// Window control. The start-up placement (setup_app) is the shell's setup hook, not a
// command; its background biometric warm-up thread is started by the biometric warm-up's own
// wiring, not here.
CommandResult run_set_kiosk_mode(const CommandArgs& args) {
    auto enable = args.boolean("enable");
    if (!enable) return std::unexpected(enable.error());
    return to_reply(set_kiosk_mode_cmd(*args.window(), *enable));
}

CommandResult run_focus_kiosk_window(const CommandArgs& args) {
    return to_reply(focus_kiosk_window_cmd(*args.window()));
}

CommandResult run_launch_satusehat(const CommandArgs&) {
    return to_reply(launch_satusehat());
}

CommandResult print_ticket_cmd(const CommandArgs& args) {
    auto data = args.record("data", printing::read_ticket_print_data);
    if (!data) return std::unexpected(data.error());
    return to_reply(printing::print_ticket_cmd(*data));
}

CommandResult get_total_antrian_loket_cmd(const CommandArgs&) {
    return to_reply(printing::get_total_antrian_loket_cmd());
}

CommandResult ambil_antrian_loket_cmd(const CommandArgs&) {
    return to_reply(printing::ambil_antrian_loket_cmd());
}

}  // namespace

const CommandTable& kiosk_commands() {
    static const std::vector<CommandSpec> commands = {
        {"get_app_config", Mode::Sync, get_app_config},
        {"save_app_config", Mode::Sync, save_app_config},
        {"import_config_json_cmd", Mode::Sync, import_config_json_cmd},
        {"check_app_configured", Mode::Sync, check_app_configured},
        {"reset_factory_settings_cmd", Mode::Sync, reset_factory_settings_cmd},
        {"test_db_connection", Mode::Async, test_db_connection},
        {"get_poliklinik_list_cmd", Mode::Async, get_poliklinik_list_cmd},
        {"test_updater_endpoint", Mode::Async, test_updater_endpoint},
        {"download_and_install_direct_update", Mode::Async, download_and_install_direct_update},
        {"set_kiosk_mode_cmd", Mode::Sync, run_set_kiosk_mode},
        {"focus_kiosk_window_cmd", Mode::Sync, run_focus_kiosk_window},
        {"launch_satusehat", Mode::Sync, run_launch_satusehat},
        {"print_ticket_cmd", Mode::Sync, print_ticket_cmd},
        {"get_total_antrian_loket_cmd", Mode::Async, get_total_antrian_loket_cmd},
        {"ambil_antrian_loket_cmd", Mode::Async, ambil_antrian_loket_cmd},
    };
    static const CommandTable table{commands};
    return table;
}

}  // namespace kps::app
