#include "bpjs/sorted_json.h"

#include <nlohmann/json.hpp>

namespace kps::bpjs {

std::optional<Json> parse_sorted_json(std::string_view text) {
    auto sorted = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (sorted.is_discarded()) return std::nullopt;
    return Json(sorted);
}

std::string dump_sorted(const Json& value) {
    return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kps::bpjs
