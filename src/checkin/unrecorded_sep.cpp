#include "checkin/unrecorded_sep.h"

#include <algorithm>

#include "checkin/sep_journal.h"
#include "common/log.h"

namespace kps::checkin {
namespace {

using common::Json;

std::string value_of(const db::SepRow& row, std::string_view column) {
    const auto found = row.find(column);
    return found != row.end() && found->second ? *found->second : std::string();
}

bool contains_lower(std::string text, std::string_view word) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return text.find(word) != std::string::npos;
}

Json row_json(const db::SepRow& row) {
    Json json = Json::object();
    for (const auto& [column, value] : row) {
        json[column] = value ? Json(*value) : Json(nullptr);
    }
    return json;
}

Json sep_entry(const db::SepRow& row, std::string_view road) {
    return Json{{"type", "sep"},
                {"road", road},
                {"no_sep", value_of(row, "no_sep")},
                {"no_kartu", value_of(row, "no_kartu")},
                {"tglsep", value_of(row, "tglsep")},
                {"no_rawat", value_of(row, "no_rawat")},
                {"emergency", is_emergency_sep(row)},
                {"bridging_sep", row_json(row)}};
}

std::string text(const Json& json, const char* key) {
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

bool is_emergency_sep(const db::SepRow& row) {
    return contains_lower(value_of(row, "nmpolitujuan"), "darurat") ||
           contains_lower(value_of(row, "kdpolitujuan"), "igd");
}

Json mobilejkn_sep_entry(const db::SepRow& row, bool booking) {
    Json entry = sep_entry(row, "mobilejkn");
    entry["booking"] = booking;
    return entry;
}

Json onsite_sep_entry(const db::SepRow& row, const db::RegPeriksaInsert& visit) {
    Json entry = sep_entry(row, "onsite");
    entry["reg_periksa"] = Json{{"tgl_registrasi", visit.tgl_registrasi},
                                {"jam_reg", visit.jam_reg},
                                {"kd_dokter", visit.kd_dokter},
                                {"no_rkm_medis", visit.no_rkm_medis},
                                {"kd_poli", visit.kd_poli},
                                {"p_jawab", visit.p_jawab},
                                {"almt_pj", visit.almt_pj},
                                {"hubunganpj", visit.hubunganpj},
                                {"biaya_reg", visit.biaya_reg},
                                {"stts", visit.stts},
                                {"stts_daftar", visit.stts_daftar},
                                {"status_lanjut", visit.status_lanjut},
                                {"kd_pj", visit.kd_pj},
                                {"umurdaftar", visit.umurdaftar},
                                {"sttsumur", visit.sttsumur},
                                {"status_bayar", visit.status_bayar},
                                {"status_poli", visit.status_poli}};
    return entry;
}

Json unknown_outcome_entry(std::string_view no_kartu, std::string_view tanggal,
                           std::string_view visit, std::string_view cause, const Json& request) {
    return Json{{"type", "unknown"}, {"no_kartu", no_kartu}, {"tanggal", tanggal},
                {"visit", visit},    {"cause", cause},       {"request", request}};
}

db::SepRow sep_row_of(const Json& entry) {
    db::SepRow row;
    const auto columns = entry.find("bridging_sep");
    if (columns == entry.end() || !columns->is_object()) return row;
    for (const auto& [column, value] : columns->items()) {
        row.insert_or_assign(column, value.is_string()
                                         ? std::optional<std::string>(value.get<std::string>())
                                         : std::nullopt);
    }
    return row;
}

db::RegPeriksaInsert visit_of(const Json& entry) {
    const Json visit = entry.value("reg_periksa", Json::object());
    db::RegPeriksaInsert v;
    v.tgl_registrasi = text(visit, "tgl_registrasi");
    v.jam_reg = text(visit, "jam_reg");
    v.kd_dokter = text(visit, "kd_dokter");
    v.no_rkm_medis = text(visit, "no_rkm_medis");
    v.kd_poli = text(visit, "kd_poli");
    v.p_jawab = text(visit, "p_jawab");
    v.almt_pj = text(visit, "almt_pj");
    v.hubunganpj = text(visit, "hubunganpj");
    v.biaya_reg = visit.value("biaya_reg", 0.0);
    v.stts = text(visit, "stts");
    v.stts_daftar = text(visit, "stts_daftar");
    v.status_lanjut = text(visit, "status_lanjut");
    v.kd_pj = text(visit, "kd_pj");
    v.umurdaftar = visit.value("umurdaftar", 0);
    v.sttsumur = text(visit, "sttsumur");
    v.status_bayar = text(visit, "status_bayar");
    v.status_poli = text(visit, "status_poli");
    return v;
}

void journal_unrecorded_sep(const Json& entry, std::string_view step_tag) {
    auto appended = append_sep_journal(entry);
    if (appended) {
        common::log_err(
            "[VESTRA-BACKEND] {} ❌ FORENSIK AUDIT: SEP {} (No. Kartu {}) dicatat di jurnal {} "
            "dan akan disimpan ke SIMRS saat database menerimanya",
            step_tag, text(entry, "no_sep"), text(entry, "no_kartu"), sep_journal_path().string());
        return;
    }
    common::log_err("[VESTRA-BACKEND] {} ❌ FORENSIK AUDIT: {}. Data SEP: {}", step_tag,
                    appended.error(), entry.dump());
}

}  // namespace kps::checkin
