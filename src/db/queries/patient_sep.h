// The SEP of one patient in `bridging_sep`: a row that carries the patient's card and record
// number, on a visit in `reg_periksa` that is that patient's and not cancelled ('Batal'; a visit
// without a status is not). What a kiosk may take as the SEP an insert of that patient may have
// issued.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "db/queries/visit_of_day.h"
#include "db/session.h"

namespace kps::db {

struct SepOwner {
    std::string_view no_kartu;
    std::string_view no_rkm_medis;
};

// The patient's SEP on the visit, if any (the lowest SEP number when there are several); SEP
// numbers that are empty are left out.
std::expected<std::optional<VisitSep>, DbError> find_patient_sep_of_visit(Session& session,
                                                                          std::string_view no_rawat,
                                                                          const SepOwner& owner);

// The patient's SEPs on the patient's visits of `tgl_registrasi` (YYYY-MM-DD) with the doctor
// and clinic, by visit number; SEP numbers that are empty are left out.
std::expected<std::vector<VisitSep>, DbError> find_patient_seps_of_visits_of_day(
    Session& session, const SepOwner& owner, std::string_view tgl_registrasi,
    std::string_view kd_dokter, std::string_view kd_poli);

}  // namespace kps::db
