// The participant's class-of-care entitlement, which every SEP request must carry.
#pragma once

#include <expected>
#include <string>

#include "common/json.h"

namespace kps::checkin {

// The trimmed "/response/peserta/hakKelas/kode" text of the insurer's participant reply, or
// "Hak kelas peserta terbaru tidak tersedia dari BPJS. Silakan menuju ke Loket Admisi.".
std::expected<std::string, std::string> extract_hak_kelas(const common::Json& reply);

}  // namespace kps::checkin
