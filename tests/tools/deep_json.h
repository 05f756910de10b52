// JSON values nested far deeper than any reader accepts, for the tests of the nesting bound.
#pragma once

#include <cstddef>

#include "common/json.h"

namespace kps::testing {

// `depth` arrays, each holding the next, built from the inside out without recursion.
inline common::Json nested_arrays(std::size_t depth) {
    common::Json value = common::Json::array();
    for (std::size_t i = 1; i < depth; ++i) {
        common::Json outer = common::Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

}  // namespace kps::testing
