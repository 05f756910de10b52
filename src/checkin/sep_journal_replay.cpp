#include "checkin/sep_journal_replay.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "checkin/sep_issue.h"
#include "checkin/sep_issue_locks.h"
#include "checkin/sep_journal.h"
#include "checkin/sep_journal_file.h"
#include "checkin/sep_journal_records.h"
#include "checkin/sep_journal_unknown.h"
#include "checkin/visit_registration.h"
#include "common/json.h"
#include "common/local_clock.h"
#include "common/log.h"
#include "config/app_config.h"
#include "db/queries/bookings.h"
#include "db/queries/sep.h"
#include "db/queries/visit_of_day.h"
#include "db/session.h"

namespace kps::checkin {
namespace {

using common::Json;

// One write-back at a time, also across kiosk processes that share the folder. A turn file
// that cannot be opened is no turn: nothing is written without it. A turn another kiosk
// process holds is said in a line: its records wait for that write-back.
class ReplayTurn {
  public:
    ReplayTurn() : guard_(mutex(), std::try_to_lock) {
        if (!guard_.owns_lock()) return;
        const auto journal = sep_journal_path();
        if (!journal) {
            error_ = journal.error();
            return;
        }
        const std::string path = journal->string() + ".replay";
        auto fd = open_regular(path, O_RDWR | O_CREAT);
        if (!fd) {
            error_ = fd.error();
            return;
        }
        if (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) {
                error_ = fmt::format("{}: tidak dapat dikunci ({})", path, std::strerror(errno));
            } else {
                common::log_out(
                    "[VESTRA-BACKEND] [JURNAL SEP] ℹ️ Penulisan kembali jurnal SEP kiosk tidak "
                    "mendapat gilirannya: {} dipegang proses kiosk lain. Catatannya tetap di "
                    "jurnal untuk penulisan berikutnya.",
                    path);
            }
            return;
        }
        fd_ = std::move(*fd);
    }
    bool held() const { return fd_.open(); }
    const std::string& error() const { return error_; }

  private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    std::unique_lock<std::mutex> guard_;
    Fd fd_;  // after the guard: the flock ends (close) before the mutex is let go
    std::string error_;
};

// Records already reported since this kiosk started: one FORENSIK AUDIT line each per start.
bool first_report(const SepRecord& record) {
    static std::mutex m;
    static std::set<std::string> reported;
    const std::lock_guard lock(m);
    return reported.insert(record.id.empty() ? record.lines.front().dump() : record.id).second;
}

// What one write-back takes out of the journal, taken out at its end in one rewrite, and the
// log lines that wait for it.
class PassTakeOut {
  public:
    void finished(const SepRecord& r) {
        out_.finished.insert(record_key(r));
        finished_.push_back(&r);
    }
    void judged(const SepRecord& r, const UnknownVerdict& verdict) {
        if (verdict.kind == UnknownVerdict::Kind::Stays) return;
        if (verdict.kind == UnknownVerdict::Kind::Settled) {
            out_.settled.insert_or_assign(record_key(r), settled_entry(r, verdict.found));
        } else {
            out_.unresolved.insert(record_key(r));
        }
        judged_.emplace_back(&r, verdict);
    }
    void take_out() const {
        if (finished_.empty() && judged_.empty()) return;
        const SepJournalTakenOut taken = take_out_of_sep_journal(out_);
        if (!taken.journal) {
            for (const SepRecord* r : finished_) {
                common::log_err(
                    "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Catatan jurnal SEP {} "
                    "belum dapat dihapus: {}",
                    r->no_sep, taken.journal.error());
            }
        }
        for (const auto& [r, verdict] : judged_) report_verdict(*r, verdict, taken);
    }

  private:
    SepJournalTakeOut out_;
    std::vector<const SepRecord*> finished_;
    std::vector<std::pair<const SepRecord*, UnknownVerdict>> judged_;
};

enum class WriteBack { Written, AlreadyRecorded, LeftToCheckin };

std::string other_sep_text(std::string_view no_rawat, std::string_view other) {
    return fmt::format("kunjungan No. Rawat {} sudah memiliki SEP {} di SIMRS", no_rawat, other);
}

std::expected<void, std::string> write_mobilejkn(db::Session& session, const SepRecord& r) {
    auto tx = db::Transaction::begin(session);
    if (!tx) return std::unexpected(tx.error().message);
    auto other = db::find_sep_of_visit_for_update(session, r.no_rawat);
    if (!other) return std::unexpected(other.error().message);
    if (*other && !(*other)->empty()) return std::unexpected(other_sep_text(r.no_rawat, **other));
    auto stored = db::write_new_bridging_sep(session, r.row);
    if (!stored) return std::unexpected(stored.error().message);
    if (r.booking) {
        auto marked = db::mark_mobilejkn_checkin(session, r.no_rawat);
        if (!marked) return std::unexpected(marked.error().message);
    }
    auto committed = tx->commit();
    if (!committed) return std::unexpected(committed.error().message);
    return {};
}

std::expected<void, std::string> write_onsite(db::Session& session, std::string_view database,
                                              const SepRecord& r) {
    db::SepRow row = r.row;
    auto store = [&row](db::Session& s,
                        std::string_view no_rawat) -> std::expected<void, std::string> {
        row.insert_or_assign("no_rawat", std::string(no_rawat));
        auto stored = db::write_new_bridging_sep(s, row);
        if (!stored) return std::unexpected(stored.error().message);
        return {};
    };
    // The patient's visit of that day with that doctor and clinic (the desk may have made it
    // when the patient came with the SEP number) takes the SEP rather than a second visit.
    const EarlierVisit earlier = [&](db::Session& s, const db::RegPeriksaInsert& v)
        -> std::expected<std::optional<db::RegPeriksaInsert>, std::string> {
        auto found =
            db::find_visit_of_day(s, v.no_rkm_medis, v.tgl_registrasi, v.kd_dokter, v.kd_poli);
        if (!found) return std::unexpected(found.error().message);
        if (!*found) return std::nullopt;
        auto sep = db::find_sep_of_visit_for_update(s, (*found)->no_rawat);
        if (!sep) return std::unexpected(sep.error().message);
        if (*sep && !(*sep)->empty()) {
            return std::unexpected(other_sep_text((*found)->no_rawat, **sep));
        }
        if (auto stored = store(s, (*found)->no_rawat); !stored) {
            return std::unexpected(stored.error());
        }
        db::RegPeriksaInsert same = v;
        same.no_rawat = (*found)->no_rawat;
        same.no_reg = (*found)->no_reg;
        return same;
    };
    auto visit = register_numbered_visit(
        session, database, r.reg, {},
        [&](db::Session& s, const db::RegPeriksaInsert& v) { return store(s, v.no_rawat); },
        earlier);
    if (!visit) return std::unexpected(visit.error());
    common::log_out("[VESTRA-BACKEND] [JURNAL SEP] SEP {} ditulis pada No. Rawat {}", r.no_sep,
                    visit->no_rawat);
    return {};
}

std::expected<WriteBack, std::string> write_back(db::Session& session, std::string_view database,
                                                 const SepRecord& r) {
    // The card's lock keeps a running check-in's own record out of the write-back.
    const db::NamedLock card =
        db::NamedLock::try_take(session, card_lock_name(database, r.no_kartu));
    if (card.state() == db::NamedLock::State::Busy) return WriteBack::LeftToCheckin;
    if (card.state() == db::NamedLock::State::Failed) {
        return std::unexpected(card.error().message);
    }
    auto recorded = db::find_visit_of_sep(session, r.no_sep);
    if (!recorded) return std::unexpected(recorded.error().message);
    if (*recorded) {
        common::log_out(
            "[VESTRA-BACKEND] [JURNAL SEP] SEP {} sudah tercatat di SIMRS pada No. Rawat {}",
            r.no_sep, **recorded);
        return WriteBack::AlreadyRecorded;
    }
    auto written =
        r.road == "onsite" ? write_onsite(session, database, r) : write_mobilejkn(session, r);
    if (!written) return std::unexpected(written.error());
    common::log_out("[VESTRA-BACKEND] [JURNAL SEP] ✅ SEP {} dari {} tersimpan di SIMRS", r.no_sep,
                    r.held ? "memori kiosk" : "jurnal");
    return WriteBack::Written;
}

std::string today() {
    return common::local_text(std::chrono::system_clock::now(), "%Y-%m-%d");
}

// Whether the write-back has something to do for the record on the database.
bool to_write(const SepRecord& r, std::string_view day) {
    return r.state != SepRecord::State::Unknown || unknown_to_resolve(r, day);
}

// Where a record that waits for the database keeps its SEP, for its log line.
std::string_view kept_in(const SepRecord& r) {
    return r.held ? "hanya tercatat di log ini (jurnal SEP kiosk tidak menerima nomornya; kiosk "
                    "mencoba lagi selama tetap berjalan)"
                  : "tetap di jurnal";
}

}  // namespace

std::expected<void, std::string> replay_sep_journal(const db::DbPool& pool,
                                                    std::string_view database) {
    auto entries = read_sep_journal();
    // What this process holds in memory is written back even when the journal cannot be read.
    const std::vector<SepRecord> records =
        sep_records(entries ? *entries : held_sep_journal_entries());
    auto done = [&]() -> std::expected<void, std::string> {
        if (!entries) return std::unexpected(entries.error());
        return {};
    };
    const std::string day = today();
    if (std::none_of(records.begin(), records.end(),
                     [&](const SepRecord& r) { return to_write(r, day); })) {
        return done();
    }
    const ReplayTurn turn;
    if (!turn.error().empty()) return std::unexpected(turn.error());
    if (!turn.held()) return done();
    auto session = db::Session::borrow(pool);
    if (!session) {
        common::log_err(
            "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Database SIMRS belum dapat dihubungi: {}",
            session.error().message);
        return done();
    }
    // Each record ends on its own; the journal loses the finished ones in one rewrite at the
    // end. A crash before it leaves them to the next write-back, which finds them done.
    PassTakeOut pass;
    for (const SepRecord& r : records) {
        if (!to_write(r, day)) continue;
        if (r.state == SepRecord::State::Refused) {
            pass.finished(r);
            continue;
        }
        std::expected<void, std::string> outcome;
        if (r.state == SepRecord::State::Unknown) {
            auto verdict = judge_unknown_outcome(*session, database, r, day);
            if (verdict) {
                pass.judged(r, *verdict);
            } else {
                outcome = std::unexpected(verdict.error());
                common::log_err(
                    "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Insert SEP untuk {} (No. Kartu {}) "
                    "dengan "
                    "status tidak diketahui belum dapat dicocokkan dengan SIMRS: {}",
                    r.visit, r.no_kartu, verdict.error());
            }
        } else if (auto written = write_back(*session, database, r); !written) {
            outcome = std::unexpected(written.error());
            if (first_report(r)) {
                common::log_err(
                    "[VESTRA-BACKEND] [JURNAL SEP] ❌ FORENSIK AUDIT: SEP {} ({}, No. Kartu {}) "
                    "belum dapat disimpan ke SIMRS dan {}: {}",
                    r.no_sep, r.visit, r.no_kartu, kept_in(r), written.error());
            }
        } else if (*written != WriteBack::LeftToCheckin) {
            pass.finished(r);
        }
        if (outcome) continue;
        // A session that failed is not trusted with the next record.
        auto fresh = db::Session::borrow(pool);
        if (!fresh) break;
        session.emplace(std::move(*fresh));
    }
    pass.take_out();
    return done();
}

void replay_sep_journal_at_startup() {
    auto entries = read_sep_journal();
    if (!entries) {
        common::log_err("[VESTRA-BACKEND] [JURNAL SEP] ❌ Jurnal SEP kiosk tidak dapat dibaca: {}",
                        entries.error());
        return;
    }
    const std::string day = today();
    const std::vector<SepRecord> records = sep_records(*entries);
    if (std::any_of(records.begin(), records.end(),
                    [&](const SepRecord& r) { return to_write(r, day); })) {
        const config::AppConfig config = config::load_app_config();
        auto pool = db::get_db_pool(config.database);
        if (!pool) {
            common::log_err(
                "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Database SIMRS belum dapat dihubungi: {}",
                pool.error());
        } else {
            if (auto replayed = replay_sep_journal(*pool, config.database.database); !replayed) {
                common::log_err(
                    "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Penulisan kembali jurnal SEP kiosk tidak "
                    "berjalan: {}",
                    replayed.error());
            }
            entries = read_sep_journal();
            if (!entries) {
                common::log_err(
                    "[VESTRA-BACKEND] [JURNAL SEP] ❌ Jurnal SEP kiosk tidak dapat dibaca: {}",
                    entries.error());
                return;
            }
        }
    }
    // Inserts still without an outcome, once their SEP was looked for in the database.
    for (const SepRecord& r : sep_records(*entries)) {
        report_unreadable_date(r);
        if (r.state == SepRecord::State::Unknown && !r.has_outcome && first_report(r)) {
            common::log_err(
                "[VESTRA-BACKEND] [JURNAL SEP] ❌ FORENSIK AUDIT: Insert SEP untuk {} (No. Kartu "
                "{}, tanggal {}) pukul {} tidak memiliki hasil di jurnal SEP kiosk: kiosk berhenti "
                "sebelum balasan BPJS tercatat. SEP mungkin sudah terbit di BPJS, cek di VClaim. "
                "Request: {}",
                r.visit, r.no_kartu, r.tanggal, r.waktu, common::dump_compact(r.request));
        }
    }
    report_unresolved_outcomes();
}

}  // namespace kps::checkin
