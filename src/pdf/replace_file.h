// Saving a file so that its name only ever holds a complete file: the bytes go to a hidden
// temporary file in the same folder, which is renamed over the name once it is fully written.
// Readers (and a crash halfway) see either the old file or the new one, never a truncated one.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kps::pdf {

struct ReplaceFileError {
    enum class Stage { create, write } stage;  // creating the file, or writing its bytes
    std::string reason;                        // the system's error text
};

std::expected<void, ReplaceFileError> replace_file(const std::filesystem::path& path,
                                                   std::string_view bytes);

}  // namespace kps::pdf
