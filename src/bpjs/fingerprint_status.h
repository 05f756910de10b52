// The page's question before a Mobile JKN check-in: has the insurer recorded a biometric
// verification of this participant for today?
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kps::bpjs {

// Body of the command check_bpjs_fingerprint. `no_kartu` may be a card number or any other
// identifier of the patient (record number, national identity number, visit number), which
// the hospital database turns into the card number where it can. Replies with the insurer's
// judged reply; the only error texts are the insurer request's.
std::expected<common::Json, std::string> check_bpjs_fingerprint(std::string_view no_kartu);

// `identifier` without white space at both ends and without any " ", "-", "." or "/".
std::string clean_identifier(std::string_view identifier);

// Exactly 13 ASCII digits.
bool is_card_number(std::string_view text);

}  // namespace kps::bpjs
