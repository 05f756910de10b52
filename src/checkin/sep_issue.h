// Issuing an SEP at the insurer and reading its number, with what a kiosk owes to an SEP
// that may exist at the insurer without a trace in the hospital database.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bpjs/bpjs_client.h"
#include "common/json.h"
#include "config/app_config.h"
#include "db/column_def.h"
#include "db/db_pool.h"
#include "db/queries/sep.h"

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

// An SEP record fitted to the hospital's `bridging_sep`, with the definitions it was fitted to.
struct FittedSep {
    std::shared_ptr<const db::TableColumns> columns;
    db::SepRow row;
};

// Fits the record before the insurer is asked for the SEP, so that the SEP it gives can be
// recorded. A value that cannot be kept, or definitions that cannot be read, refuse with
// "Data SEP tidak dapat disimpan di SIMRS ({reason}). SEP tidak diterbitkan; silakan menuju
// ke Loket Admisi / Pendaftaran.".
std::expected<FittedSep, std::string> fit_sep_record(const db::DbPool& pool,
                                                     const db::BridgingSepInsert& record);

// The card and day an SEP is asked for.
struct SepSubject {
    std::string_view no_kartu;
    std::string_view tanggal;  // YYYY-MM-DD
};

// The reply when an SEP insert's outcome could not be read, `cause` saying why.
std::string unknown_outcome_text(std::string_view cause);

// Refuses with unknown_outcome_text when the journal holds an insert of that card and day
// whose outcome is unknown: another request could issue a second SEP.
std::expected<void, std::string> refuse_after_unknown_outcome(
    const std::vector<common::Json>& journal, const SepSubject& subject);

// Sends the SEP insert and returns the SEP number. A refused insert fails with the bridging
// text (or, without credentials, the credentials text); an accepted reply without an SEP
// number fails with the bridging text naming kSepNumberMissing, after the whole reply has
// been written to standard error as a FORENSIK AUDIT line. An insert whose outcome cannot be
// read (bpjs::InsertSepFailure::outcome_unknown) writes a FORENSIK AUDIT line with the visit,
// the card and the request, puts an outcome-unknown entry for the card and day in the SEP
// journal and fails with unknown_outcome_text.
std::expected<std::string, std::string> issue_sep(const bpjs::BpjsClient& client,
                                                  const config::BpjsConfig& credentials,
                                                  const common::Json& body,
                                                  const SepInsertWording& wording,
                                                  const SepSubject& subject);

}  // namespace kps::checkin
