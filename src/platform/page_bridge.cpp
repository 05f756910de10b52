#include "platform/page_bridge.h"

namespace kps::platform {
namespace {

std::string script_json(const common::Json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/true, common::Json::error_handler_t::replace);
}

}  // namespace

std::expected<PageCall, std::string> read_page_message(const common::Json& message) {
    const auto name = common::string_at(message, "cmd");
    if (!name || name->empty()) {
        return std::unexpected("invalid page call: expected an object with a command name");
    }
    PageCall call;
    call.name = *name;
    const auto args = message.find("args");
    if (args == message.end()) {
        call.args = common::Json::object();
    } else if (args->is_object()) {
        call.args = *args;
    } else if (args->is_string()) {
        call.args = args->get<std::string>();
    } else {
        call.args = common::dump_compact(*args);
    }
    return call;
}

std::string page_event_script(std::string_view event, const common::Json& payload) {
    return "typeof window.__kpsEmit === \"function\" && window.__kpsEmit(" +
           script_json(common::Json(std::string(event))) + ", " + script_json(payload) + ");";
}

}  // namespace kps::platform
