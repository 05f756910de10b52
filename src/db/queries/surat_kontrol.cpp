#include "db/queries/surat_kontrol.h"

namespace kps::db {
namespace {

constexpr std::string_view kControlLetter =
    "SELECT sk.no_surat, sk.no_sep, sk.tgl_surat, sk.tgl_rencana, sk.kd_dokter_bpjs, "
    "sk.nm_dokter_bpjs, sk.kd_poli_bpjs, sk.nm_poli_bpjs, IFNULL(sep.no_kartu, '') as no_kartu, "
    "IFNULL(sep.nama_pasien, '') as nm_pasien, IFNULL(sep.nomr, '') as no_rkm_medis, "
    "IFNULL(sep.klsrawat, '') as kls_rawat FROM bridging_surat_kontrol_bpjs sk LEFT JOIN "
    "bridging_sep sep ON sk.no_sep = sep.no_sep WHERE sk.no_surat = ? LIMIT 1";

}  // namespace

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

}  // namespace kps::db
