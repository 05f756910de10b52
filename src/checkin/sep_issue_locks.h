// One booking, one SEP, also across kiosks that share the hospital database: while an SEP is
// being issued and recorded, named locks of the database server are held on the visit and on
// the card. They live in one borrowed connection's session, so a kiosk that crashes releases
// them with its session.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_pool.h"
#include "db/session.h"

namespace kps::checkin {

// The held locks; released when this ends.
class SepIssueLocks {
  public:
    struct Held;
    explicit SepIssueLocks(std::unique_ptr<Held> held);
    SepIssueLocks(SepIssueLocks&&) noexcept;
    SepIssueLocks& operator=(SepIssueLocks&&) = delete;
    ~SepIssueLocks();

    // The session that holds the locks: every statement of the check-in while they are held
    // runs on it, so a check-in never waits on the pool for a second connection.
    db::Session& session() const;

  private:
    std::unique_ptr<Held> held_;
};

// Lock names of a visit number and a card number in the database `database`.
std::string visit_lock_name(std::string_view database, std::string_view no_rawat);
std::string card_lock_name(std::string_view database, std::string_view no_kartu);

// Takes every lock of `names` without waiting. A lock held elsewhere refuses with the
// check-in lock's text for `key` ("Proses check-in untuk pasien ini ({key}) sedang berjalan di
// sistem. Mohon tunggu sejenak."); a lock that cannot be asked refuses too, with "Gagal
// mengunci proses check-in di database SIMRS: {cause}", never going on unlocked.
std::expected<SepIssueLocks, std::string> acquire_sep_issue_locks(
    const db::DbPool& pool, const std::vector<std::string>& names, std::string_view key);

}  // namespace kps::checkin
