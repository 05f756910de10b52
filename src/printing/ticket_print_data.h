// One printed ticket: the registration ticket of a check-in or the admission-queue ticket.
// Check-ins return it to the page, the page sends it back unchanged to be printed, and the
// ticket renderers turn it into the printer stream and the text preview.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "common/json.h"

namespace kps::printing {

// All fields are texts formatted by the builder and printed as they stand. For the optional
// fields an absent value and an empty text differ: `no_sep` present (even empty) makes the
// ticket an SEP ticket, `no_rujukan` present (even empty) adds the referral line.
struct TicketPrintData {
    std::string nama_rs;
    std::string alamat_rs;
    std::string no_rawat;
    std::string no_reg;
    std::string tgl_registrasi;
    std::string jam_reg;
    std::string no_rkm_medis;
    std::string nm_pasien;
    std::optional<std::string> tgl_lahir;
    std::optional<std::string> jk;
    std::optional<std::string> umur;
    std::string poli;
    std::string dokter;
    std::string penjab;
    std::optional<std::string> no_sep;
    std::optional<std::string> no_rujukan;
    std::optional<std::string> diagnosa;

    bool operator==(const TicketPrintData&) const = default;
};

// Reads the record from its object form (keys matched exactly, unknown keys skipped) or its
// array form (seventeen elements in field order). Fails with the reader's message, e.g.
// "missing field `penjab`" or "invalid type: integer `7`, expected a string".
std::expected<TicketPrintData, std::string> read_ticket_print_data(const common::Json& value);

// The object form with all seventeen keys in field order; absent optional fields are null.
void to_json(common::Json& json, const TicketPrintData& ticket);

}  // namespace kps::printing
