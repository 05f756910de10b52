// A patient's visit of a day with a doctor and clinic, as already written in `reg_periksa`:
// the numbers a repeated self-pay check-in hands out again instead of new ones, and the SEPs
// such visits hold.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/session.h"

namespace kps::db {

struct VisitNumbers {
    std::string no_rawat;
    std::string no_reg;
    std::string jam_reg;  // HH:MM:SS
};

// The first visit not cancelled ('Batal'; NULL is not) (lowest visit number) of the patient on
// `tgl_registrasi` (YYYY-MM-DD) with the doctor and clinic; none when there is none. Runs on the
// caller's session, so it can be asked under the day's numbering lock.
std::expected<std::optional<VisitNumbers>, DbError> find_visit_of_day(
    Session& session, std::string_view no_rkm_medis, std::string_view tgl_registrasi,
    std::string_view kd_dokter, std::string_view kd_poli);

struct VisitSep {
    std::string no_rawat;
    std::string no_sep;
};

// The SEPs in `bridging_sep` of the patient's visits on `tgl_registrasi` with the doctor and
// clinic, cancelled ones included, by visit number; SEP numbers that are empty are left out.
std::expected<std::vector<VisitSep>, DbError> find_seps_of_visits_of_day(
    Session& session, std::string_view no_rkm_medis, std::string_view tgl_registrasi,
    std::string_view kd_dokter, std::string_view kd_poli);

}  // namespace kps::db
