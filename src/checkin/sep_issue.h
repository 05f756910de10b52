// Reading what the insurer answered to an SEP insert, and what a kiosk owes to an SEP that
// may exist at the insurer without a trace in the hospital database.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kps::checkin {

// What the check-in's "Gagal Bridging BPJS VClaim: …" text names when the insurer accepted
// the insert without an SEP number.
inline constexpr std::string_view kSepNumberMissing =
    "Balasan BPJS tidak memuat nomor SEP (noSep)";

// The SEP number of an accepted insert reply: "/response/sep/noSep" when it is a non-empty
// text. None for a reply that did not decipher, a numeric code with some other response, or
// an empty number: the SEP may still exist at the insurer.
std::optional<std::string> issued_sep_number(const common::Json& reply);

// Writes the whole accepted reply without an SEP number to standard error as a FORENSIK
// AUDIT line, so that staff can look the SEP up at the insurer.
void log_reply_without_sep(std::string_view step_tag, std::string_view no_rawat_or_rm,
                           const common::Json& reply);

}  // namespace kps::checkin
