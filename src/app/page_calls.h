// Hands each call of the page to the command dispatcher, with the calling window and the
// application's event channel; a name that is no command is rejected at once.
#pragma once

#include "app/command_table.h"
#include "platform/page_bridge.h"
#include "platform/webview_app.h"

namespace kps::app {

void serve_page_call(const CommandTable& table, platform::PageCall page_call,
                     const platform::ShellHandles& shell);

}  // namespace kps::app
