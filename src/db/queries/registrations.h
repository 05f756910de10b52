// Outpatient visits in the hospital database (`reg_periksa`): the next visit number of a
// day, the next clinic queue number, the visit row itself, and whether a visit had an
// operation.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "db/db_pool.h"
#include "db/session.h"

namespace kps::db {

// One visit row, fields in the order of the columns they fill.
struct RegPeriksaInsert {
    std::string no_reg;
    std::string no_rawat;
    std::string tgl_registrasi;
    std::string jam_reg;
    std::string kd_dokter;
    std::string no_rkm_medis;
    std::string kd_poli;
    std::string p_jawab;
    std::string almt_pj;
    std::string hubunganpj;
    double biaya_reg = 0;
    std::string stts;
    std::string stts_daftar;
    std::string status_lanjut;
    std::string kd_pj;
    std::int32_t umurdaftar = 0;
    std::string sttsumur;
    std::string status_bayar;
    std::string status_poli;
};

// Numbering and writing a visit run on one session, so that a caller can hold a lock and a
// transaction around them; failures keep the server's error number (a duplicate visit number
// is kErDuplicateEntry) and the client's text.

// "YYYY/MM/DD/nnnnnn" for a date "YYYY-MM-DD": one past the highest sequence of that day.
std::expected<std::string, DbError> get_next_no_rawat(Session& session,
                                                      std::string_view tgl_registrasi);
// "001", "002", ... : one past the highest queue number of that day, clinic and doctor.
std::expected<std::string, DbError> get_next_no_reg(Session& session,
                                                    std::string_view tgl_registrasi,
                                                    std::string_view kd_poli,
                                                    std::string_view kd_dokter);
// Writes the visit row.
std::expected<void, DbError> insert_reg_periksa(Session& session, const RegPeriksaInsert& visit);

// Whether the visit has an operation or an operation report; false on any failure.
bool has_operasi_record(const DbPool& pool, std::string_view no_rawat);

}  // namespace kps::db
