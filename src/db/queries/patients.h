// Patients of the hospital database: one patient by medical record number, with the address
// line, payer name, new/returning status and age derived on the server; and a patient's
// insurance card number from whatever identifier the patient brings.
// A key holding characters the tables cannot store (db/latin1_text.h) finds nobody, without
// a statement.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "db/db_pool.h"
#include "db/row_reader.h"

namespace kps::db {

struct PatientRow {
    std::string no_rkm_medis;
    std::string nm_pasien;
    std::string no_ktp;
    std::string no_peserta;
    std::string jk;
    std::string tgl_lahir;  // YYYY-MM-DD, empty when unknown
    std::string alamat;
    std::string no_tlp;
    std::string kd_pj;
    std::string png_jawab;
    std::string status_daftar;  // "Baru" registered today, else "Lama"
    std::int32_t umur_tahun = 0;
    std::int32_t umur_bulan = 0;
    std::int32_t umur_hari = 0;
};

PatientRow read_patient_row(const RowReader& row);
void to_json(common::Json& json, const PatientRow& row);

// The patient with exactly this record number; none when there is no such patient; the
// client's own text when the statement fails.
std::expected<std::optional<PatientRow>, std::string> get_pasien_by_norm(const DbPool& pool,
                                                                         std::string_view norm);

// The first patient (in the database's order) whose card number or identity number is
// `identifier`, or whose record number is `norm`; none when nobody matches; the client's own
// text when the statement fails. Derived fields as get_pasien_by_norm.
std::expected<std::optional<PatientRow>, std::string> get_pasien_by_identifier(
    const DbPool& pool, std::string_view identifier, std::string_view norm);

// The no_peserta of the first patient whose card number, record number (as stored or
// left-padded with zeros to six characters) or national identity number is `identifier`.
// None when no patient matches or the value is not a text.
std::expected<std::optional<std::string>, std::string> find_no_peserta_by_identifier(
    const DbPool& pool, std::string_view identifier);

// The no_peserta of the patient of the visit `no_rawat`; none as above.
std::expected<std::optional<std::string>, std::string> find_no_peserta_by_no_rawat(
    const DbPool& pool, std::string_view no_rawat);

}  // namespace kps::db
