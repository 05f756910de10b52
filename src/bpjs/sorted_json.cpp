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

using Member = std::pair<std::string_view, simdjson::dom::element>;

// Sorts members by key keeping the document order of equal keys: insertion sort for the
// small objects replies are made of (no allocation), the library's stable sort otherwise.
void sort_members(std::vector<Member>::iterator first, std::vector<Member>::iterator last) {
    const auto by_key = [](const Member& a, const Member& b) { return a.first < b.first; };
    if (last - first > 32) {
        std::stable_sort(first, last, by_key);
        return;
    }
    for (auto it = first + (first != last ? 1 : 0); it < last; ++it) {
        Member moving = *it;
        auto hole = it;
        while (hole != first && by_key(moving, *(hole - 1))) {
            *hole = *(hole - 1);
            --hole;
        }
        *hole = moving;
    }
}

// Builds the value from simdjson's document; object members are sorted by key, and of
// repeated keys the last one counts, as with the general JSON reader. `scratch` holds the
// members of the objects being built, innermost last.
Json from_element(simdjson::dom::element element, std::vector<Member>& scratch) {
    switch (element.type()) {
        case simdjson::dom::element_type::ARRAY: {
            Json array = Json::array();
            auto& items = array.get_ref<Json::array_t&>();
            simdjson::dom::array source;
            if (element.get_array().get(source) != simdjson::SUCCESS) return array;
            items.reserve(source.size());
            for (const simdjson::dom::element item : source)
                items.push_back(from_element(item, scratch));
            return array;
        }
        case simdjson::dom::element_type::OBJECT: {
            const std::size_t first = scratch.size();
            simdjson::dom::object source;
            if (element.get_object().get(source) == simdjson::SUCCESS) {
                for (const auto field : source) scratch.emplace_back(field.key, field.value);
            }
            const std::size_t last = scratch.size();
            sort_members(scratch.begin() + static_cast<std::ptrdiff_t>(first),
                         scratch.begin() + static_cast<std::ptrdiff_t>(last));
            Json object = Json::object();
            auto& map = object.get_ref<Json::object_t&>();
            map.reserve(last - first);
            for (std::size_t i = first; i < last; ++i) {
                if (i + 1 < last && scratch[i + 1].first == scratch[i].first) continue;
                // Keys are unique and in order already: append without the map's search.
                const Member member = scratch[i];
                map.Container::emplace_back(std::string(member.first),
                                            from_element(member.second, scratch));
            }
            scratch.resize(first);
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
    // The same bound on nesting as every other reader of outside JSON.
    if (common::text_nests_too_deep(text)) return std::nullopt;
    // Each thread keeps its reader, so its buffers are not allocated afresh for every reply.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (parser.parse(text.data(), text.size(), /*realloc_if_needed=*/true).get(document) ==
        simdjson::SUCCESS) {
        std::vector<Member> scratch;
        scratch.reserve(64);
        return from_element(document, scratch);
    }
    // What the fast reader refuses (integers beyond 64 bits) the general reader may still take.
    auto sorted = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (sorted.is_discarded()) return std::nullopt;
    return Json(sorted);
}

std::string dump_sorted(const Json& value) {
    return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kps::bpjs
