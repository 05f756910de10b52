#include "db/queries/sep.h"

#include <fmt/format.h>

#include "common/log.h"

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

}  // namespace

std::expected<void, std::string> insert_bridging_sep(const DbPool& pool,
                                                     const BridgingSepInsert& s) {
    const Param tglsep = date_or_null(s.tglsep);
    const Param params[] = {
        s.no_sep,
        s.no_rawat,
        tglsep,
        date_or_null(s.tglrujukan),
        s.no_rujukan,
        s.kdppkrujukan,
        s.nmppkrujukan,
        s.kdppkpelayanan,
        s.nmppkpelayanan,
        s.jnspelayanan,
        s.catatan,
        s.diagawal,
        s.nmdiagnosaawal,
        s.kdpolitujuan,
        s.nmpolitujuan,
        s.klsrawat,
        s.nomr,
        s.nama_pasien,
        date_or_null(s.tanggal_lahir),
        s.peserta,
        s.jkel,
        s.no_kartu,
        tglsep,
        s.asal_rujukan,
        s.notelep,
        s.noskdp,
        s.kddpjp,
        s.nmdpdjp,
        s.tujuankunjungan,
        s.asesmenpelayanan,
        s.kddpjplayanan,
        s.nmdpjplayanan,
    };
    auto result = pool->execute(kUpsertSep, params);
    if (!result) {
        const std::string text = fmt::format("Gagal menyimpan bridging_sep: {}", result.error());
        common::log_err("[VESTRA-BACKEND] ❌ {}", text);
        return std::unexpected(text);
    }
    common::log_out("[VESTRA-BACKEND] ✅ Berhasil menyimpan bridging_sep: {}", s.no_sep);
    return {};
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

std::expected<std::optional<std::string>, std::string> find_sep_of_visit(
    const DbPool& pool, std::string_view no_rawat) {
    static constexpr std::string_view kSepOfVisit =
        "SELECT no_sep FROM bridging_sep WHERE no_rawat = ? LIMIT 1";
    const Param params[] = {no_rawat};
    auto result = pool->execute(kSepOfVisit, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    return RowReader(*result, 0).text("no_sep");
}

}  // namespace kps::db
