// Registration of the visit in the insurer's queue service (Antrean) before its SEP is made,
// with one second attempt, a last look at the booking row, and the task-time records.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "bpjs/bpjs_client.h"
#include "checkin/checkin_context.h"
#include "common/json.h"
#include "db/db_pool.h"

namespace kps::checkin {

// What a second attempt changes in the body.
struct AntreanVariant {
    std::string_view nohp;
    std::int64_t jeniskunjungan = 0;
    std::string_view nomorreferensi;
};

// The "antrean/add" body from the context, with the attempt's phone, visit type and reference.
common::Json build_antrean_add_request(const CheckinContext& context,
                                       const AntreanVariant& variant);

// Succeeds when the visit is (or was already) registered at the insurer; otherwise fails with
// "Gagal sinkronisasi antrean Mobile JKN BPJS ({last error}).\n\nSilakan menuju ke Loket Admisi
// / Pendaftaran untuk verifikasi berkas.". Writes the visit's task-time records and marks its
// Mobile JKN booking "Checkin" after a registration.
std::expected<void, std::string> sync_antrean_mobilejkn(const db::DbPool& pool,
                                                        const bpjs::BpjsClient& client,
                                                        const CheckinContext& context);

}  // namespace kps::checkin
