#include "db/queries/sep.h"

#include <fmt/format.h>

#include "common/log.h"
#include "db/column_fit.h"

namespace kps::db {
namespace {

constexpr std::string_view kUpsertSep =
    "INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, tglrujukan, no_rujukan, kdppkrujukan, "
    "nmppkrujukan, kdppkpelayanan, nmppkpelayanan, jnspelayanan, catatan, diagawal, "
    "nmdiagnosaawal, kdpolitujuan, nmpolitujuan, klsrawat, klsnaik, pembiayaan, pjnaikkelas, "
    "lakalantas, user, nomr, nama_pasien, tanggal_lahir, peserta, jkel, no_kartu, tglpulang, "
    "asal_rujukan, eksekutif, cob, notelep, katarak, tglkkl, keterangankkl, suplesi, "
    "no_sep_suplesi, kdprop, nmprop, kdkab, nmkab, kdkec, nmkec, noskdp, kddpjp, nmdpdjp, "
    "tujuankunjungan, flagprosedur, penunjang, asesmenpelayanan, kddpjplayanan, nmdpjplayanan) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '0', 'SEPsulvaki', "
    "?, ?, ?, ?, ?, ?, CONCAT(?, ' 00:00:00'), ?, '0. Tidak', '0. Tidak', ?, '0. Tidak', "
    "'0000-00-00', '', '0. Tidak', '', '', '', '', '', '', '', ?, ?, ?, ?, '', '', ?, ?, ?) "
    "ON DUPLICATE KEY UPDATE no_sep = VALUES(no_sep), no_rawat = VALUES(no_rawat), "
    "tglsep = VALUES(tglsep), catatan = VALUES(catatan)";
// The same statement adding rows only: a row already recorded is never changed.
constexpr std::string_view kInsertSep = kUpsertSep.substr(0, kUpsertSep.find(" ON DUPLICATE"));

constexpr std::string_view kControlLetter =
    "SELECT sk.no_surat, sk.no_sep, sk.tgl_surat, sk.tgl_rencana, sk.kd_dokter_bpjs, "
    "sk.nm_dokter_bpjs, sk.kd_poli_bpjs, sk.nm_poli_bpjs, IFNULL(sep.no_kartu, '') as no_kartu, "
    "IFNULL(sep.nama_pasien, '') as nm_pasien, IFNULL(sep.nomr, '') as no_rkm_medis, "
    "IFNULL(sep.klsrawat, '') as kls_rawat FROM bridging_surat_kontrol_bpjs sk LEFT JOIN "
    "bridging_sep sep ON sk.no_sep = sep.no_sep WHERE sk.no_surat = ? LIMIT 1";

// A date text that names no date: empty, blank, or the zero date ("0000-00-00", with or
// without a time). Written as NULL: a strict server refuses '' for a DATE column, and NULL
// is what the hospital system's nullable date columns hold for "unknown".
Param date_or_null(std::string_view text) {
    const bool has_digit = text.find_first_of("123456789") != std::string_view::npos;
    const bool only_zero_date = text.find_first_not_of("0-: ") == std::string_view::npos;
    if (!has_digit && only_zero_date) return nullptr;
    return text;
}

// The record's fields by column, in declared order.
std::vector<std::pair<std::string_view, std::string_view>> fields(const BridgingSepInsert& s) {
    return {{"no_sep", s.no_sep},
            {"no_rawat", s.no_rawat},
            {"tglsep", s.tglsep},
            {"tglrujukan", s.tglrujukan},
            {"no_rujukan", s.no_rujukan},
            {"kdppkrujukan", s.kdppkrujukan},
            {"nmppkrujukan", s.nmppkrujukan},
            {"kdppkpelayanan", s.kdppkpelayanan},
            {"nmppkpelayanan", s.nmppkpelayanan},
            {"jnspelayanan", s.jnspelayanan},
            {"catatan", s.catatan},
            {"diagawal", s.diagawal},
            {"nmdiagnosaawal", s.nmdiagnosaawal},
            {"kdpolitujuan", s.kdpolitujuan},
            {"nmpolitujuan", s.nmpolitujuan},
            {"klsrawat", s.klsrawat},
            {"nomr", s.nomr},
            {"nama_pasien", s.nama_pasien},
            {"tanggal_lahir", s.tanggal_lahir},
            {"peserta", s.peserta},
            {"jkel", s.jkel},
            {"no_kartu", s.no_kartu},
            {"notelep", s.notelep},
            {"asal_rujukan", s.asal_rujukan},
            {"noskdp", s.noskdp},
            {"kddpjp", s.kddpjp},
            {"nmdpdjp", s.nmdpdjp},
            {"tujuankunjungan", s.tujuankunjungan},
            {"asesmenpelayanan", s.asesmenpelayanan},
            {"kddpjplayanan", s.kddpjplayanan},
            {"nmdpjplayanan", s.nmdpjplayanan}};
}

// What the insurer holds exactly: such a value is refused rather than changed.
bool needed_exactly(std::string_view column) {
    return column == "no_kartu" || column == "no_rujukan" || column == "diagawal" ||
           column == "tglsep" || column == "tglrujukan";
}

// The parameters of kUpsertSep from a row: the columns in statement order, `tglsep` twice.
constexpr std::string_view kParamColumns[] = {
    "no_sep",        "no_rawat",     "tglsep",         "tglrujukan",      "no_rujukan",
    "kdppkrujukan",  "nmppkrujukan", "kdppkpelayanan", "nmppkpelayanan",  "jnspelayanan",
    "catatan",       "diagawal",     "nmdiagnosaawal", "kdpolitujuan",    "nmpolitujuan",
    "klsrawat",      "nomr",         "nama_pasien",    "tanggal_lahir",   "peserta",
    "jkel",          "no_kartu",     "tglsep",         "asal_rujukan",    "notelep",
    "noskdp",        "kddpjp",       "nmdpdjp",        "tujuankunjungan", "asesmenpelayanan",
    "kddpjplayanan", "nmdpjplayanan"};

std::vector<Param> row_params(const SepRow& row) {
    std::vector<Param> params;
    params.reserve(std::size(kParamColumns));
    for (const std::string_view column : kParamColumns) {
        const auto found = row.find(column);
        if (found == row.end() || !found->second) {
            params.emplace_back(nullptr);
        } else {
            params.emplace_back(std::string_view(*found->second));
        }
    }
    return params;
}

std::string text_of(const SepRow& row, std::string_view column) {
    const auto found = row.find(column);
    return found != row.end() && found->second ? *found->second : std::string();
}

}  // namespace

std::expected<void, std::string> insert_bridging_sep(const DbPool& pool,
                                                     const BridgingSepInsert& s) {
    SepRow row;
    for (const auto& [column, value] : fields(s))
        row.insert_or_assign(std::string(column), std::string(value));
    for (const std::string_view date : {"tglsep", "tglrujukan", "tanggal_lahir"}) {
        const auto param = date_or_null(*row.find(date)->second);
        if (std::holds_alternative<std::nullptr_t>(param)) row.find(date)->second.reset();
    }
    const std::vector<Param> params = row_params(row);
    auto result = pool->execute(kUpsertSep, params);
    if (!result) {
        const std::string text = fmt::format("Gagal menyimpan bridging_sep: {}", result.error());
        common::log_err("[VESTRA-BACKEND] ❌ {}", text);
        return std::unexpected(text);
    }
    common::log_out("[VESTRA-BACKEND] ✅ Berhasil menyimpan bridging_sep: {}", s.no_sep);
    return {};
}

std::expected<SepRow, std::string> fit_bridging_sep(const TableColumns& columns,
                                                    const BridgingSepInsert& sep) {
    SepRow row;
    for (const auto& [column, value] : fields(sep)) {
        const auto def = columns.find(column);
        if (def == columns.end()) {
            row.insert_or_assign(std::string(column), std::string(value));
            continue;
        }
        auto fitted =
            fit_value(column, def->second, value, needed_exactly(column) ? Fit::Exact : Fit::Loose);
        if (!fitted) return std::unexpected(fitted.error());
        row.insert_or_assign(std::string(column), std::move(*fitted));
    }
    return row;
}

void set_sep_value(SepRow& row, const TableColumns& columns, std::string_view column,
                   std::string_view value) {
    std::optional<std::string> fitted_value{std::string(value)};
    if (const auto def = columns.find(column); def != columns.end()) {
        if (auto fitted = fit_value(column, def->second, value, Fit::Loose)) {
            fitted_value = std::move(*fitted);
        }
    }
    row.insert_or_assign(std::string(column), std::move(fitted_value));
}

namespace {

std::expected<void, DbError> write_sep_row(Session& session, std::string_view sql,
                                           const SepRow& row) {
    const std::vector<Param> params = row_params(row);
    auto result = session.run(sql, params);
    if (!result) {
        common::log_err("[VESTRA-BACKEND] ❌ Gagal menyimpan bridging_sep: {}",
                        result.error().message);
        return std::unexpected(result.error());
    }
    common::log_out("[VESTRA-BACKEND] ✅ Berhasil menyimpan bridging_sep: {}",
                    text_of(row, "no_sep"));
    return {};
}

std::expected<std::optional<std::string>, DbError> first_text(Session& session,
                                                              std::string_view sql,
                                                              std::string_view param,
                                                              std::string_view column) {
    const Param params[] = {param};
    auto result = session.run(sql, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    return RowReader(*result, 0).text(column);
}

}  // namespace

std::expected<void, DbError> write_bridging_sep(Session& session, const SepRow& row) {
    return write_sep_row(session, kUpsertSep, row);
}

std::expected<void, DbError> write_new_bridging_sep(Session& session, const SepRow& row) {
    return write_sep_row(session, kInsertSep, row);
}

std::expected<std::optional<std::string>, DbError> find_visit_of_sep(Session& session,
                                                                     std::string_view no_sep) {
    return first_text(session, "SELECT no_rawat FROM bridging_sep WHERE no_sep = ? LIMIT 1", no_sep,
                      "no_rawat");
}

std::expected<std::optional<std::string>, DbError> find_sep_of_visit_for_update(
    Session& session, std::string_view no_rawat) {
    return first_text(session,
                      "SELECT no_sep FROM bridging_sep WHERE no_rawat = ? LIMIT 1 FOR UPDATE",
                      no_rawat, "no_sep");
}

SuratKontrolLocalData read_surat_kontrol_row(const RowReader& row) {
    return SuratKontrolLocalData{
        .no_surat = row.text("no_surat"),
        .no_sep = row.text("no_sep"),
        .tgl_surat = row.date("tgl_surat"),
        .tgl_rencana = row.date("tgl_rencana"),
        .kd_dokter_bpjs = row.text("kd_dokter_bpjs"),
        .nm_dokter_bpjs = row.text("nm_dokter_bpjs"),
        .kd_poli_bpjs = row.text("kd_poli_bpjs"),
        .nm_poli_bpjs = row.text("nm_poli_bpjs"),
        .no_kartu = row.text("no_kartu"),
        .nm_pasien = row.text("nm_pasien"),
        .no_rkm_medis = row.text("no_rkm_medis"),
        .kls_rawat = row.text("kls_rawat"),
    };
}

void to_json(common::Json& json, const SuratKontrolLocalData& row) {
    json = common::Json::object();
    json["no_surat"] = row.no_surat;
    json["no_sep"] = row.no_sep;
    json["tgl_surat"] = row.tgl_surat;
    json["tgl_rencana"] = row.tgl_rencana;
    json["kd_dokter_bpjs"] = row.kd_dokter_bpjs;
    json["nm_dokter_bpjs"] = row.nm_dokter_bpjs;
    json["kd_poli_bpjs"] = row.kd_poli_bpjs;
    json["nm_poli_bpjs"] = row.nm_poli_bpjs;
    json["no_kartu"] = row.no_kartu;
    json["nm_pasien"] = row.nm_pasien;
    json["no_rkm_medis"] = row.no_rkm_medis;
    json["kls_rawat"] = row.kls_rawat;
}

std::expected<std::optional<SuratKontrolLocalData>, std::string> get_surat_kontrol_local(
    const DbPool& pool, std::string_view no_surat) {
    const Param params[] = {no_surat};
    auto result = pool->execute(kControlLetter, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    return read_surat_kontrol_row(RowReader(*result, 0));
}

constexpr std::string_view kSepOfVisit =
    "SELECT no_sep FROM bridging_sep WHERE no_rawat = ? LIMIT 1";

std::expected<std::optional<std::string>, DbError> find_sep_of_visit(Session& session,
                                                                     std::string_view no_rawat) {
    const Param params[] = {no_rawat};
    auto result = session.run(kSepOfVisit, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    return RowReader(*result, 0).text("no_sep");
}

std::expected<std::optional<std::string>, std::string> find_sep_of_visit(
    const DbPool& pool, std::string_view no_rawat) {
    const Param params[] = {no_rawat};
    auto result = pool->execute(kSepOfVisit, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    return RowReader(*result, 0).text("no_sep");
}

}  // namespace kps::db
