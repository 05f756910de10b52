#include "checkin/sep_issue.h"

#include <fmt/format.h>

#include "bpjs/requests.h"
#include "checkin/sep_journal.h"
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

std::string journal_refusal(std::string_view cause) {
    std::string text = fmt::format(
        "Jurnal SEP kiosk tidak dapat ditulis ({}). SEP tidak diterbitkan; silakan menuju ke "
        "Loket Admisi / Pendaftaran.",
        cause);
    common::log_err("[VESTRA-BACKEND] ❌ {}", text);
    return text;
}

std::string unknown_outcome_text(std::string_view cause) {
    return fmt::format(
        "Status penerbitan SEP tidak dapat dipastikan ({}). Silakan menuju ke Loket Admisi / "
        "Pendaftaran.",
        cause);
}

std::expected<void, std::string> refuse_after_unknown_outcome(const std::vector<SepRecord>& journal,
                                                              std::string_view no_kartu,
                                                              std::string_view tanggal,
                                                              PendingIntents pending) {
    const SepRecord* unknown =
        journal_unknown_outcome(journal, no_kartu, tanggal, pending == PendingIntents::Count);
    if (unknown == nullptr) return {};
    if (!unknown->has_outcome) {
        common::log_err(
            "[VESTRA-BACKEND] [JURNAL SEP] ❌ FORENSIK AUDIT: Insert SEP untuk {} (No. Kartu {}, "
            "tanggal {}) pukul {} tidak memiliki hasil di jurnal SEP kiosk. SEP mungkin sudah "
            "terbit di BPJS, cek di VClaim. Request: {}",
            unknown->visit, unknown->no_kartu, unknown->tanggal, unknown->waktu,
            common::dump_compact(unknown->request));
    }
    std::string text = unknown_outcome_text(unknown->cause);
    common::log_err("[VESTRA-BACKEND] ❌ {}", text);
    return std::unexpected(std::move(text));
}

namespace {

// Writes an outcome line; when the journal does not take it the FORENSIK AUDIT line and this
// process's memory keep it, and the next reads of the journal try to append it again. False
// when it is not in the journal.
bool write_outcome(const common::Json& intent, const common::Json& entry,
                   std::string_view step_tag) {
    auto written = append_sep_journal(entry);
    if (written) return true;
    hold_sep_journal_outcome(intent, entry);
    common::log_err(
        "[VESTRA-BACKEND] {} ❌ FORENSIK AUDIT: Hasil insert SEP tidak dapat dicatat di jurnal "
        "({}): {}",
        step_tag, written.error(), entry.dump());
    return false;
}

}  // namespace

void finish_sep_record(std::string_view record_id) {
    auto removed = remove_from_sep_journal(
        [&](const common::Json& e) { return e.value("id", std::string()) == record_id; });
    if (!removed) {
        common::log_err(
            "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Catatan jurnal SEP {} belum dapat dihapus: {}",
            record_id, removed.error());
    }
}

std::expected<IssuedSep, std::string> issue_sep(const bpjs::BpjsClient& client,
                                                const config::BpjsConfig& credentials,
                                                const common::Json& body, const SepInsertWording& w,
                                                const SepIntent& intent) {
    // Written ahead: whatever becomes of this process, the journal knows an insert was sent.
    const common::Json request = body.is_object() && body.contains("request")
                                     ? common::Json{{"request", body.at("request")}}
                                     : body;
    common::Json intent_line = intent_entry(intent);
    intent_line["request"] = request;
    const std::string id = intent_line.at("id").get<std::string>();
    if (auto journaled = append_sep_journal(intent_line); !journaled) {
        return std::unexpected(journal_refusal(journaled.error()));
    }
    auto reply = bpjs::insert_sep(client, body);
    if (!reply) {
        const std::string& cause = reply.error().text;
        common::log_err("[VESTRA-BACKEND] {} ❌ Gagal insert SEP ke BPJS: {}", w.step_tag, cause);
        if (reply.error().outcome_unknown) {
            write_outcome(intent_line, unknown_entry(id, cause), w.step_tag);
            common::log_err(
                "[VESTRA-BACKEND] {} ❌ FORENSIK AUDIT: Status insert SEP tidak diketahui untuk "
                "{} (No. Kartu {}, tanggal {}): {}. SEP mungkin sudah terbit di BPJS, cek di "
                "VClaim. Request: {}",
                w.step_tag, w.visit, intent.no_kartu, intent.tanggal, cause,
                common::dump_compact(request));
            return std::unexpected(unknown_outcome_text(cause));
        }
        write_outcome(intent_line, refused_entry(id, cause), w.step_tag);
        finish_sep_record(id);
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
        write_outcome(intent_line, unknown_entry(id, kSepNumberMissing), w.step_tag);
        common::log_out("[VESTRA-BACKEND] {} Response BPJS: {}", w.step_tag,
                        common::debug_notation(*reply));
        common::log_err(
            "[VESTRA-BACKEND] {} ❌ FORENSIK AUDIT: Insert SEP diterima BPJS tanpa nomor SEP untuk "
            "{} (SEP mungkin sudah terbit di BPJS, cek di VClaim). Response BPJS: {}",
            w.step_tag, w.visit, common::dump_compact(*reply));
        return std::unexpected(unknown_outcome_text(kSepNumberMissing));
    }
    common::log_out("[VESTRA-BACKEND] {} ✅ BERHASIL TERBIT SEP BPJS: {}", w.step_tag, *no_sep);
    const bool journaled = write_outcome(intent_line, issued_entry(id, *no_sep), w.step_tag);
    return IssuedSep{std::move(*no_sep), id, journaled};
}

}  // namespace kps::checkin
