// Routes each call of the page to its command: synchronous commands answer before returning,
// asynchronous ones run as tasks on the shared runtime and answer when they finish.
#pragma once

#include <string>
#include <string_view>

#include "app/command_call.h"
#include "app/command_table.h"

namespace kps::app {

// True when the name is a command of `table` (the call is then answered or handed to a
// task that answers it); false when it is none, with nothing answered.
bool dispatch_command(const CommandTable& table, CommandCall call);

// The same over the kiosk's own table.
bool dispatch_command(CommandCall call);

// The shell's rejection of a name that is no command.
std::string command_not_found_text(std::string_view name);

}  // namespace kps::app
