// The page's look-ups before a check-in: the Mobile JKN booking search, the self-pay booking
// search and the patient information by whatever number the patient brings. Each command
// loads the configuration, takes the shared pool (its failure text is the reply) and runs the
// search; the *_in functions are the same searches on a given pool.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_pool.h"
#include "db/queries/bookings.h"
#include "db/queries/patients.h"

namespace kps::checkin {

// The cleaned identifier's Mobile JKN bookings and today's BPJS visits, as the finder orders
// them; a failing query inside the finder gives fewer rows, never an error.
std::expected<std::vector<db::BookingMobileJknRow>, std::string> search_booking_mobilejkn(
    std::string_view identifier);

// Today's open self-pay bookings of a record number (or booking number), `norm` unchanged.
// A failing query is the reply, also written to standard error.
std::expected<std::vector<db::BookingUmumRow>, std::string> search_booking_umum(
    std::string_view norm);
std::expected<std::vector<db::BookingUmumRow>, std::string> search_booking_umum_in(
    const db::DbPool& pool, std::string_view norm);

// The patient whose card, identity or record number is the trimmed identifier, or the
// patient of the SEP a control-letter number was issued from; none when nobody matches. A
// blank or placeholder identifier ("-", "0", nothing but punctuation) answers none without a
// query: it would match an arbitrary patient whose number is missing.
std::expected<std::optional<db::PatientRow>, std::string> get_pasien_info(
    std::string_view identifier);
std::expected<std::optional<db::PatientRow>, std::string> get_pasien_info_in(
    const db::DbPool& pool, std::string_view identifier);

}  // namespace kps::checkin
