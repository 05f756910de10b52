// The page's side of a backend call as the shell receives it. The page posts
// {cmd: "<name>", args: {...}} to the script message handler "kps"; the call resolves with the
// reply's JSON value or is rejected with an Error whose message is the plain error text.
// Backend events reach the page as window.__kpsEmit("<event>", <payload>).
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.h"

namespace kps::platform {

using PageReply = std::expected<common::Json, std::string>;

struct PageCall {
    std::string name;
    // The argument object; a call whose args are not an object carries them as a byte payload.
    std::variant<common::Json, std::string> args = common::Json::object();
    // Answers the call exactly once, from any thread; delivered on the main thread.
    std::function<void(PageReply)> reply;
};

// Reads a posted message; fails with the rejection text when it is not {cmd, args}.
std::expected<PageCall, std::string> read_page_message(const common::Json& message);

// The script that hands a backend event to the page's listener, if it has one. Both values
// are written as ASCII-only JSON, so nothing in them can end the script early.
std::string page_event_script(std::string_view event, const common::Json& payload);

}  // namespace kps::platform
