// The kiosk's backend commands in the order of the page's service layer. Each row reads its
// arguments in the declared order (the first failure rejects the call) and runs the body.
// A command joins this table together with its body.
#include "app/command_table.h"

#include <vector>

#include "app/command_reply.h"

namespace kps::app {

const CommandTable& kiosk_commands() {
    static const std::vector<CommandSpec> commands = {
        // Rows are added here as their bodies land.
    };
    static const CommandTable table{commands};
    return table;
}

}  // namespace kps::app
