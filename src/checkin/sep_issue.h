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
#include "checkin/sep_journal_records.h"
#include "common/json.h"
#include "config/app_config.h"
#include "db/column_def.h"
#include "db/db_pool.h"
#include "db/queries/sep.h"

namespace kps::checkin {

// Why the outcome is unknown when the insurer accepted the insert without a readable SEP
// number.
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

// The reply when the journal cannot take an SEP insert's intent: "Jurnal SEP kiosk tidak dapat
// ditulis ({cause}). SEP tidak diterbitkan; silakan menuju ke Loket Admisi / Pendaftaran.",
// also written to standard error.
std::string journal_refusal(std::string_view cause);

// The reply when an SEP insert's outcome could not be read, `cause` saying why.
std::string unknown_outcome_text(std::string_view cause);

// Whether an intent without an outcome counts: under the card's lock it does (its check-in
// ended in between, or lost its locks with its database session); before the lock it may be
// a check-in of the card that is still running, which the lock refuses in its own words.
enum class PendingIntents { Count, Skip };

// Refuses with unknown_outcome_text when the journal holds an insert of that card and day
// whose outcome is unknown: another request could issue a second SEP. An intent without an
// outcome also gets a FORENSIK AUDIT line with its request.
std::expected<void, std::string> refuse_after_unknown_outcome(const std::vector<SepRecord>& journal,
                                                              std::string_view no_kartu,
                                                              std::string_view tanggal,
                                                              PendingIntents pending);

// An SEP the insurer gave, and the id of its journal record.
struct IssuedSep {
    std::string no_sep;
    std::string record_id;
    // false: the journal did not take the SEP number; it is held in this process's memory
    // (and written in the log) until the journal or the hospital database takes it.
    bool journaled = true;
};

// Writes the intent, sends the SEP insert, writes its outcome as soon as the reply is read and
// returns the SEP number. An outcome the journal does not take is held in memory for the rest
// of the process (hold_sep_journal_outcome) and written in a FORENSIK AUDIT line. An intent the
// journal cannot take refuses with journal_refusal, before anything is sent. A refused insert fails
// with the bridging text (or, without credentials, the credentials text), and its lines leave the
// journal. An insert whose outcome cannot be read (bpjs::InsertSepFailure::outcome_unknown), or an
// accepted reply without a readable SEP number, writes a FORENSIK AUDIT line with the visit, the
// card and the request or the reply, stays in the journal as unknown and fails with
// unknown_outcome_text.
std::expected<IssuedSep, std::string> issue_sep(const bpjs::BpjsClient& client,
                                                const config::BpjsConfig& credentials,
                                                const common::Json& body,
                                                const SepInsertWording& wording,
                                                const SepIntent& intent);

// Removes the record's lines once its SEP is in the hospital database; a failure is logged
// (the record is written back again later and then found recorded).
void finish_sep_record(std::string_view record_id);

}  // namespace kps::checkin
