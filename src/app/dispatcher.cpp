#include "app/dispatcher.h"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <string_view>

#include "common/log.h"
#include "common/runtime.h"

namespace kps::app {
namespace {

CommandResult internal_error(std::string_view command, std::string_view what) {
    common::log_err("[VESTRA-BACKEND] ❌ Perintah {} gagal: {}", command, what);
    return std::unexpected(fmt::format("Terjadi kesalahan internal: {}", what));
}

// Runs the command and answers the call. An exception from a body (a library's reaction to a
// malformed value, an overflow) becomes this call's error text: it must not end the kiosk in
// the middle of a patient's check-in, nor leave the page waiting.
void serve(const CommandSpec& command, CommandCall& call) {
    CommandResult result;
    try {
        result = command.run(CommandArgs(call));
    } catch (const std::exception& e) {
        result = internal_error(command.name, e.what());
    } catch (...) {
        result = internal_error(command.name, "unknown exception");
    }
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
    common::spawn([command, moved] { serve(*command, *moved); });
    return true;
}

bool dispatch_command(CommandCall call) {
    return dispatch_command(kiosk_commands(), std::move(call));
}

std::string command_not_found_text(std::string_view name) {
    return fmt::format("Command {} not found", name);
}

}  // namespace kps::app
