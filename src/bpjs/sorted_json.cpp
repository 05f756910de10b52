#include "bpjs/sorted_json.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace kps::bpjs {
namespace {

// The element's value of the type its kind names (so reading it cannot fail).
template <typename T>
T scalar(simdjson::dom::element element) {
    T value{};
    if (element.get(value) != simdjson::SUCCESS) return T{};
    return value;
}

// Builds the value from simdjson's document; object members are sorted by key, and of
// repeated keys the last one counts, as with the general JSON reader.
Json from_element(simdjson::dom::element element) {
    switch (element.type()) {
        case simdjson::dom::element_type::ARRAY: {
            Json array = Json::array();
            auto& items = array.get_ref<Json::array_t&>();
            simdjson::dom::array source;
            if (element.get_array().get(source) != simdjson::SUCCESS) return array;
            items.reserve(source.size());
            for (const simdjson::dom::element item : source) items.push_back(from_element(item));
            return array;
        }
        case simdjson::dom::element_type::OBJECT: {
            std::vector<std::pair<std::string_view, simdjson::dom::element>> members;
            simdjson::dom::object source;
            if (element.get_object().get(source) == simdjson::SUCCESS) {
                for (const auto field : source) members.emplace_back(field.key, field.value);
            }
            std::stable_sort(members.begin(), members.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            Json object = Json::object();
            auto& map = object.get_ref<Json::object_t&>();
            map.reserve(members.size());
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
                // Keys are unique and in order already: append without the map's search.
                map.Container::emplace_back(std::string(members[i].first),
                                            from_element(members[i].second));
            }
            return object;
        }
        case simdjson::dom::element_type::INT64:
            return scalar<std::int64_t>(element);
        case simdjson::dom::element_type::UINT64:
            return scalar<std::uint64_t>(element);
        case simdjson::dom::element_type::DOUBLE:
            return scalar<double>(element);
        case simdjson::dom::element_type::STRING:
            return Json(std::string(scalar<std::string_view>(element)));
        case simdjson::dom::element_type::BOOL:
            return scalar<bool>(element);
        case simdjson::dom::element_type::NULL_VALUE:
            break;
    }
    return Json(nullptr);
}

}  // namespace

std::optional<Json> parse_sorted_json(std::string_view text) {
    // Each thread keeps its reader, so its buffers are not allocated afresh for every reply.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (parser.parse(text.data(), text.size(), /*realloc_if_needed=*/true).get(document) ==
        simdjson::SUCCESS) {
        return from_element(document);
    }
    // What the fast reader refuses (integers beyond 64 bits, deep nesting) the general reader
    // may still take.
    auto sorted = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (sorted.is_discarded()) return std::nullopt;
    return Json(sorted);
}

std::string dump_sorted(const Json& value) {
    return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kps::bpjs
