#include "checkin/lock_names.h"

#include <fmt/format.h>

#include <cstdint>

namespace kps::checkin {
namespace {

// FNV-1a, 64 bits: kiosks of different builds must arrive at the same name.
void mix(std::uint64_t& hash, std::string_view text) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    hash ^= 0xFF;  // separator that no UTF-8 text contains
    hash *= 0x100000001b3ULL;
}

}  // namespace

std::string lock_name(std::string_view database, std::string_view kind, std::string_view value) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    mix(hash, database);
    mix(hash, kind);
    mix(hash, value);
    return fmt::format("kps.{}.{:016x}", kind, hash);
}

}  // namespace kps::checkin
