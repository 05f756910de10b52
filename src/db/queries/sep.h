// The SEP (eligibility letter) record of a visit in the hospital system's `bridging_sep`.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "db/db_pool.h"

namespace kps::db {

// One SEP as the check-ins fill it; every field is a text (empty when absent, never NULL)
// referring to the caller's strings for the duration of the call. Each is named after the
// column it fills.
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

}  // namespace kps::db
