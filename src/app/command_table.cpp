// The kiosk's backend commands in the order of the page's service layer. Each row reads its
// arguments in the declared order (the first failure rejects the call) and runs the body.
// A command joins this table together with its body.
#include "app/command_table.h"

#include <vector>

#include "app/command_reply.h"
#include "config/update_check.h"
#include "config/update_install.h"
#include "printing/print_ticket.h"
#include "printing/queue_server.h"

namespace kps::app {
namespace {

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
        {"test_updater_endpoint", Mode::Async, test_updater_endpoint},
        {"download_and_install_direct_update", Mode::Async, download_and_install_direct_update},
        {"print_ticket_cmd", Mode::Sync, print_ticket_cmd},
        {"get_total_antrian_loket_cmd", Mode::Async, get_total_antrian_loket_cmd},
        {"ambil_antrian_loket_cmd", Mode::Async, ambil_antrian_loket_cmd},
    };
    static const CommandTable table{commands};
    return table;
}

}  // namespace kps::app
