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

}  // namespace

std::expected<void, std::string> insert_bridging_sep(const DbPool& pool,
                                                     const BridgingSepInsert& s) {
    const Param params[] = {
        s.no_sep,        s.no_rawat,      s.tglsep,         s.tglrujukan,      s.no_rujukan,
        s.kdppkrujukan,  s.nmppkrujukan,  s.kdppkpelayanan, s.nmppkpelayanan,  s.jnspelayanan,
        s.catatan,       s.diagawal,      s.nmdiagnosaawal, s.kdpolitujuan,    s.nmpolitujuan,
        s.klsrawat,      s.nomr,          s.nama_pasien,    s.tanggal_lahir,   s.peserta,
        s.jkel,          s.no_kartu,      s.tglsep,         s.asal_rujukan,    s.notelep,
        s.noskdp,        s.kddpjp,        s.nmdpdjp,        s.tujuankunjungan, s.asesmenpelayanan,
        s.kddpjplayanan, s.nmdpjplayanan,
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

}  // namespace kps::db
