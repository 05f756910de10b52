// Writing a new visit with its numbers, atomically: the next visit and clinic queue numbers
// of the day are read and the row inserted under a named lock for that day, in one
// transaction on one connection, so two kiosks (or two check-ins of one kiosk) never hand out
// the same number. A duplicate visit number (written by a desk application that numbers
// without the lock) is retried with fresh numbers.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/db_pool.h"
#include "db/queries/registrations.h"
#include "db/session.h"

namespace kps::checkin {

// Work that must stand or fall with the visit row, run in its transaction (for example the
// booking that the visit fulfils). Its error text is the registration's error text.
using WithVisit =
    std::function<std::expected<void, std::string>(db::Session&, const db::RegPeriksaInsert&)>;

// Looks, under the day's lock and before any number is read, for a visit already written
// that stands for this one. A visit it gives is the registration's result, and nothing is
// written; its error text is the registration's error text.
using EarlierVisit = std::function<std::expected<std::optional<db::RegPeriksaInsert>, std::string>(
    db::Session&, const db::RegPeriksaInsert&)>;

// Fills `visit.no_rawat` and `visit.no_reg` for `visit.tgl_registrasi`, `visit.kd_poli` and
// `visit.kd_dokter`, calls `numbered` with the numbers (for the caller's log line), writes
// the row and runs `with_visit`, then commits. Errors: the database client's text for a
// failed lock or numbering, "Gagal menyimpan reg_periksa: {cause}" for the insert, or the
// text of `with_visit`; after any of them nothing of this visit is written.
// `database` names the hospital database, whose day the lock guards.
std::expected<db::RegPeriksaInsert, std::string> register_numbered_visit(
    const db::DbPool& pool, std::string_view database, db::RegPeriksaInsert visit,
    const std::function<void(const db::RegPeriksaInsert&)>& numbered,
    const WithVisit& with_visit = {}, const EarlierVisit& earlier = {});
// The same on a session the caller holds (for example with named locks of its own), so that
// it needs no second connection of the pool.
std::expected<db::RegPeriksaInsert, std::string> register_numbered_visit(
    db::Session& session, std::string_view database, db::RegPeriksaInsert visit,
    const std::function<void(const db::RegPeriksaInsert&)>& numbered,
    const WithVisit& with_visit = {}, const EarlierVisit& earlier = {});

}  // namespace kps::checkin
