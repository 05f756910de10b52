#include "checkin/sep_issue.h"

#include <fmt/format.h>

#include "bpjs/requests.h"
#include "checkin/sep_journal.h"
#include "checkin/unrecorded_sep.h"
#include "common/json_debug.h"
#include "common/json_path.h"
#include "common/log.h"
#include "db/column_fit.h"

namespace kps::checkin {

std::optional<std::string> issued_sep_number(const common::Json& reply) {
    auto no_sep = common::text_at_path(reply, "/response/sep/noSep");
    if (!no_sep || no_sep->empty()) return std::nullopt;
    return no_sep;
}

std::expected<FittedSep, std::string> fit_sep_record(const db::DbPool& pool,
                                                     const db::BridgingSepInsert& record) {
    auto refuse = [](std::string_view reason) {
        std::string text = fmt::format(
            "Data SEP tidak dapat disimpan di SIMRS ({}). SEP tidak diterbitkan; silakan menuju ke "
            "Loket Admisi / Pendaftaran.",
            reason);
        common::log_err("[VESTRA-BACKEND] ❌ {}", text);
        return std::unexpected(std::move(text));
    };
    auto columns = db::table_columns(pool, "bridging_sep");
    if (!columns) return refuse(columns.error());
    auto row = db::fit_bridging_sep(**columns, record);
    if (!row) return refuse(row.error());
    return FittedSep{std::move(*columns), std::move(*row)};
}

std::string unknown_outcome_text(std::string_view cause) {
    return fmt::format(
        "Status penerbitan SEP tidak dapat dipastikan ({}). Silakan menuju ke Loket Admisi / "
        "Pendaftaran.",
        cause);
}

std::expected<void, std::string> refuse_after_unknown_outcome(
    const std::vector<common::Json>& journal, const SepSubject& subject) {
    const auto cause = journal_unknown_outcome(journal, subject.no_kartu, subject.tanggal);
    if (!cause) return {};
    std::string text = unknown_outcome_text(*cause);
    common::log_err("[VESTRA-BACKEND] ❌ {}", text);
    return std::unexpected(std::move(text));
}

std::expected<std::string, std::string> issue_sep(const bpjs::BpjsClient& client,
                                                  const config::BpjsConfig& credentials,
                                                  const common::Json& body,
                                                  const SepInsertWording& w,
                                                  const SepSubject& subject) {
    auto reply = bpjs::insert_sep(client, body);
    if (!reply) {
        const std::string& cause = reply.error().text;
        common::log_err("[VESTRA-BACKEND] {} ❌ Gagal insert SEP ke BPJS: {}", w.step_tag, cause);
        if (reply.error().outcome_unknown) {
            const common::Json request = body.is_object() && body.contains("request")
                                             ? common::Json{{"request", body.at("request")}}
                                             : body;
            common::log_err(
                "[VESTRA-BACKEND] {} ❌ FORENSIK AUDIT: Status insert SEP tidak diketahui untuk "
                "{} (No. Kartu {}, tanggal {}): {}. SEP mungkin sudah terbit di BPJS, cek di "
                "VClaim. Request: {}",
                w.step_tag, w.visit, subject.no_kartu, subject.tanggal, cause,
                common::dump_compact(request));
            auto journaled = append_sep_journal(
                unknown_outcome_entry(subject.no_kartu, subject.tanggal, w.visit, cause, request));
            if (!journaled) {
                common::log_err("[VESTRA-BACKEND] {} ❌ FORENSIK AUDIT: {}", w.step_tag,
                                journaled.error());
            }
            return std::unexpected(unknown_outcome_text(cause));
        }
        if (!credentials.cons_id.empty() && !credentials.secret_key.empty()) {
            return std::unexpected(fmt::format(fmt::runtime(w.bridging_format), cause));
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
