// The hospital's own provider code at the insurer.
#pragma once

#include <string>

#include "db/db_pool.h"

namespace kps::checkin {

// `kode_ppk` of the hospital system's `setting` row; the build setting fallback_kode_ppk
// when there is none or it cannot be read.
std::string hospital_provider_code(const db::DbPool& pool);

}  // namespace kps::checkin
