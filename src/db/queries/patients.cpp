#include "db/queries/patients.h"

#include <fmt/format.h>

#include <array>
#include <span>

#include "db/latin1_text.h"

namespace kps::db {
namespace {

// One patient with the address line, payer name, new/returning status and age in years,
// months and days derived on the server; the condition follows.
constexpr std::string_view kPatientSelect =
    "SELECT p.no_rkm_medis, p.nm_pasien, p.no_ktp, p.no_peserta, p.jk, p.tgl_lahir, "
    "CONCAT(p.alamat, ', ', IFNULL(k.nm_kel,''), ', ', IFNULL(kc.nm_kec,''), ', ', "
    "IFNULL(kb.nm_kab,'')) AS alamat, "
    "p.no_tlp, p.kd_pj, IFNULL(pj.png_jawab, '') AS png_jawab, "
    "IF(p.tgl_daftar = CURDATE(), 'Baru', 'Lama') AS status_daftar, "
    "TIMESTAMPDIFF(YEAR, p.tgl_lahir, CURDATE()) AS umur_tahun, "
    "TIMESTAMPDIFF(MONTH, p.tgl_lahir, CURDATE()) % 12 AS umur_bulan, "
    "DATEDIFF(CURDATE(), DATE_ADD(DATE_ADD(p.tgl_lahir, INTERVAL TIMESTAMPDIFF(YEAR, "
    "p.tgl_lahir, CURDATE()) YEAR), INTERVAL (TIMESTAMPDIFF(MONTH, p.tgl_lahir, CURDATE()) % "
    "12) MONTH)) AS umur_hari "
    "FROM pasien p "
    "LEFT JOIN kelurahan k ON p.kd_kel = k.kd_kel "
    "LEFT JOIN kecamatan kc ON p.kd_kec = kc.kd_kec "
    "LEFT JOIN kabupaten kb ON p.kd_kab = kb.kd_kab "
    "LEFT JOIN penjab pj ON p.kd_pj = pj.kd_pj ";

const std::string& patient_by_norm() {
    static const std::string sql =
        fmt::format("{}WHERE p.no_rkm_medis = ? LIMIT 1", kPatientSelect);
    return sql;
}

const std::string& patient_by_identifier() {
    static const std::string sql = fmt::format(
        "{}WHERE p.no_peserta = ? OR p.no_ktp = ? OR p.no_rkm_medis = ? LIMIT 1", kPatientSelect);
    return sql;
}

std::expected<std::optional<PatientRow>, std::string> first_patient(const DbPool& pool,
                                                                    std::string_view sql,
                                                                    std::span<const Param> params) {
    auto result = pool->execute(sql, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    return read_patient_row(RowReader(*result, 0));
}

constexpr std::string_view kByIdentifier =
    "SELECT no_peserta FROM pasien WHERE no_peserta = ? OR no_rkm_medis = ? OR no_rkm_medis = "
    "LPAD(?, 6, '0') OR no_ktp = ? LIMIT 1";

constexpr std::string_view kByNoRawat =
    "SELECT p.no_peserta FROM reg_periksa rp INNER JOIN pasien p ON rp.no_rkm_medis = "
    "p.no_rkm_medis WHERE rp.no_rawat = ? LIMIT 1";

std::expected<std::optional<std::string>, std::string> first_no_peserta(
    const DbPool& pool, std::string_view sql, std::span<const Param> params) {
    auto result = pool->execute(sql, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    return RowReader(*result, 0).optional_text("no_peserta");
}

}  // namespace

PatientRow read_patient_row(const RowReader& row) {
    return PatientRow{
        .no_rkm_medis = row.text("no_rkm_medis"),
        .nm_pasien = row.text("nm_pasien"),
        .no_ktp = row.text("no_ktp"),
        .no_peserta = row.text("no_peserta"),
        .jk = row.text("jk"),
        .tgl_lahir = row.date("tgl_lahir"),
        .alamat = row.text("alamat"),
        .no_tlp = row.text("no_tlp"),
        .kd_pj = row.text("kd_pj"),
        .png_jawab = row.text("png_jawab"),
        .status_daftar = row.text("status_daftar"),
        .umur_tahun = row.int32("umur_tahun"),
        .umur_bulan = row.int32("umur_bulan"),
        .umur_hari = row.int32("umur_hari"),
    };
}

void to_json(common::Json& json, const PatientRow& row) {
    json = common::Json::object();
    json["no_rkm_medis"] = row.no_rkm_medis;
    json["nm_pasien"] = row.nm_pasien;
    json["no_ktp"] = row.no_ktp;
    json["no_peserta"] = row.no_peserta;
    json["jk"] = row.jk;
    json["tgl_lahir"] = row.tgl_lahir;
    json["alamat"] = row.alamat;
    json["no_tlp"] = row.no_tlp;
    json["kd_pj"] = row.kd_pj;
    json["png_jawab"] = row.png_jawab;
    json["status_daftar"] = row.status_daftar;
    json["umur_tahun"] = row.umur_tahun;
    json["umur_bulan"] = row.umur_bulan;
    json["umur_hari"] = row.umur_hari;
}

std::expected<std::optional<PatientRow>, std::string> get_pasien_by_norm(const DbPool& pool,
                                                                         std::string_view norm) {
    if (!latin1_can_hold(norm)) return std::nullopt;
    const Param params[] = {norm};
    return first_patient(pool, patient_by_norm(), params);
}

std::expected<std::optional<PatientRow>, std::string> get_pasien_by_identifier(
    const DbPool& pool, std::string_view identifier, std::string_view norm) {
    if (!latin1_can_hold(identifier) || !latin1_can_hold(norm)) return std::nullopt;
    const Param params[] = {identifier, identifier, norm};
    return first_patient(pool, patient_by_identifier(), params);
}

std::expected<std::optional<std::string>, std::string> find_no_peserta_by_identifier(
    const DbPool& pool, std::string_view identifier) {
    if (!latin1_can_hold(identifier)) return std::nullopt;
    const std::array<Param, 4> params = {identifier, identifier, identifier, identifier};
    return first_no_peserta(pool, kByIdentifier, params);
}

std::expected<std::optional<std::string>, std::string> find_no_peserta_by_no_rawat(
    const DbPool& pool, std::string_view no_rawat) {
    const std::array<Param, 1> params = {no_rawat};
    return first_no_peserta(pool, kByNoRawat, params);
}

}  // namespace kps::db
