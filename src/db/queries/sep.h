// The SEP (eligibility letter) records of the hospital system: the SEP of a visit in
// `bridging_sep`, and the control letters issued from SEPs.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "db/column_def.h"
#include "db/db_pool.h"
#include "db/row_reader.h"
#include "db/session.h"

namespace kps::db {

// One SEP as the check-ins fill it; every field is a text (empty when absent) referring to the
// caller's strings for the duration of the call. Each is named after the column it fills. An
// empty or zero date (`tglsep`, `tglrujukan`, `tanggal_lahir`) is stored as NULL, every other
// empty field as the empty text.
struct BridgingSepInsert {
    std::string_view no_sep;
    std::string_view no_rawat;
    std::string_view tglsep;  // YYYY-MM-DD; also the discharge date at midnight
    std::string_view tglrujukan;
    std::string_view no_rujukan;
    std::string_view kdppkrujukan;
    std::string_view nmppkrujukan;
    std::string_view kdppkpelayanan;
    std::string_view nmppkpelayanan;
    std::string_view jnspelayanan;
    std::string_view catatan;
    std::string_view diagawal;
    std::string_view nmdiagnosaawal;
    std::string_view kdpolitujuan;
    std::string_view nmpolitujuan;
    std::string_view klsrawat;
    std::string_view nomr;
    std::string_view nama_pasien;
    std::string_view tanggal_lahir;
    std::string_view peserta;
    std::string_view jkel;
    std::string_view no_kartu;
    std::string_view notelep;
    std::string_view asal_rujukan;
    std::string_view noskdp;
    std::string_view kddpjp;
    std::string_view nmdpdjp;
    std::string_view tujuankunjungan;
    std::string_view asesmenpelayanan;
    std::string_view kddpjplayanan;
    std::string_view nmdpjplayanan;
};

// Writes the SEP; an SEP number already recorded only takes the new visit, date and note.
// Fails with "Gagal menyimpan bridging_sep: {cause}".
std::expected<void, std::string> insert_bridging_sep(const DbPool& pool,
                                                     const BridgingSepInsert& sep);

// The values a BridgingSepInsert writes, by column name; nullopt is NULL.
using SepRow = std::map<std::string, std::optional<std::string>, std::less<>>;

// The record fitted to `bridging_sep` as `columns` define it (see column_fit.h). The card
// number, the referral number, the diagnosis code and the dates must fit as they are: a value
// that would change fails with the reason, before anything is asked of the insurer.
std::expected<SepRow, std::string> fit_bridging_sep(const TableColumns& columns,
                                                    const BridgingSepInsert& sep);
// Sets one column of a fitted row to a value known only later (the SEP number the insurer
// gives), shaped to fit as fit_bridging_sep shapes loose values.
void set_sep_value(SepRow& row, const TableColumns& columns, std::string_view column,
                   std::string_view value);

// Writes a fitted row with the statement of insert_bridging_sep, on the caller's session (so
// that it can share a transaction and named locks). Logs as insert_bridging_sep does.
std::expected<void, DbError> write_bridging_sep(Session& session, const SepRow& row);

// Writes a fitted row as a new row only: an SEP number already recorded fails with the
// server's duplicate-key error instead of changing that row. Logs as insert_bridging_sep does.
std::expected<void, DbError> write_new_bridging_sep(Session& session, const SepRow& row);

// The visit an SEP number is recorded on, if it is recorded.
std::expected<std::optional<std::string>, DbError> find_visit_of_sep(Session& session,
                                                                     std::string_view no_sep);

// The SEP number recorded for the visit, if any, read with a locking read inside the caller's
// transaction: no other session can record an SEP for the visit until it ends.
std::expected<std::optional<std::string>, DbError> find_sep_of_visit_for_update(
    Session& session, std::string_view no_rawat);

// The SEP number recorded for the visit, if any. Fails with the client's text.
std::expected<std::optional<std::string>, std::string> find_sep_of_visit(const DbPool& pool,
                                                                         std::string_view no_rawat);
std::expected<std::optional<std::string>, DbError> find_sep_of_visit(Session& session,
                                                                     std::string_view no_rawat);

// A control letter as the hospital database records it, with the patient data of the SEP it
// was issued from (empty texts when that SEP is not on record).
struct SuratKontrolLocalData {
    std::string no_surat;
    std::string no_sep;
    std::string tgl_surat;    // YYYY-MM-DD
    std::string tgl_rencana;  // YYYY-MM-DD
    std::string kd_dokter_bpjs;
    std::string nm_dokter_bpjs;
    std::string kd_poli_bpjs;
    std::string nm_poli_bpjs;
    std::string no_kartu;
    std::string nm_pasien;
    std::string no_rkm_medis;
    std::string kls_rawat;
};

SuratKontrolLocalData read_surat_kontrol_row(const RowReader& row);
void to_json(common::Json& json, const SuratKontrolLocalData& row);

// The control letter whose number is `no_surat` (as given), joined with the SEP it refers to;
// none when the letter is not recorded. Fails with the database client's text.
std::expected<std::optional<SuratKontrolLocalData>, std::string> get_surat_kontrol_local(
    const DbPool& pool, std::string_view no_surat);

}  // namespace kps::db
