// Issuing an SEP at the insurer and reading its number, with what a kiosk owes to an SEP
// that may exist at the insurer without a trace in the hospital database.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "bpjs/bpjs_client.h"
#include "common/json.h"
#include "config/app_config.h"

namespace kps::checkin {

// What the check-in's "Gagal Bridging BPJS VClaim: …" text names when the insurer accepted
// the insert without an SEP number.
inline constexpr std::string_view kSepNumberMissing = "Balasan BPJS tidak memuat nomor SEP (noSep)";

// The SEP number of an accepted insert reply: "/response/sep/noSep" when it is a non-empty
// text. None for a reply that did not decipher, a numeric code with some other response, or
// an empty number: the SEP may still exist at the insurer.
std::optional<std::string> issued_sep_number(const common::Json& reply);

// How one check-in words its SEP insert.
struct SepInsertWording {
    std::string_view step_tag;         // "[STEP 3]"
    std::string_view visit;            // who the SEP is for, in the FORENSIK AUDIT line
    std::string_view bridging_format;  // "Gagal Bridging BPJS VClaim: {}…", {} the cause
    std::string_view no_credentials;   // the text when cons_id or secret_key is empty
};

// Sends the SEP insert and returns the SEP number. A refused insert fails with the bridging
// text (or, without credentials, the credentials text); an accepted reply without an SEP
// number fails with the bridging text naming kSepNumberMissing, after the whole reply has
// been written to standard error as a FORENSIK AUDIT line.
std::expected<std::string, std::string> issue_sep(const bpjs::BpjsClient& client,
                                                  const config::BpjsConfig& credentials,
                                                  const common::Json& body,
                                                  const SepInsertWording& wording);

}  // namespace kps::checkin
