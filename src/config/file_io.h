// File operations of the configuration store.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kps::config {

// The whole content of a file, or nullopt when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Writes `content` to a temporary file beside `target` (owner-only permissions), flushes it
// to disk and renames it over `target`, so a reader sees the old file or the new one, never
// a part. Fails with the system's description, e.g. "Permission denied (os error 13)".
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& target,
                                                   std::string_view content);

// True when the file system has an entry at `path` (a dangling link included).
bool entry_exists(const std::filesystem::path& path);

// Deletes the entry when there is one; failures are ignored. True when it is gone.
bool remove_if_exists(const std::filesystem::path& path);

}  // namespace kps::config
