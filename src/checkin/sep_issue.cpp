#include "checkin/sep_issue.h"

#include <fmt/format.h>

#include "bpjs/requests.h"
#include "common/json_debug.h"
#include "common/json_path.h"
#include "common/log.h"

namespace kps::checkin {

std::optional<std::string> issued_sep_number(const common::Json& reply) {
    auto no_sep = common::text_at_path(reply, "/response/sep/noSep");
    if (!no_sep || no_sep->empty()) return std::nullopt;
    return no_sep;
}

std::expected<std::string, std::string> issue_sep(const bpjs::BpjsClient& client,
                                                  const config::BpjsConfig& credentials,
                                                  const common::Json& body,
                                                  const SepInsertWording& w) {
    auto reply = bpjs::insert_sep(client, body);
    if (!reply) {
        common::log_err("[VESTRA-BACKEND] {} ❌ Gagal insert SEP ke BPJS: {}", w.step_tag,
                        reply.error());
        if (!credentials.cons_id.empty() && !credentials.secret_key.empty()) {
            return std::unexpected(fmt::format(fmt::runtime(w.bridging_format), reply.error()));
        }
        common::log_err("[VESTRA-BACKEND] ❌ {}", w.no_credentials);
        return std::unexpected(std::string(w.no_credentials));
    }
    // An accepted reply without an SEP number is no check-in: the SEP may exist at the
    // insurer, so the whole reply is kept where staff can find it.
    auto no_sep = issued_sep_number(*reply);
    if (!no_sep) {
        common::log_out("[VESTRA-BACKEND] {} Response BPJS: {}", w.step_tag,
                        common::debug_notation(*reply));
        common::log_err(
            "[VESTRA-BACKEND] {} ❌ FORENSIK AUDIT: Insert SEP diterima BPJS tanpa nomor SEP untuk "
            "{} (SEP mungkin sudah terbit di BPJS, cek di VClaim). Response BPJS: {}",
            w.step_tag, w.visit, common::dump_compact(*reply));
        return std::unexpected(fmt::format(fmt::runtime(w.bridging_format), kSepNumberMissing));
    }
    common::log_out("[VESTRA-BACKEND] {} ✅ BERHASIL TERBIT SEP BPJS: {}", w.step_tag, *no_sep);
    return std::move(*no_sep);
}

}  // namespace kps::checkin
