#include "db/queries/bookings.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "common/local_clock.h"
#include "db/latin1_text.h"
#include "db/queries/booking_key.h"

namespace kps::db {
namespace {

// Mobile JKN bookings with their visit, patient, doctor, clinic and SEP; the three searches
// differ in their condition only.
constexpr std::string_view kBookingSelect =
    "SELECT m.no_rawat, m.norm, m.nomorkartu, m.nik, "
    "IFNULL(p.nm_pasien, 'PASIEN BPJS') AS nama, p.tgl_lahir, p.jk, p.no_tlp, m.nohp, "
    "IF(p.no_rkm_medis IS NULL OR p.tgl_daftar = CURDATE(), 'Baru', 'Lama') AS status_daftar, "
    "m.tanggalperiksa, m.kodedokter, "
    "IFNULL(d.nm_dokter, IFNULL(md.nm_dokter_bpjs, m.kodedokter)) AS namadokter, m.kodepoli, "
    "IFNULL(mp.nm_poli_bpjs, IFNULL(pl.nm_poli, m.kodepoli)) AS namapoli, m.nomorreferensi, "
    "m.jeniskunjungan, "
    "IF(IFNULL(rp.stts, '') = 'Batal' OR m.status = 'Batal', 'Batal', IFNULL(rp.stts, m.status)) "
    "AS status, bs.no_sep "
    "FROM referensi_mobilejkn_bpjs m "
    "LEFT JOIN reg_periksa rp ON m.no_rawat = rp.no_rawat "
    "LEFT JOIN pasien p ON m.norm = p.no_rkm_medis "
    "LEFT JOIN maping_dokter_dpjpvclaim md "
    "ON (m.kodedokter = md.kd_dokter_bpjs OR m.kodedokter = md.kd_dokter) "
    "LEFT JOIN dokter d ON md.kd_dokter = d.kd_dokter "
    "LEFT JOIN maping_poli_bpjs mp ON (m.kodepoli = mp.kd_poli_bpjs OR m.kodepoli = mp.kd_poli_rs) "
    "LEFT JOIN poliklinik pl ON mp.kd_poli_rs = pl.kd_poli "
    "LEFT JOIN bridging_sep bs ON m.no_rawat = bs.no_rawat ";

constexpr std::string_view kRecentAndOrdered =
    " AND m.tanggalperiksa >= DATE_SUB(CURDATE(), INTERVAL 30 DAY) "
    "GROUP BY m.no_rawat "
    "ORDER BY (m.tanggalperiksa = CURDATE()) DESC, "
    "(IF(IFNULL(rp.stts, '') = 'Batal' OR m.status = 'Batal', 0, 1)) DESC, "
    "m.tanggalperiksa DESC LIMIT 5";

const std::string& bookings_by_record_number() {
    static const std::string sql =
        fmt::format("{}WHERE m.norm = ?{}", kBookingSelect, kRecentAndOrdered);
    return sql;
}

const std::string& bookings_by_any_number() {
    static const std::string sql = fmt::format(
        "{}WHERE (m.nobooking = ? OR m.norm = ? OR m.no_rawat = ? OR m.nomorkartu = ? "
        "OR m.nik = ? OR m.nomorreferensi = ?){}",
        kBookingSelect, kRecentAndOrdered);
    return sql;
}

const std::string& booking_by_visit_number() {
    static const std::string sql =
        fmt::format("{}WHERE m.no_rawat = ? GROUP BY m.no_rawat LIMIT 1", kBookingSelect);
    return sql;
}

// Today's BPJS outpatient visits of the patient (first parameter) or of the visit number
// (second parameter). The index hint keeps the server on the union of the record-number and
// visit-number indexes: left to itself it intersects them with the status_lanjut index, whose
// 'Ralan' entries are nearly the whole table (15 ms instead of under 1 ms at 100k visits).
constexpr std::string_view kTodaysBpjsVisits =
    "SELECT rp.no_rawat, p.no_rkm_medis AS norm, "
    "IFNULL(NULLIF(p.no_peserta, '-'), '') AS nomorkartu, p.no_ktp AS nik, p.nm_pasien AS nama, "
    "p.tgl_lahir, p.jk, p.no_tlp, p.no_tlp AS nohp, "
    "IF(p.no_rkm_medis IS NULL OR p.tgl_daftar = CURDATE(), 'Baru', 'Lama') AS status_daftar, "
    "rp.tgl_registrasi AS tanggalperiksa, IFNULL(md.kd_dokter_bpjs, rp.kd_dokter) AS kodedokter, "
    "IFNULL(md.nm_dokter_bpjs, d.nm_dokter) AS namadokter, "
    "IFNULL(mp.kd_poli_bpjs, rp.kd_poli) AS kodepoli, "
    "IFNULL(mp.nm_poli_bpjs, pl.nm_poli) AS namapoli, "
    "IFNULL(bsk.no_surat, '') AS nomorreferensi, "
    "IF(bsk.no_surat IS NOT NULL AND bsk.no_surat != '', '3. Kontrol', '1. Rujukan FKTP') "
    "AS jeniskunjungan, rp.stts AS status, bs.no_sep "
    "FROM reg_periksa rp USE INDEX (PRIMARY, no_rkm_medis) "
    "INNER JOIN pasien p ON rp.no_rkm_medis = p.no_rkm_medis "
    "LEFT JOIN dokter d ON rp.kd_dokter = d.kd_dokter "
    "LEFT JOIN maping_dokter_dpjpvclaim md "
    "ON (rp.kd_dokter = md.kd_dokter OR rp.kd_dokter = md.kd_dokter_bpjs) "
    "LEFT JOIN poliklinik pl ON rp.kd_poli = pl.kd_poli "
    "LEFT JOIN maping_poli_bpjs mp ON (rp.kd_poli = mp.kd_poli_rs OR rp.kd_poli = mp.kd_poli_bpjs) "
    "LEFT JOIN bridging_sep bs ON rp.no_rawat = bs.no_rawat "
    "LEFT JOIN bridging_surat_kontrol_bpjs bsk ON bs.no_sep = bsk.no_sep "
    "WHERE (rp.no_rkm_medis = ? OR rp.no_rawat = ?) AND rp.tgl_registrasi = CURDATE() "
    "AND rp.status_lanjut = 'Ralan' "
    "AND (rp.kd_pj = 'BPJ' OR rp.kd_pj IN (SELECT kd_pj FROM penjab WHERE png_jawab LIKE "
    "'%BPJS%')) "
    "GROUP BY rp.no_rawat "
    "ORDER BY (rp.stts != 'Batal') DESC, rp.jam_reg DESC, rp.no_rawat DESC LIMIT 5";

constexpr std::string_view kNormBySuratKontrol =
    "SELECT bsep.nomr FROM bridging_surat_kontrol_bpjs bsk "
    "INNER JOIN bridging_sep bsep ON bsk.no_sep = bsep.no_sep WHERE bsk.no_surat = ? LIMIT 1";

constexpr std::string_view kNormByNik = "SELECT no_rkm_medis FROM pasien WHERE no_ktp = ? LIMIT 1";
constexpr std::string_view kNormByCard =
    "SELECT no_rkm_medis FROM pasien WHERE no_peserta = ? LIMIT 1";

// Today's open self-pay bookings by record number or booking number, where the table has a
// booking number; by record number alone where it has none (the hospital system's schema).
constexpr std::string_view kSelfPayColumns =
    "b.no_rkm_medis, p.nm_pasien, b.tanggal_periksa, b.kd_dokter, d.nm_dokter, b.kd_poli, "
    "pl.nm_poli, b.no_reg, b.status, b.kd_pj, pj.png_jawab "
    "FROM booking_registrasi b "
    "INNER JOIN pasien p ON b.no_rkm_medis = p.no_rkm_medis "
    "INNER JOIN dokter d ON b.kd_dokter = d.kd_dokter "
    "INNER JOIN poliklinik pl ON b.kd_poli = pl.kd_poli "
    "INNER JOIN penjab pj ON b.kd_pj = pj.kd_pj ";
constexpr std::string_view kSelfPayOpenToday =
    " AND b.status = 'Belum' AND b.tanggal_periksa = CURDATE()";

const std::string& self_pay_bookings_by_number() {
    static const std::string sql =
        fmt::format("SELECT b.no_booking, {}WHERE (b.no_rkm_medis = ? OR b.no_booking = ?){}",
                    kSelfPayColumns, kSelfPayOpenToday);
    return sql;
}

const std::string& self_pay_bookings_by_record_number() {
    static const std::string sql =
        fmt::format("SELECT '' AS no_booking, {}WHERE b.no_rkm_medis = ?{}", kSelfPayColumns,
                    kSelfPayOpenToday);
    return sql;
}

constexpr std::string_view kBookingNumberColumn =
    "SELECT COUNT(*) AS n FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
    "AND TABLE_NAME = 'booking_registrasi' AND COLUMN_NAME = 'no_booking'";
constexpr std::string_view kBookingNumberFact = "booking_registrasi.no_booking";

std::expected<bool, std::string> has_booking_number(const DbPool& pool) {
    if (const auto known = pool->schema_fact(kBookingNumberFact)) return *known;
    auto result = pool->execute(kBookingNumberColumn);
    if (!result) return std::unexpected(result.error());
    const bool exists = !result->rows.empty() && RowReader(*result, 0).int64("n") > 0;
    pool->remember_schema_fact(kBookingNumberFact, exists);
    return exists;
}

// The hospital's own BPJS provider codes, as its information system records them.
constexpr std::string_view kProviderCodes = "SELECT kode_ppk FROM setting";

std::optional<std::string> first_text(const DbPool& pool, std::string_view sql,
                                      std::string_view key, std::string_view column) {
    const Param params[] = {key};
    auto result = pool->execute(sql, params);
    if (!result || result->rows.empty()) return std::nullopt;
    return RowReader(*result, 0).optional_text(column);
}

std::vector<std::string> provider_codes(const DbPool& pool) {
    std::vector<std::string> codes;
    auto result = pool->execute(kProviderCodes, {});
    if (!result) return codes;
    for (std::size_t i = 0; i < result->rows.size(); ++i) {
        std::string code = RowReader(*result, i).text("kode_ppk");
        if (!code.empty()) codes.push_back(std::move(code));
    }
    return codes;
}

bool is_cancelled(std::string_view status) {
    constexpr std::string_view kBatal = "batal";
    return status.size() == kBatal.size() &&
           std::equal(status.begin(), status.end(), kBatal.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

void put_optional(common::Json& json, const char* key, const std::optional<std::string>& value) {
    if (value) {
        json[key] = *value;
    } else {
        json[key] = nullptr;
    }
}

}  // namespace

BookingMobileJknRow read_booking_mobilejkn_row(const RowReader& row, bool is_mjkn) {
    return BookingMobileJknRow{
        .no_rawat = row.text("no_rawat"),
        .norm = row.text("norm"),
        .nomorkartu = row.text("nomorkartu"),
        .nik = row.text("nik"),
        .nama = row.text("nama"),
        .tgl_lahir = row.optional_date("tgl_lahir"),
        .jk = row.optional_text("jk"),
        .no_tlp = row.optional_text("no_tlp"),
        .nohp = row.optional_text("nohp"),
        .status_daftar = row.optional_text("status_daftar"),
        .is_mjkn = is_mjkn,
        .tanggalperiksa = row.date("tanggalperiksa"),
        .kodedokter = row.text("kodedokter"),
        .namadokter = row.text("namadokter"),
        .kodepoli = row.text("kodepoli"),
        .namapoli = row.text("namapoli"),
        .nomorreferensi = row.text("nomorreferensi"),
        .jeniskunjungan = row.text("jeniskunjungan"),
        .status = row.text("status"),
        .no_sep = row.optional_text("no_sep"),
    };
}

void to_json(common::Json& json, const BookingMobileJknRow& row) {
    json = common::Json::object();
    json["no_rawat"] = row.no_rawat;
    json["norm"] = row.norm;
    json["nomorkartu"] = row.nomorkartu;
    json["nik"] = row.nik;
    json["nama"] = row.nama;
    put_optional(json, "tgl_lahir", row.tgl_lahir);
    put_optional(json, "jk", row.jk);
    put_optional(json, "no_tlp", row.no_tlp);
    put_optional(json, "nohp", row.nohp);
    put_optional(json, "status_daftar", row.status_daftar);
    json["is_mjkn"] = row.is_mjkn;
    json["tanggalperiksa"] = row.tanggalperiksa;
    json["kodedokter"] = row.kodedokter;
    json["namadokter"] = row.namadokter;
    json["kodepoli"] = row.kodepoli;
    json["namapoli"] = row.namapoli;
    json["nomorreferensi"] = row.nomorreferensi;
    json["jeniskunjungan"] = row.jeniskunjungan;
    json["status"] = row.status;
    put_optional(json, "no_sep", row.no_sep);
}

std::optional<std::string> get_norm_by_surat_kontrol(const DbPool& pool,
                                                     std::string_view no_surat) {
    if (!latin1_can_hold(no_surat)) return std::nullopt;
    return first_text(pool, kNormBySuratKontrol, no_surat, "nomr");
}

std::vector<BookingMobileJknRow> find_booking_mobilejkn(const DbPool& pool,
                                                        std::string_view identifier) {
    std::vector<BookingMobileJknRow> list;
    const std::string_view key = trim_unicode(identifier);
    // A blank key would match every booking and visit without a record number: other
    // patients' data on a public screen.
    if (key.empty() || !latin1_can_hold(key)) return list;

    // 1. What the key is, and the patient's record number where it can be found.
    std::vector<std::string> own_codes;
    if (may_be_control_letter(key) && key.find('K') == std::string_view::npos) {
        own_codes = provider_codes(pool);
    }
    const BookingKeyKind kind = classify_booking_key(key, own_codes);
    std::optional<std::string> norm;
    switch (kind) {
        case BookingKeyKind::ControlLetter:
            norm = get_norm_by_surat_kontrol(pool, key);
            break;
        case BookingKeyKind::Nik:
            norm = first_text(pool, kNormByNik, key, "no_rkm_medis");
            break;
        case BookingKeyKind::CardNumber:
            norm = first_text(pool, kNormByCard, key, "no_rkm_medis");
            break;
        case BookingKeyKind::RecordNumber:
            norm = std::string(key);
            break;
        case BookingKeyKind::Other:
            break;
    }
    const bool control_letter = kind == BookingKeyKind::ControlLetter;

    // 2. Mobile JKN bookings.
    std::expected<ResultSet, std::string> bookings;
    if (norm) {
        const Param params[] = {std::string_view(*norm)};
        bookings = pool->execute(bookings_by_record_number(), params);
    } else if (key.find('/') != std::string_view::npos) {
        const Param params[] = {key};
        bookings = pool->execute(booking_by_visit_number(), params);
    } else {
        const Param params[] = {key, key, key, key, key, key};
        bookings = pool->execute(bookings_by_any_number(), params);
    }
    if (bookings) {
        for (std::size_t i = 0; i < bookings->rows.size(); ++i) {
            list.push_back(read_booking_mobilejkn_row(RowReader(*bookings, i), true));
        }
    }

    // 3. Today's BPJS outpatient visits, merged by visit number.
    const Param visit_params[] = {norm ? std::string_view(*norm) : key, key};
    auto visits = pool->execute(kTodaysBpjsVisits, visit_params);
    if (visits) {
        for (std::size_t i = 0; i < visits->rows.size(); ++i) {
            BookingMobileJknRow visit = read_booking_mobilejkn_row(RowReader(*visits, i), false);
            if (visit.nomorreferensi.empty() && control_letter) {
                visit.nomorreferensi = std::string(key);
                visit.jeniskunjungan = "3. Kontrol";
            }
            const auto listed = std::find_if(list.begin(), list.end(), [&](const auto& r) {
                return r.no_rawat == visit.no_rawat;
            });
            if (listed != list.end()) {
                if (is_cancelled(visit.status)) listed->status = "Batal";
                continue;
            }
            list.push_back(std::move(visit));
        }
    }

    // 4. Today's first, then those not cancelled, then the newest visit number.
    if (list.size() >= 2) {
        const std::string today = common::local_text(std::chrono::system_clock::now(), "%Y-%m-%d");
        std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
            const bool a_today = a.tanggalperiksa == today;
            const bool b_today = b.tanggalperiksa == today;
            if (a_today != b_today) return a_today;
            const bool a_open = !is_cancelled(a.status);
            const bool b_open = !is_cancelled(b.status);
            if (a_open != b_open) return a_open;
            return a.no_rawat > b.no_rawat;
        });
    }
    return list;
}

BookingUmumRow read_booking_umum_row(const RowReader& row) {
    return BookingUmumRow{
        .no_booking = row.text("no_booking"),
        .no_rkm_medis = row.text("no_rkm_medis"),
        .nm_pasien = row.text("nm_pasien"),
        .tanggal_periksa = row.date("tanggal_periksa"),
        .kd_dokter = row.text("kd_dokter"),
        .nm_dokter = row.text("nm_dokter"),
        .kd_poli = row.text("kd_poli"),
        .nm_poli = row.text("nm_poli"),
        .no_reg = row.text("no_reg"),
        .status = row.text("status"),
        .kd_pj = row.text("kd_pj"),
        .png_jawab = row.text("png_jawab"),
    };
}

std::expected<std::vector<BookingUmumRow>, std::string> find_booking_umum(const DbPool& pool,
                                                                          std::string_view key) {
    if (!latin1_can_hold(key)) return std::vector<BookingUmumRow>{};
    auto numbered = has_booking_number(pool);
    if (!numbered) return std::unexpected(numbered.error());
    const Param both[] = {key, key};
    auto result = *numbered ? pool->execute(self_pay_bookings_by_number(), both)
                            : pool->execute(self_pay_bookings_by_record_number(),
                                            std::span<const Param>(both, 1));
    if (!result) return std::unexpected(result.error());
    std::vector<BookingUmumRow> rows;
    rows.reserve(result->rows.size());
    for (std::size_t i = 0; i < result->rows.size(); ++i) {
        rows.push_back(read_booking_umum_row(RowReader(*result, i)));
    }
    return rows;
}

void to_json(common::Json& json, const BookingUmumRow& row) {
    json = common::Json::object();
    json["no_booking"] = row.no_booking;
    json["no_rkm_medis"] = row.no_rkm_medis;
    json["nm_pasien"] = row.nm_pasien;
    json["tanggal_periksa"] = row.tanggal_periksa;
    json["kd_dokter"] = row.kd_dokter;
    json["nm_dokter"] = row.nm_dokter;
    json["kd_poli"] = row.kd_poli;
    json["nm_poli"] = row.nm_poli;
    json["no_reg"] = row.no_reg;
    json["status"] = row.status;
    json["kd_pj"] = row.kd_pj;
    json["png_jawab"] = row.png_jawab;
}

std::expected<void, std::string> mark_booking_terdaftar(Session& session,
                                                        std::string_view no_rkm_medis,
                                                        std::string_view kd_dokter,
                                                        std::string_view kd_poli) {
    static constexpr std::string_view kMarkRegistered =
        "UPDATE booking_registrasi SET status = 'Terdaftar', waktu_kunjungan = NOW() "
        "WHERE no_rkm_medis = ? AND tanggal_periksa = CURDATE() AND kd_dokter = ? AND kd_poli = ?";
    const Param params[] = {no_rkm_medis, kd_dokter, kd_poli};
    auto result = session.run(kMarkRegistered, params);
    if (!result) return std::unexpected("Gagal update booking: " + result.error().message);
    return {};
}

constexpr std::string_view kMarkCheckin =
    "UPDATE referensi_mobilejkn_bpjs SET validasi = NOW(), status = 'Checkin', statuskirim = "
    "'Sudah' WHERE no_rawat = ?";

std::expected<std::uint64_t, DbError> mark_mobilejkn_checkin(Session& session,
                                                             std::string_view no_rawat) {
    const Param params[] = {no_rawat};
    auto result = session.run(kMarkCheckin, params);
    if (!result) return std::unexpected(result.error());
    return result->affected_rows;
}

}  // namespace kps::db
