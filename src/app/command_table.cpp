// The kiosk's backend commands in the order of the page's service layer. Each row reads its
// arguments in the declared order (the first failure rejects the call) and runs the body.
// A command joins this table together with its body.
#include "app/command_table.h"

#include <vector>

#include "app/command_reply.h"
#include "printing/print_ticket.h"
#include "printing/queue_server.h"

namespace kps::app {

const CommandTable& kiosk_commands() {
    static const std::vector<CommandSpec> commands = {
        // Rows are added here as their bodies land.
        {"print_ticket_cmd", Mode::Sync,
         [](const CommandArgs& a) -> CommandResult {
             auto data = a.record("data", printing::read_ticket_print_data);
             if (!data) return std::unexpected(data.error());
             return to_reply(printing::print_ticket_cmd(*data));
         }},
        {"get_total_antrian_loket_cmd", Mode::Async,
         [](const CommandArgs&) -> CommandResult {
             return to_reply(printing::get_total_antrian_loket_cmd());
         }},
        {"ambil_antrian_loket_cmd", Mode::Async,
         [](const CommandArgs&) -> CommandResult {
             return to_reply(printing::ambil_antrian_loket_cmd());
         }},
    };
    static const CommandTable table{commands};
    return table;
}

}  // namespace kps::app
