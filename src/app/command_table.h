// The table of backend commands and its lookup by name.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "app/command_call.h"

namespace kps::app {

enum class Mode { Sync, Async };

struct CommandSpec {
    std::string_view name;
    Mode mode;
    // Reads the arguments in the declared order and runs the body.
    CommandResult (*run)(const CommandArgs& args);
};

// Selection by name: one choice by the name's length, then exact byte comparison with the
// few commands of that length. Nothing is allocated while looking up.
class CommandTable {
  public:
    explicit CommandTable(std::span<const CommandSpec> commands);
    const CommandSpec* find(std::string_view name) const;

  private:
    static constexpr size_t kMaxLength = 64;
    std::span<const CommandSpec> commands_;
    std::array<std::vector<size_t>, kMaxLength + 1> by_length_;
    size_t min_length_ = kMaxLength + 1;
    size_t max_length_ = 0;
};

// The kiosk's commands, in one place.
const CommandTable& kiosk_commands();

}  // namespace kps::app
