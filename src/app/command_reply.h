// Turns a command body's typed result into the reply: the value written as JSON (through its
// to_json), null for a body without a result, or the body's error text unchanged.
#pragma once

#include <expected>
#include <string>

#include "app/command_call.h"

namespace kps::app {

template <typename T>
CommandResult to_reply(std::expected<T, std::string> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    if constexpr (std::is_void_v<T>) {
        return Json(nullptr);
    } else {
        return Json(std::move(*result));
    }
}

}  // namespace kps::app
