#include "app/dispatcher.h"

#include <fmt/format.h>

#include <memory>

#include "common/runtime.h"

namespace kps::app {
namespace {

void serve(const CommandSpec& command, CommandCall& call) {
    CommandResult result = command.run(CommandArgs(call));
    call.reply(std::move(result));
}

}  // namespace

bool dispatch_command(const CommandTable& table, CommandCall call) {
    const CommandSpec* command = table.find(call.name);
    if (command == nullptr) return false;
    if (command->mode == Mode::Sync) {
        serve(*command, call);
        return true;
    }
    auto moved = std::make_shared<CommandCall>(std::move(call));
    if (command->mode == Mode::Blocking) {
        common::spawn_blocking_detached([command, moved] { serve(*command, *moved); });
    } else {
        common::spawn([command, moved] { serve(*command, *moved); });
    }
    return true;
}

bool dispatch_command(CommandCall call) {
    return dispatch_command(kiosk_commands(), std::move(call));
}

std::string command_not_found_text(std::string_view name) {
    return fmt::format("Command {} not found", name);
}

}  // namespace kps::app
