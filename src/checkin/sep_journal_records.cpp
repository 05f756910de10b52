#include "checkin/sep_journal_records.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "checkin/sep_journal.h"
#include "common/local_clock.h"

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

std::string text(const Json& json, const char* key) {
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag(const Json& json, const char* key) {
    const auto found = json.find(key);
    return found != json.end() && found->is_boolean() && found->get<bool>();
}

Json row_json(const db::SepRow& row) {
    Json json = Json::object();
    for (const auto& [column, value] : row) {
        json[column] = value ? Json(*value) : Json(nullptr);
    }
    return json;
}

db::SepRow row_of(const Json& entry) {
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

Json visit_json(const db::RegPeriksaInsert& visit) {
    return Json{{"tgl_registrasi", visit.tgl_registrasi},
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

std::optional<std::vector<std::string>> texts(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_array()) return std::nullopt;
    std::vector<std::string> values;
    for (const Json& value : *found) {
        if (value.is_string()) values.push_back(value.get<std::string>());
    }
    return values;
}

// The record of an intent line, before its outcome is known.
SepRecord from_intent(const Json& entry) {
    SepRecord r;
    r.id = text(entry, "id");
    r.road = text(entry, "road");
    r.no_kartu = text(entry, "no_kartu");
    r.tanggal = text(entry, "tanggal");
    r.waktu = text(entry, "waktu");
    r.visit = text(entry, "visit");
    r.no_rawat = text(entry, "no_rawat");
    r.emergency = flag(entry, "emergency");
    r.request = entry.value("request", Json());
    r.row = row_of(entry);
    r.booking = flag(entry, "booking");
    r.reg = visit_of(entry);
    r.seps_before = texts(entry, "seps_before");
    r.cause = fmt::format("insert SEP pukul {} tanpa hasil yang tercatat di jurnal kiosk", r.waktu);
    r.lines.push_back(entry);
    return r;
}

// A line of the earlier form, a record of its own.
SepRecord from_earlier(const Json& entry) {
    SepRecord r;
    r.has_outcome = true;
    r.road = text(entry, "road");
    r.no_kartu = text(entry, "no_kartu");
    r.visit = text(entry, "visit");
    r.request = entry.value("request", Json());
    r.lines.push_back(entry);
    if (text(entry, "type") == "unknown") {
        r.state = SepRecord::State::Unknown;
        r.tanggal = text(entry, "tanggal");
        r.cause = text(entry, "cause");
        return r;
    }
    r.state = SepRecord::State::Issued;
    r.no_sep = text(entry, "no_sep");
    r.tanggal = text(entry, "tglsep");
    r.no_rawat = text(entry, "no_rawat");
    r.emergency = flag(entry, "emergency");
    r.row = row_of(entry);
    r.booking = flag(entry, "booking");
    r.reg = visit_of(entry);
    if (r.visit.empty()) {
        r.visit = r.road == "onsite" ? fmt::format("No. RM {}", r.reg.no_rkm_medis)
                                     : fmt::format("No. Rawat {}", r.no_rawat);
    }
    return r;
}

// The first outcome wins, except that an SEP number read later (a second writer that did
// read the reply) is never hidden behind an unknown one.
void apply_outcome(SepRecord& r, const Json& entry) {
    r.lines.push_back(entry);
    const bool issued = entry.contains("no_sep");
    if (r.has_outcome && !(issued && r.state != SepRecord::State::Issued)) return;
    r.has_outcome = true;
    r.held = flag(entry, kHeldInMemory);
    if (issued) {
        r.state = SepRecord::State::Issued;
        r.no_sep = text(entry, "no_sep");
        r.row.insert_or_assign("no_sep", r.no_sep);
    } else if (entry.contains("refused")) {
        r.state = SepRecord::State::Refused;
        r.cause = text(entry, "refused");
    } else {
        r.state = SepRecord::State::Unknown;
        r.cause = text(entry, "unknown");
    }
}

}  // namespace

bool is_emergency_sep(const db::SepRow& row) {
    return contains_lower(value_of(row, "nmpolitujuan"), "darurat") ||
           contains_lower(value_of(row, "kdpolitujuan"), "igd");
}

Json intent_entry(const SepIntent& intent) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::system_clock::now();
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    Json entry{{"type", "intent"},
               {"id", fmt::format("{:x}-{}-{}", ns, ::getpid(), counter++)},
               {"waktu", common::local_text(now, "%Y-%m-%d %H:%M:%S")},
               {"road", intent.road},
               {"no_kartu", intent.no_kartu},
               {"tanggal", intent.tanggal},
               {"visit", intent.visit},
               {"no_rawat", intent.no_rawat},
               {"emergency", intent.emergency},
               {"bridging_sep", row_json(intent.row)},
               {"booking", intent.booking}};
    if (intent.reg) entry["reg_periksa"] = visit_json(*intent.reg);
    if (intent.seps_before) entry["seps_before"] = *intent.seps_before;
    return entry;
}

Json issued_entry(std::string_view id, std::string_view no_sep) {
    return Json{{"type", "outcome"}, {"id", id}, {"no_sep", no_sep}};
}

Json refused_entry(std::string_view id, std::string_view text) {
    return Json{{"type", "outcome"}, {"id", id}, {"refused", text}};
}

Json unknown_entry(std::string_view id, std::string_view cause) {
    return Json{{"type", "outcome"}, {"id", id}, {"unknown", cause}};
}

std::vector<SepRecord> sep_records(const std::vector<Json>& entries) {
    std::vector<SepRecord> records;
    std::map<std::string, std::size_t, std::less<>> by_id;
    for (const Json& entry : entries) {
        const std::string type = text(entry, "type");
        if (type == "intent") {
            by_id.insert_or_assign(text(entry, "id"), records.size());
            records.push_back(from_intent(entry));
        } else if (type == "outcome") {
            // An outcome whose intent line was lost cannot be written back; it stays in the
            // journal for staff.
            const auto found = by_id.find(text(entry, "id"));
            if (found != by_id.end()) apply_outcome(records[found->second], entry);
        } else if (type == "sep" || type == "unknown") {
            records.push_back(from_earlier(entry));
        }
    }
    return records;
}

bool starts_sep_record(const Json& entry) {
    const std::string type = text(entry, "type");
    return type == "intent" || type == "sep" || type == "unknown";
}

std::string record_key(const SepRecord& record) {
    return sep_journal_key(record.lines.front());
}

bool is_line_of(const SepRecord& record, const Json& entry) {
    if (!record.id.empty()) return text(entry, "id") == record.id;
    return std::find(record.lines.begin(), record.lines.end(), entry) != record.lines.end();
}

std::optional<std::string> journal_sep_of_visit(const std::vector<SepRecord>& records,
                                                std::string_view no_rawat) {
    for (const SepRecord& r : records) {
        if (r.state == SepRecord::State::Issued && r.road == "mobilejkn" &&
            r.no_rawat == no_rawat) {
            return r.no_sep;
        }
    }
    return std::nullopt;
}

std::int64_t journal_sep_count(const std::vector<SepRecord>& records, std::string_view no_kartu,
                               std::string_view tanggal, bool emergency) {
    return std::count_if(records.begin(), records.end(), [&](const SepRecord& r) {
        return r.state == SepRecord::State::Issued && r.no_kartu == no_kartu &&
               r.tanggal == tanggal && r.emergency == emergency;
    });
}

const SepRecord* journal_unknown_outcome(const std::vector<SepRecord>& records,
                                         std::string_view no_kartu, std::string_view tanggal,
                                         bool with_pending) {
    for (const SepRecord& r : records) {
        if (r.state == SepRecord::State::Unknown && (r.has_outcome || with_pending) &&
            r.no_kartu == no_kartu && r.tanggal == tanggal) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace kps::checkin
