#include "checkin/sep_request.h"

#include <fmt/format.h>

#include <initializer_list>

#include "bpjs/requests.h"
#include "bpjs/sorted_json.h"
#include "checkin/class_entitlement.h"
#include "checkin/phone_number.h"
#include "checkin/referral_reply.h"
#include "common/json_debug.h"
#include "common/json_path.h"
#include "common/log.h"
#include "common/unicode_trim.h"
#include "db/queries/registrations.h"
#include "db/row_reader.h"

namespace kps::checkin {
namespace {

using common::Json;

constexpr std::string_view kNoDiagnosis =
    "Gagal mengambil diagnosa dari rujukan awal BPJS. Pastikan nomor rujukan aktif dan "
    "terdaftar di server BPJS.";
constexpr std::string_view kFollowUpAfterSurgery =
    "Follow-up examination after surgery for other conditions";

// The values the request is built from, as the lookups leave them.
struct Working {
    std::string no_rujukan;
    std::string tgl_rujukan;
    std::string ppk_rujukan;
    std::string nm_ppk_rujukan = "PPK Rujukan";
    std::string asal_rujukan = "1";
    std::string diag_code;
    std::string diag_name;
    std::string kode_dpjp;
    std::string jenis_peserta;
    bool referral_known = false;
};

// The text at the first of `pointers` that is present; none when that one is not a text, or
// is empty and `allow_empty` is false. Later pointers count only when the earlier are absent.
const std::string* text_at(const Json& node, std::initializer_list<std::string_view> pointers,
                           bool allow_empty = false) {
    const Json* value = common::first_present(node, pointers);
    if (value == nullptr || !value->is_string()) return nullptr;
    const auto& text = value->get_ref<const std::string&>();
    return allow_empty || !text.empty() ? &text : nullptr;
}

void take(const Json& node, std::initializer_list<std::string_view> pointers, std::string& target,
          bool allow_empty = false) {
    if (const std::string* text = text_at(node, pointers, allow_empty)) target = *text;
}

// The participant type of a referral: its description, else the value itself.
void take_jenis_peserta(const Json& node, std::string_view prefix, std::string& target,
                        bool allow_blank) {
    const std::string keterangan = fmt::format("{}/peserta/jenisPeserta/keterangan", prefix);
    const std::string plain = fmt::format("{}/peserta/jenisPeserta", prefix);
    const std::string* text = text_at(node, {keterangan, plain}, true);
    if (text == nullptr) return;
    if (!allow_blank && common::trim_unicode(*text).empty()) return;
    target = *text;
}

// Every value of a referral that counts, empty texts included (an active-referral search or
// a referral visit's own lookup).
void take_whole_referral(const Json& referral, Working& w) {
    take(referral, {"/noKunjungan"}, w.no_rujukan, true);
    take(referral, {"/tglKunjungan"}, w.tgl_rujukan, true);
    take(referral, {"/provPerujuk/kode"}, w.ppk_rujukan, true);
    take(referral, {"/provPerujuk/nama"}, w.nm_ppk_rujukan, true);
    take_jenis_peserta(referral, "", w.jenis_peserta, true);
}

struct ControlLetterRow {
    std::string no_sep;
    std::string no_rawat_sep;
    std::string no_rujukan;
    std::string tglrujukan;
    std::string kdppkrujukan;
    std::string nmppkrujukan;
    std::string asal_rujukan;
    std::string jnspelayanan;
    std::string diagawal;
    std::string nmdiagnosaawal;
    std::string kd_dokter_bpjs;
};

std::optional<ControlLetterRow> find_control_letter(const db::DbPool& pool,
                                                    std::string_view no_surat) {
    const db::Param params[] = {no_surat};
    auto result = pool->execute(
        "SELECT bsk.no_surat, bsk.no_sep, bsk.tgl_rencana, bsk.kd_dokter_bpjs, "
        "bsk.nm_dokter_bpjs, bsk.kd_poli_bpjs, bsk.nm_poli_bpjs, bsep.no_rawat AS no_rawat_sep, "
        "bsep.no_rujukan, bsep.tglrujukan, bsep.kdppkrujukan, bsep.nmppkrujukan, "
        "bsep.asal_rujukan, bsep.jnspelayanan, bsep.diagawal, bsep.nmdiagnosaawal FROM "
        "bridging_surat_kontrol_bpjs bsk LEFT JOIN bridging_sep bsep ON bsep.no_sep = bsk.no_sep "
        "WHERE bsk.no_surat = ? LIMIT 1",
        params);
    if (!result || result->rows.empty()) return std::nullopt;
    const db::RowReader row(*result, 0);
    // tglrujukan is a DATE column; read as its YYYY-MM-DD text.
    std::string tglrujukan = row.text("tglrujukan");
    if (tglrujukan.empty()) tglrujukan = row.date("tglrujukan");
    return ControlLetterRow{.no_sep = row.text("no_sep"),
                            .no_rawat_sep = row.text("no_rawat_sep"),
                            .no_rujukan = row.text("no_rujukan"),
                            .tglrujukan = std::move(tglrujukan),
                            .kdppkrujukan = row.text("kdppkrujukan"),
                            .nmppkrujukan = row.text("nmppkrujukan"),
                            .asal_rujukan = row.text("asal_rujukan"),
                            .jnspelayanan = row.text("jnspelayanan"),
                            .diagawal = row.text("diagawal"),
                            .nmdiagnosaawal = row.text("nmdiagnosaawal"),
                            .kd_dokter_bpjs = row.text("kd_dokter_bpjs")};
}

using ReferralRequest = bpjs::BpjsResult (*)(const bpjs::BpjsClient&, std::string_view);

// Tries `first`, then `second`; the level of the one that answered is the referral's origin.
struct FoundReferral {
    Json reply;
    std::string_view asal;
};
std::optional<FoundReferral> first_referral(
    std::initializer_list<std::tuple<ReferralRequest, std::string_view, std::string_view>> tries,
    const bpjs::BpjsClient& client) {
    for (const auto& [request, identifier, asal] : tries) {
        if (auto reply = request(client, identifier)) return FoundReferral{std::move(*reply), asal};
    }
    return std::nullopt;
}

void resolve_control_visit(const db::DbPool& pool, const bpjs::BpjsClient& client,
                           const CheckinContext& c, Working& w, SepBuildResult& out) {
    out.no_surat = c.nomorreferensi;
    std::string letter_sep;

    // 2.1-2.2 The letter as the hospital recorded it, with the SEP it was issued from.
    if (const auto letter = find_control_letter(pool, c.nomorreferensi)) {
        if (!letter->diagawal.empty()) {
            w.diag_code = letter->diagawal;
            w.diag_name = letter->nmdiagnosaawal;
        }
        if (!letter->kd_dokter_bpjs.empty()) w.kode_dpjp = letter->kd_dokter_bpjs;
        if (letter->jnspelayanan == "1") {
            out.is_post_ranap = true;
            letter_sep = letter->no_sep;
            out.is_operasi =
                !letter->no_rawat_sep.empty() && db::has_operasi_record(pool, letter->no_rawat_sep);
            if (!out.is_operasi) out.is_operasi = db::has_operasi_record(pool, c.no_rawat);
        } else {
            if (!letter->no_rujukan.empty()) w.no_rujukan = letter->no_rujukan;
            if (!letter->tglrujukan.empty() && letter->tglrujukan != "0000-00-00") {
                w.tgl_rujukan = letter->tglrujukan.substr(0, 10);
            }
            if (!letter->kdppkrujukan.empty()) w.ppk_rujukan = letter->kdppkrujukan;
            if (!letter->nmppkrujukan.empty()) w.nm_ppk_rujukan = letter->nmppkrujukan;
            if (letter->asal_rujukan.find('2') != std::string::npos) w.asal_rujukan = "2";
            w.referral_known = true;
            common::log_out(
                "[VESTRA-BACKEND] 🏥 Data Rujukan Kontrol dari DB SIMRS: NoRuj={}, PPK={}, "
                "Tgl={}, Asal={}, Diag={}",
                w.no_rujukan, w.ppk_rujukan, w.tgl_rujukan, w.asal_rujukan, w.diag_code);
        }
    }

    // A post-inpatient control asks the insurer nothing about the letter or the referral.
    if (!out.is_post_ranap) {
        // 2.3 The letter's detail at the insurer.
        common::log_out("[VESTRA-BACKEND] 🔍 Menanyakan detail Surat Kontrol ke BPJS VClaim API: {}",
                        c.nomorreferensi);
        if (auto detail = bpjs::get_rencana_kontrol(client, c.nomorreferensi)) {
            common::log_out("[VESTRA-BACKEND] ✅ Response Detail Surat Kontrol BPJS: {}",
                            common::debug_notation(*detail));
            if (const Json* sep = common::find_path(*detail, "/response/sep")) {
                if (const std::string* no = text_at(*sep, {"/noRujukan"})) {
                    w.no_rujukan = *no;
                    w.referral_known = true;
                }
                take(*sep, {"/tglRujukan"}, w.tgl_rujukan);
                take(*sep, {"/asalRujukan"}, w.asal_rujukan, true);
                take(*sep, {"/provPerujuk/kdProvider", "/provPerujuk/kode"}, w.ppk_rujukan);
                take(*sep, {"/provPerujuk/nmProvider", "/provPerujuk/nama"}, w.nm_ppk_rujukan);
                take(*detail, {"/response/kodeDokter"}, w.kode_dpjp);
                take(*sep, {"/diagnosa/kode", "/diagnosa"}, w.diag_code);
                take(*sep, {"/diagnosa/nama"}, w.diag_name);
            }
        }

        // 2.4 The referral behind the letter, for its valid date.
        if (!w.no_rujukan.empty() && w.no_rujukan != c.nomorreferensi) {
            common::log_out(
                "[VESTRA-BACKEND] 🔍 Sinkronisasi tanggal rujukan valid dari BPJS VClaim untuk No. "
                "Rujukan: {}",
                w.no_rujukan);
            const std::string no_rujukan = w.no_rujukan;
            if (auto found = first_referral({{bpjs::get_rujukan_fktp, no_rujukan, "1"},
                                             {bpjs::get_rujukan_fkrtl, no_rujukan, "2"}},
                                            client)) {
                w.asal_rujukan = found->asal;
                common::log_out("[VESTRA-BACKEND] ✅ Response Sinkronisasi Rujukan BPJS: {}",
                                common::debug_notation(found->reply));
                w.referral_known = true;
                const Json& referral = referral_object(found->reply);
                if (const std::string* tgl = text_at(referral, {"/tglKunjungan"})) {
                    w.tgl_rujukan = *tgl;
                    common::log_out("[VESTRA-BACKEND] 📅 Tanggal rujukan valid dari BPJS: {}", *tgl);
                }
                take(referral, {"/provPerujuk/kode"}, w.ppk_rujukan);
                take(referral, {"/provPerujuk/nama"}, w.nm_ppk_rujukan);
                take_jenis_peserta(referral, "", w.jenis_peserta, false);
                take(referral, {"/diagnosa/kode"}, w.diag_code);
                take(referral, {"/diagnosa/nama"}, w.diag_name);
            }
        }

        // 2.6 The participant's active referral when nothing named one.
        if (!w.referral_known) {
            common::log_out(
                "[VESTRA-BACKEND] 🔍 Mencari rujukan aktif FKTL (Faskes 2/RS) / FKTP untuk No. "
                "Kartu: {}",
                c.no_kartu);
            if (auto found = first_referral({{bpjs::get_rujukan_fkrtl, c.no_kartu, "2"},
                                             {bpjs::get_rujukan_fktp, c.no_kartu, "1"}},
                                            client)) {
                w.asal_rujukan = found->asal;
                common::log_out("[VESTRA-BACKEND] ✅ Response Rujukan BPJS Aktif: {}",
                                common::debug_notation(found->reply));
                const Json& referral = referral_object(found->reply);
                take_whole_referral(referral, w);
                take(referral, {"/diagnosa/kode"}, w.diag_code);
                take(referral, {"/diagnosa/nama"}, w.diag_name);
            }
        }
    }

    // 2.7 Final values.
    if (out.is_post_ranap) {
        w.asal_rujukan = "2";
        w.no_rujukan = letter_sep;
        w.tgl_rujukan = c.tanggal_periksa;
        w.ppk_rujukan = c.kode_ppk;
        w.nm_ppk_rujukan = c.nama_instansi;
        out.tujuan_kunj = "0";
        out.assesment_pel.clear();
        out.catatan = "KEMBALI KE FASKES PERTAMA";
        if (out.is_operasi) {
            w.diag_code = "Z09.8";
            w.diag_name = "Follow-up examination after other treatment for other conditions";
            common::log_out(
                "[VESTRA-BACKEND] 🏥 KONTROL POST RANAP + OPERASI -> Diagnosa: Z09.8, PPK: {}",
                w.ppk_rujukan);
        } else {
            w.diag_code = "Z09.0";
            w.diag_name = kFollowUpAfterSurgery;
            common::log_out(
                "[VESTRA-BACKEND] 🏥 KONTROL POST RANAP (Non-Operasi) -> Diagnosa: Z09.0, PPK: {}",
                w.ppk_rujukan);
        }
    } else {
        out.tujuan_kunj = "2";
        out.assesment_pel = "5";
        if (!w.diag_code.empty()) {
            if (w.diag_name.empty()) w.diag_name = "Diagnosa Rujukan Rujuk Balik";
            common::log_out(
                "[VESTRA-BACKEND] 🏥 KONTROL / RUJUK BALIK -> Menggunakan Diagnosa Asli Rujukan: {} "
                "({})",
                w.diag_code, w.diag_name);
        } else {
            w.diag_code = "Z09.0";
            w.diag_name = kFollowUpAfterSurgery;
        }
        out.catatan = "KONTROL ULANG POLIKLINIK";
        common::log_out(
            "[VESTRA-BACKEND] 🏥 KONTROL RAWAT JALAN / RUJUK BALIK -> Diagnosa: {}, Tujuan: 2, "
            "Asesmen: 5, AsalRujukan: {}, PPK: {} ({}), NoRujukan: {}",
            w.diag_code, w.asal_rujukan, w.ppk_rujukan, w.nm_ppk_rujukan, w.no_rujukan);
    }
}

std::expected<void, std::string> resolve_referral_visit(const bpjs::BpjsClient& client,
                                                        const CheckinContext& c,
                                                        const Json& payload, Working& w,
                                                        SepBuildResult& out) {
    const bool between_hospitals = c.jeniskunjungan == kRujukanAntarRs;
    w.asal_rujukan = between_hospitals ? "2" : "1";
    take(payload, {"/request/t_sep/diagAwal"}, w.diag_code, true);
    w.diag_name.clear();
    out.tujuan_kunj = "0";
    out.catatan = "-";
    common::log_out(
        "[VESTRA-BACKEND] 🏥 RUJUKAN {} -> Mengambil data rujukan BPJS untuk No. "
        "Rujukan: {}",
        between_hospitals ? "ANTAR RS (FKRTL)" : "PERTAMA (FKTP)", c.nomorreferensi);

    // The referral's origin is the level of the search that found it.
    const auto found = between_hospitals
                           ? first_referral({{bpjs::get_rujukan_fkrtl, c.nomorreferensi, "2"},
                                             {bpjs::get_rujukan_fkrtl, c.no_kartu, "2"},
                                             {bpjs::get_rujukan_fktp, c.nomorreferensi, "1"},
                                             {bpjs::get_rujukan_fktp, c.no_kartu, "1"}},
                                            client)
                           : first_referral({{bpjs::get_rujukan_fktp, c.nomorreferensi, "1"},
                                             {bpjs::get_rujukan_fktp, c.no_kartu, "1"},
                                             {bpjs::get_rujukan_fkrtl, c.nomorreferensi, "2"},
                                             {bpjs::get_rujukan_fkrtl, c.no_kartu, "2"}},
                                            client);
    if (found) {
        w.asal_rujukan = found->asal;
        const Json& referral = referral_object(found->reply);
        take_whole_referral(referral, w);
        take(referral, {"/diagnosa/kode"}, w.diag_code, true);
        take(referral, {"/diagnosa/nama"}, w.diag_name, true);
    }
    if (w.diag_code.empty()) {
        common::log_err("[VESTRA-BACKEND] ❌ {}", kNoDiagnosis);
        return std::unexpected(std::string(kNoDiagnosis));
    }
    if (w.diag_name.empty()) w.diag_name = w.diag_code;
    common::log_out(
        "[VESTRA-BACKEND] 🏥 RUJUKAN PERTAMA BPJS -> Diagnosa: {} ({}), PPK Perujuk: {} ({}), "
        "NoRujukan: {}",
        w.diag_code, w.diag_name, w.ppk_rujukan, w.nm_ppk_rujukan, w.no_rujukan);
    return {};
}

Json sep_insert_request(const CheckinContext& c, const SepBuildResult& r) {
    const Json t_sep = {
        {"noKartu", c.no_kartu},
        {"tglSep", c.tanggal_periksa},
        {"ppkPelayanan", c.kode_ppk},
        {"jnsPelayanan", "2"},
        {"klsRawat",
         {{"klsRawatHak", r.kls_rawat_hak},
          {"klsRawatNaik", ""},
          {"pembiayaan", ""},
          {"penanggungJawab", ""}}},
        {"noMR", c.pasien.no_rkm_medis},
        {"rujukan",
         {{"asalRujukan", r.asal_rujukan},
          {"tglRujukan", r.tgl_rujukan},
          {"noRujukan", r.no_rujukan},
          {"ppkRujukan", r.ppk_rujukan}}},
        {"catatan", r.catatan},
        {"diagAwal", r.diag_awal},
        {"poli", {{"tujuan", c.kd_poli_bpjs}, {"eksekutif", "0"}}},
        {"cob", {{"cob", "0"}}},
        {"katarak", {{"katarak", "0"}}},
        {"jaminan",
         {{"lakaLantas", "0"},
          {"noLP", ""},
          {"penjamin",
           {{"tglKejadian", ""},
            {"keterangan", ""},
            {"suplesi", {{"suplesi", "0"}, {"noSepSuplesi", ""}}},
            {"lokasiLaka", {{"kdPropinsi", ""}, {"kdKabupaten", ""}, {"kdKecamatan", ""}}}}}}},
        {"tujuanKunj", r.tujuan_kunj},
        {"flagProcedure", ""},
        {"kdPenunjang", ""},
        {"assesmentPel", r.assesment_pel},
        {"skdp", {{"noSurat", r.no_surat}, {"kodeDPJP", r.kode_dpjp}}},
        {"dpjpLayan", c.kd_dokter_bpjs},
        {"noTelp", r.no_telp},
        {"user", "SEPsulvaki"}};
    // Generic JSON values keep their members in key order, as the insurer receives them.
    return *bpjs::parse_sorted_json(common::dump_compact(Json{{"request", {{"t_sep", t_sep}}}}));
}

}  // namespace

std::expected<SepBuildResult, std::string> build_sep_request(const db::DbPool& pool,
                                                             const bpjs::BpjsClient& client,
                                                             const CheckinContext& c,
                                                             const Json& payload) {
    SepBuildResult out;
    Working w{.no_rujukan = c.nomorreferensi,
              .tgl_rujukan = c.tanggal_periksa,
              .ppk_rujukan = c.kode_ppk,
              .kode_dpjp = c.kd_dokter_bpjs};

    // 1. A control visit: the booking says so, or the reference is one of the hospital's own
    // 19-character control-letter numbers.
    out.is_kontrol = c.jeniskunjungan == kKontrol ||
                     (c.nomorreferensi.size() == 19 && c.nomorreferensi.starts_with(c.kode_ppk) &&
                      c.nomorreferensi.find('K') != std::string::npos);
    if (out.is_kontrol) {
        resolve_control_visit(pool, client, c, w, out);
    } else {
        w.kode_dpjp.clear();
        auto resolved = resolve_referral_visit(client, c, payload, w, out);
        if (!resolved) return std::unexpected(resolved.error());
    }

    // 4. Phone.
    std::string payload_phone;
    take(payload, {"/request/t_sep/noTelp"}, payload_phone, true);
    out.no_telp = choose_phone_number(payload_phone, c.pasien.no_tlp, c.nohp_fallback);

    // 5. Class entitlement, as the insurer knows it today.
    auto peserta = bpjs::get_peserta(client, c.no_kartu, c.tanggal_periksa);
    if (!peserta) {
        return std::unexpected(fmt::format(
            "Gagal mengambil hak kelas peserta terbaru dari BPJS: {}", peserta.error()));
    }
    auto kelas = extract_hak_kelas(*peserta);
    if (!kelas) return std::unexpected(kelas.error());
    out.kls_rawat_hak = std::move(*kelas);
    if (w.jenis_peserta.empty()) take_jenis_peserta(*peserta, "/response", w.jenis_peserta, true);

    // 6.
    out.asal_rujukan = std::move(w.asal_rujukan);
    out.no_rujukan = std::move(w.no_rujukan);
    out.tgl_rujukan = std::move(w.tgl_rujukan);
    out.ppk_rujukan = std::move(w.ppk_rujukan);
    out.nm_ppk_rujukan = std::move(w.nm_ppk_rujukan);
    out.diag_awal = std::move(w.diag_code);
    out.nm_diag_awal = std::move(w.diag_name);
    out.kode_dpjp = std::move(w.kode_dpjp);
    out.jenis_peserta = std::move(w.jenis_peserta);
    out.request = sep_insert_request(c, out);
    return out;
}

}  // namespace kps::checkin
