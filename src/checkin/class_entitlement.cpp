#include "checkin/class_entitlement.h"

#include "common/json_path.h"
#include "common/unicode_trim.h"

namespace kps::checkin {

std::expected<std::string, std::string> extract_hak_kelas(const common::Json& reply) {
    const common::Json* kode = common::find_path(reply, "/response/peserta/hakKelas/kode");
    if (kode != nullptr && kode->is_string()) {
        const std::string_view trimmed = common::trim_unicode(kode->get_ref<const std::string&>());
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return std::unexpected(std::string(
        "Hak kelas peserta terbaru tidak tersedia dari BPJS. Silakan menuju ke Loket Admisi."));
}

}  // namespace kps::checkin
