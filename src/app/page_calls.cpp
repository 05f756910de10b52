#include "app/page_calls.h"

#include "app/dispatcher.h"

namespace kps::app {

void serve_page_call(const CommandTable& table, platform::PageCall page_call,
                     const platform::ShellHandles& shell) {
    CommandCall call;
    call.name = page_call.name;
    call.args = std::move(page_call.args);
    call.window = shell.window;
    call.app = shell.events;
    call.reply = page_call.reply;
    if (!dispatch_command(table, std::move(call))) {
        page_call.reply(std::unexpected(command_not_found_text(page_call.name)));
    }
}

}  // namespace kps::app
