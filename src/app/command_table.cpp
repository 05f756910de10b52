// The kiosk's backend commands in the order of the page's service layer. Each row reads its
// arguments in the declared order (the first failure rejects the call) and runs the body.
// A command joins this table together with its body.
#include "app/command_table.h"

#include <vector>

#include "app/command_reply.h"
#include "app/window_placement.h"

namespace kps::app {
namespace {

// Window control. The start-up placement (setup_app) is the shell's setup hook, not a
// command; its background biometric warm-up thread is started by the biometric warm-up's own
// wiring, not here.
CommandResult run_set_kiosk_mode(const CommandArgs& args) {
    auto enable = args.boolean("enable");
    if (!enable) return std::unexpected(enable.error());
    return to_reply(set_kiosk_mode_cmd(*args.window(), *enable));
}

}  // namespace

const CommandTable& kiosk_commands() {
    static const std::vector<CommandSpec> commands = {
        // Rows are added here as their bodies land.
        {"set_kiosk_mode_cmd", Mode::Sync, run_set_kiosk_mode},
    };
    static const CommandTable table{commands};
    return table;
}

}  // namespace kps::app
