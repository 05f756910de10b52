// Finding the referral or control letter of a visit whose booking and payload name none: a
// control letter planned for today in the hospital database, the participant's active
// referral at the insurer (first-level, then hospital), or the referral of an earlier SEP.
#pragma once

#include "bpjs/bpjs_client.h"
#include "checkin/checkin_context.h"
#include "db/db_pool.h"

namespace kps::checkin {

// Fills `nomorreferensi`, `jeniskunjungan` and `no_surat` or `no_rujukan` of `context` from
// the first source that knows one; leaves them as they are when none does. Never fails.
void resolve_referral(const db::DbPool& pool, const bpjs::BpjsClient& client,
                      CheckinContext& context);

}  // namespace kps::checkin
