// The kiosk's own records of what became of a visit's registration in the insurer's queue
// service, in two tables it creates when missing. Writes never report failure: a record that
// cannot be written is simply missing.
#pragma once

#include <string_view>

#include "db/db_pool.h"

namespace kps::db {

// The visit is registered in the insurer's queue: one row per visit with seven zero task
// times, left as it is when the visit has a row already.
void save_taskid_status200(const DbPool& pool, std::string_view no_rawat);

// The registration failed: the visit's row keeps the latest failure text and code.
void save_taskid_status201(const DbPool& pool, std::string_view no_rawat, std::string_view pesan,
                           std::string_view code);

}  // namespace kps::db
