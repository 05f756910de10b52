#include "checkin/sep_issue.h"

#include "common/json_path.h"
#include "common/log.h"

namespace kps::checkin {

std::optional<std::string> issued_sep_number(const common::Json& reply) {
    auto no_sep = common::text_at_path(reply, "/response/sep/noSep");
    if (!no_sep || no_sep->empty()) return std::nullopt;
    return no_sep;
}

void log_reply_without_sep(std::string_view step_tag, std::string_view visit,
                           const common::Json& reply) {
    common::log_err(
        "[VESTRA-BACKEND] {} ❌ FORENSIK AUDIT: Insert SEP diterima BPJS tanpa nomor SEP untuk "
        "{} (SEP mungkin sudah terbit di BPJS, cek di VClaim). Response BPJS: {}",
        step_tag, visit, common::dump_compact(reply));
}

}  // namespace kps::checkin
