#include <cstdlib>

#include "app/command_table.h"
#include "common/log.h"

namespace kps::app {

CommandTable::CommandTable(std::span<const CommandSpec> commands) : commands_(commands) {
    for (size_t i = 0; i < commands_.size(); ++i) {
        const size_t length = commands_[i].name.size();
        if (length == 0 || length > kMaxLength) {
            common::log_err("[VESTRA-BACKEND] command name out of range: {}", commands_[i].name);
            std::abort();
        }
        by_length_[length].push_back(i);
        min_length_ = std::min(min_length_, length);
        max_length_ = std::max(max_length_, length);
    }
}

const CommandSpec* CommandTable::find(std::string_view name) const {
    const size_t length = name.size();
    if (length < min_length_ || length > max_length_) return nullptr;
    for (const size_t i : by_length_[length]) {
        if (commands_[i].name == name) return &commands_[i];
    }
    return nullptr;
}

}  // namespace kps::app
