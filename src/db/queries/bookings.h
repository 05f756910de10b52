// Bookings in the hospital database: the Mobile JKN booking search (bookings made in the
// insurer's app merged with today's BPJS outpatient visits) and the self-pay booking record.
// A key holding characters the tables cannot store (db/latin1_text.h) finds nothing, without
// a statement.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "db/db_pool.h"
#include "db/row_reader.h"
#include "db/session.h"

namespace kps::db {

struct BookingMobileJknRow {
    std::string no_rawat;
    std::string norm;
    std::string nomorkartu;
    std::string nik;
    std::string nama;
    std::optional<std::string> tgl_lahir;
    std::optional<std::string> jk;
    std::optional<std::string> no_tlp;
    std::optional<std::string> nohp;
    std::optional<std::string> status_daftar;
    bool is_mjkn = false;
    std::string tanggalperiksa;
    std::string kodedokter;
    std::string namadokter;
    std::string kodepoli;
    std::string namapoli;
    std::string nomorreferensi;
    std::string jeniskunjungan;
    std::string status;  // "Batal" when cancelled
    std::optional<std::string> no_sep;
};

BookingMobileJknRow read_booking_mobilejkn_row(const RowReader& row, bool is_mjkn);
void to_json(common::Json& json, const BookingMobileJknRow& row);

// The patient's recent Mobile JKN bookings and today's BPJS outpatient visits matching the
// identifier, today's first and cancelled ones last; at most 10. Never fails: a failed
// statement contributes no rows. A blank identifier finds nothing.
std::vector<BookingMobileJknRow> find_booking_mobilejkn(const DbPool& pool,
                                                        std::string_view identifier);

// The record number of the patient of the SEP from which control letter `no_surat` was
// issued; none when unknown or on any failure.
std::optional<std::string> get_norm_by_surat_kontrol(const DbPool& pool, std::string_view no_surat);

// A self-pay booking (`booking_registrasi`) with its patient, doctor, clinic and payer names.
struct BookingUmumRow {
    std::string no_booking;
    std::string no_rkm_medis;
    std::string nm_pasien;
    std::string tanggal_periksa;
    std::string kd_dokter;
    std::string nm_dokter;
    std::string kd_poli;
    std::string nm_poli;
    std::string no_reg;
    std::string status;
    std::string kd_pj;
    std::string png_jawab;
};

BookingUmumRow read_booking_umum_row(const RowReader& row);
void to_json(common::Json& json, const BookingUmumRow& row);

// Marks every self-pay booking of the patient for the database's today with this doctor and
// clinic 'Terdaftar', whatever its status (none is no failure). Runs on the caller's session
// so that it shares the visit's transaction. Fails with "Gagal update booking: {cause}".
std::expected<void, std::string> mark_booking_terdaftar(Session& session,
                                                        std::string_view no_rkm_medis,
                                                        std::string_view kd_dokter,
                                                        std::string_view kd_poli);

// Marks the Mobile JKN booking of the visit checked in and its queue registration sent, on
// the caller's session (to share its transaction); returns the number of rows changed.
std::expected<std::uint64_t, DbError> mark_mobilejkn_checkin(Session& session,
                                                             std::string_view no_rawat);

// Today's self-pay bookings still waiting for check-in ("Belum") whose record number or
// booking number is `key` (bound unchanged), with their patient, doctor, clinic and payer
// names, in the database's order. The hospital system's own `booking_registrasi` has no
// `no_booking` column: there only the record number is matched and `no_booking` is empty.
// Whether the column exists is looked up once per pool. Fails with the client's text.
std::expected<std::vector<BookingUmumRow>, std::string> find_booking_umum(const DbPool& pool,
                                                                          std::string_view key);

}  // namespace kps::db
