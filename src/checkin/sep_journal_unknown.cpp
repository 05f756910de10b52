#include "checkin/sep_journal_unknown.h"

#include <fmt/format.h>

#include <algorithm>

#include "checkin/sep_issue_locks.h"
#include "checkin/sep_journal.h"
#include "common/json.h"
#include "common/log.h"
#include "db/queries/patient_sep.h"
#include "db/queries/visit_of_day.h"

namespace kps::checkin {
namespace {

// YYYY-MM-DD, as the kiosk writes a record's day: only such a day compares with today's.
bool readable_day(std::string_view day) {
    const auto digits = [&](std::size_t from, std::size_t count) {
        return std::all_of(day.begin() + static_cast<std::ptrdiff_t>(from),
                           day.begin() + static_cast<std::ptrdiff_t>(from + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (day.size() != 10 || day[4] != '-' || day[7] != '-' || !digits(0, 4) || !digits(5, 2) ||
        !digits(8, 2)) {
        return false;
    }
    const int month = (day[5] - '0') * 10 + (day[6] - '0');
    const int date = (day[8] - '0') * 10 + (day[9] - '0');
    return month >= 1 && month <= 12 && date >= 1 && date <= 31;
}

bool day_passed(const SepRecord& r, std::string_view today) {
    return readable_day(r.tanggal) && r.tanggal < today;
}

// Whether the record's visit tells: an intent line (the earlier form has no visit) for a
// Mobile JKN visit, or for an on-site patient whose earlier SEPs of the day are known. An
// on-site intent without that note is trusted only outside the emergency clinics, where the
// same-day rule let no earlier SEP of the day through.
bool settles_by_visit(const SepRecord& r) {
    if (r.id.empty()) return false;
    if (r.road == "mobilejkn") return !r.no_rawat.empty();
    return r.road == "onsite" && !r.reg.no_rkm_medis.empty() && (r.seps_before || !r.emergency);
}

std::string described(const SepRecord& r) {
    std::string text = fmt::format("{} (No. Kartu {}, tanggal {})", r.visit, r.no_kartu, r.tanggal);
    if (!r.waktu.empty()) text += fmt::format(" pukul {}", r.waktu);
    return text;
}

std::string value_of(const db::SepRow& row, std::string_view column) {
    const auto found = row.find(column);
    return found != row.end() && found->second ? *found->second : std::string();
}

// An SEP of the record's own patient recorded for its visit. Another patient's row, a visit
// number given to another patient or a cancelled visit says nothing about this insert.
std::expected<std::optional<db::VisitSep>, std::string> recorded_sep(db::Session& session,
                                                                     const SepRecord& r) {
    const std::string patient = value_of(r.row, "nomr");
    if (patient.empty() || r.no_kartu.empty()) return std::nullopt;
    const db::SepOwner owner{.no_kartu = r.no_kartu, .no_rkm_medis = patient};
    if (r.road == "mobilejkn") {
        auto sep = db::find_patient_sep_of_visit(session, r.no_rawat, owner);
        if (!sep) return std::unexpected(sep.error().message);
        return *sep;
    }
    auto seps = db::find_patient_seps_of_visits_of_day(session, owner, r.reg.tgl_registrasi,
                                                       r.reg.kd_dokter, r.reg.kd_poli);
    if (!seps) return std::unexpected(seps.error().message);
    const std::vector<std::string> before = r.seps_before.value_or(std::vector<std::string>{});
    for (const db::VisitSep& sep : *seps) {
        if (std::find(before.begin(), before.end(), sep.no_sep) == before.end()) return sep;
    }
    return std::nullopt;
}

void report_settled(const SepRecord& r, const db::VisitSep& found,
                    const SepJournalTakenOut& taken) {
    if (!taken.settled) {
        common::log_err(
            "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Insert SEP untuk {} sudah tercatat sebagai SEP "
            "{} "
            "pada No. Rawat {}, tetapi catatannya belum dapat disimpan di sep_journal.settled "
            "dan tetap di jurnal SEP kiosk: {}",
            described(r), found.no_sep, found.no_rawat, taken.settled.error());
        return;
    }
    if (!taken.journal) {
        common::log_err(
            "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Insert SEP untuk {} sudah tercatat sebagai SEP "
            "{} "
            "pada No. Rawat {}, tetapi catatannya belum dapat dihapus dari jurnal SEP kiosk: {}",
            described(r), found.no_sep, found.no_rawat, taken.journal.error());
        return;
    }
    const auto settled = sep_journal_settled_path();
    common::log_out(
        "[VESTRA-BACKEND] [JURNAL SEP] ✅ Insert SEP untuk {} yang statusnya tidak diketahui kini "
        "terselesaikan: SEP {} tercatat di SIMRS pada No. Rawat {}. Catatannya, dengan "
        "request-nya, dipindahkan ke {}. SEP itu belum tentu yang diterbitkan BPJS untuk request "
        "ini: bandingkan dengan VClaim.",
        described(r), found.no_sep, found.no_rawat, settled ? settled->string() : settled.error());
}

void report_moved_aside(const SepRecord& r, bool looked_up, const SepJournalTakenOut& taken) {
    if (!taken.unresolved || !taken.journal) {
        common::log_err(
            "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Insert SEP untuk {} dengan status tidak "
            "diketahui "
            "belum dapat dipindahkan dari jurnal SEP kiosk dan tetap di sana: {}",
            described(r), taken.unresolved ? taken.journal.error() : taken.unresolved.error());
        return;
    }
    const auto aside = sep_journal_unresolved_path();
    common::log_err(
        "[VESTRA-BACKEND] [JURNAL SEP] ❌ FORENSIK AUDIT: Insert SEP untuk {} dengan status tidak "
        "diketahui ({}) dipindahkan ke {}: harinya sudah lewat{}. SEP mungkin sudah terbit di "
        "BPJS, cek di VClaim. Request: {}",
        described(r), r.cause, aside ? aside->string() : aside.error(),
        looked_up ? " tanpa SEP yang tercatat untuk kunjungannya di SIMRS" : "",
        common::dump_compact(r.request));
}

}  // namespace

bool unknown_to_resolve(const SepRecord& record, std::string_view today) {
    return record.state == SepRecord::State::Unknown &&
           (settles_by_visit(record) || day_passed(record, today));
}

std::optional<std::vector<std::string>> onsite_seps_before(db::Session& session,
                                                           const db::RegPeriksaInsert& visit,
                                                           const std::vector<SepRecord>& journal,
                                                           std::string_view no_kartu) {
    auto seps = db::find_seps_of_visits_of_day(session, visit.no_rkm_medis, visit.tgl_registrasi,
                                               visit.kd_dokter, visit.kd_poli);
    if (!seps) return std::nullopt;
    std::vector<std::string> before;
    for (const db::VisitSep& sep : *seps) before.push_back(sep.no_sep);
    for (const SepRecord& r : journal) {
        if (r.state == SepRecord::State::Issued && r.no_kartu == no_kartu) {
            before.push_back(r.no_sep);
        }
    }
    return before;
}

std::expected<UnknownVerdict, std::string> judge_unknown_outcome(db::Session& session,
                                                                 std::string_view database,
                                                                 const SepRecord& record,
                                                                 std::string_view today) {
    // The card's lock keeps a running check-in's own insert out.
    const db::NamedLock card =
        db::NamedLock::try_take(session, card_lock_name(database, record.no_kartu));
    if (card.state() == db::NamedLock::State::Busy) return UnknownVerdict{};
    if (card.state() == db::NamedLock::State::Failed) {
        return std::unexpected(card.error().message);
    }
    UnknownVerdict verdict;
    verdict.looked_up = settles_by_visit(record);
    if (verdict.looked_up) {
        auto found = recorded_sep(session, record);
        if (!found) return std::unexpected(found.error());
        if (*found) {
            verdict.kind = UnknownVerdict::Kind::Settled;
            verdict.found = std::move(**found);
            return verdict;
        }
    }
    if (day_passed(record, today)) verdict.kind = UnknownVerdict::Kind::Unresolved;
    return verdict;
}

common::Json settled_entry(const SepRecord& record, const db::VisitSep& found) {
    return common::Json{{"type", "settled"},
                        {"id", record.id},
                        {"no_sep", found.no_sep},
                        {"no_rawat", found.no_rawat}};
}

void report_verdict(const SepRecord& record, const UnknownVerdict& verdict,
                    const SepJournalTakenOut& taken) {
    switch (verdict.kind) {
        case UnknownVerdict::Kind::Stays:
            return;
        case UnknownVerdict::Kind::Settled:
            report_settled(record, verdict.found, taken);
            return;
        case UnknownVerdict::Kind::Unresolved:
            report_moved_aside(record, verdict.looked_up, taken);
            return;
    }
}

void report_unreadable_date(const SepRecord& record) {
    if (record.state != SepRecord::State::Unknown || readable_day(record.tanggal)) return;
    common::log_err(
        "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Insert SEP untuk {} dengan status tidak diketahui "
        "tetap "
        "di jurnal SEP kiosk: tanggalnya tidak terbaca sebagai YYYY-MM-DD, sehingga tidak "
        "diketahui apakah harinya sudah lewat. Cek di VClaim.",
        described(record));
}

void report_unresolved_outcomes() {
    const auto aside = sep_journal_unresolved_path();
    std::size_t count = 0;
    auto read = read_sep_journal_unresolved([&count](const common::Json& entry) {
        if (starts_sep_record(entry)) ++count;
    });
    if (!aside || !read) {
        common::log_err(
            "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ sep_journal.unresolved tidak dapat dibaca: {}",
            aside ? read.error() : aside.error());
        return;
    }
    if (count == 0) return;
    common::log_err(
        "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ {} insert SEP dengan status tidak diketahui dari "
        "hari "
        "yang sudah lewat tersimpan di {}; cek di VClaim.",
        count, aside->string());
}

}  // namespace kps::checkin
