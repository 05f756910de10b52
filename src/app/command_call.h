// One call of the page to a backend command, as the shell delivers it, and the reader of its
// arguments with the shell's rejection texts.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.h"
#include "platform/app_events.h"
#include "platform/kiosk_window.h"

namespace kps::app {

using common::Json;

// A command's outcome: the JSON value the page's call resolves with, or the error text it is
// rejected with.
using CommandResult = std::expected<Json, std::string>;

struct CommandCall {
    std::string name;
    // The argument object, or the raw byte body of a call that sent bytes instead of JSON.
    std::variant<Json, std::string> args = Json::object();
    std::shared_ptr<platform::KioskWindow> window;
    std::shared_ptr<platform::AppEvents> app;
    // Answers the call; called exactly once, on any thread.
    std::function<void(CommandResult)> reply;
};

// Reads a call's arguments by key. Each reader fails with the complete rejection text.
class CommandArgs {
  public:
    explicit CommandArgs(const CommandCall& call) : call_(call) {}

    std::expected<std::string, std::string> text(std::string_view key) const;
    std::expected<bool, std::string> boolean(std::string_view key) const;
    // Absent or null is none.
    std::expected<std::optional<std::string>, std::string> optional_text(
        std::string_view key) const;
    // Any JSON value, null included, taken unchanged.
    std::expected<Json, std::string> value(std::string_view key) const;

    // A record read by its own reader, whose error text is its description of the problem.
    template <typename Reader>
    auto record(std::string_view key, Reader reader) const
        -> std::expected<typename std::invoke_result_t<Reader, const Json&>::value_type,
                         std::string> {
        auto raw = present(key);
        if (!raw) return std::unexpected(raw.error());
        auto parsed = reader(**raw);
        if (!parsed) return std::unexpected(invalid(key, parsed.error()));
        return std::move(*parsed);
    }

    const std::shared_ptr<platform::KioskWindow>& window() const { return call_.window; }
    const std::shared_ptr<platform::AppEvents>& app() const { return call_.app; }

  private:
    // The value at `key`, failing with the missing-key or bytes-payload text.
    std::expected<const Json*, std::string> present(std::string_view key) const;
    std::string invalid(std::string_view key, std::string_view description) const;

    const CommandCall& call_;
};

}  // namespace kps::app
