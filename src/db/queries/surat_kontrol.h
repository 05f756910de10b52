// A control letter as the hospital database records it, with the patient data of the SEP it
// was issued from (empty texts when that SEP is not on record).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "db/db_pool.h"
#include "db/row_reader.h"

namespace kps::db {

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
