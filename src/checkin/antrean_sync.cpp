#include "checkin/antrean_sync.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "bpjs/requests.h"
#include "checkin/ascii_text.h"
#include "common/json_debug.h"
#include "common/json_path.h"
#include "common/log.h"
#include "common/unicode_trim.h"
#include "db/queries/antrol.h"
#include "db/row_reader.h"

namespace kps::checkin {
namespace {

using common::Json;

constexpr std::string_view kKeterangan =
    "Peserta harap 30 menit lebih awal guna pencatatan administrasi. Estimasi pelayanan 10 menit "
    "per pasien";

// The insurer already has the visit: its code (the text before the first ": ") is 208, or
// its words say so. A "208" elsewhere, such as in a visit number …/000208, does not count.
bool marks_existing_registration(std::string_view error) {
    if (error.substr(0, error.find(": ")) == "208") return true;
    const std::string lower = ascii_lower(error);
    return lower.find("sudah ada") != std::string::npos ||
           lower.find("sudah terdaftar") != std::string::npos;
}

bool rejects_phone_number(std::string_view error) {
    const std::string lower = ascii_lower(error);
    constexpr std::array<std::string_view, 4> kWords = {"nohp", "no hp", "handphone", "telepon"};
    return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view word) {
        return lower.find(word) != std::string::npos;
    });
}

// The code text of an accepted reply, "200" when it carries none as text.
std::string reply_code(const Json& reply) {
    const Json* code = common::first_present(reply, {"/metaData/code", "/metadata/code"});
    return code != nullptr && code->is_string() ? code->get<std::string>() : "200";
}

void success_ending(const db::DbPool& pool, const CheckinContext& c) {
    db::save_taskid_status200(pool, c.no_rawat);
    if (!c.is_mjkn) return;
    const db::Param params[] = {std::string_view(c.no_rawat)};
    // A failed update leaves the booking as it was; the visit is registered all the same.
    (void)pool->execute(
        "UPDATE referensi_mobilejkn_bpjs SET status = 'Checkin', validasi = NOW(), statuskirim = "
        "'Sudah' WHERE no_rawat = ?",
        params);
}

bool booking_marked_sent(const db::DbPool& pool, const CheckinContext& c) {
    if (!c.is_mjkn) return false;
    const db::Param params[] = {std::string_view(c.no_rawat)};
    auto result = pool->execute(
        "SELECT statuskirim FROM referensi_mobilejkn_bpjs WHERE no_rawat = ? LIMIT 1", params);
    if (!result || result->rows.empty()) return false;
    return ascii_lower(common::trim_unicode(db::RowReader(*result, 0).text("statuskirim"))) ==
           "sudah";
}

std::expected<void, std::string> failure_ending(const db::DbPool& pool, const CheckinContext& c,
                                                const std::string& error) {
    const bool sent = booking_marked_sent(pool, c);
    db::save_taskid_status201(pool, c.no_rawat, error, "500");
    if (!sent) {
        common::log_err(
            "[VESTRA-BACKEND] [STEP 2] ❌ statuskirim masih 'Belum' atau gagal add antrean. "
            "Menghentikan proses dan mengarahkan ke Admisi.");
        return std::unexpected(fmt::format(
            "Gagal sinkronisasi antrean Mobile JKN BPJS ({}).\n\nSilakan menuju ke Loket Admisi / "
            "Pendaftaran untuk verifikasi berkas.",
            error));
    }
    common::log_out(
        "[VESTRA-BACKEND] [STEP 2] ℹ️ statuskirim='Sudah' terkonfirmasi pada database. Lanjut "
        "ke "
        "proses penerbitan SEP.");
    db::save_taskid_status200(pool, c.no_rawat);
    return {};
}

// The second attempt: the hospital's phone when the phone was refused, else the other kind of
// reference when the context knows one that differs; none otherwise.
std::optional<AntreanVariant> second_attempt(const CheckinContext& c, std::string_view error) {
    if (rejects_phone_number(error)) {
        return AntreanVariant{c.nohp_fallback, c.jeniskunjungan, c.nomorreferensi};
    }
    AntreanVariant other{c.nohp};
    if (c.jeniskunjungan == kRujukanFktp && !c.no_surat.empty()) {
        other.jeniskunjungan = kKontrol;
        other.nomorreferensi = c.no_surat;
    } else if (c.jeniskunjungan == kKontrol && !c.no_rujukan.empty()) {
        other.jeniskunjungan = kRujukanFktp;
        other.nomorreferensi = c.no_rujukan;
    } else {
        return std::nullopt;
    }
    if (other.nomorreferensi == c.nomorreferensi) return std::nullopt;
    return other;
}

}  // namespace

Json build_antrean_add_request(const CheckinContext& c, const AntreanVariant& variant) {
    const std::int32_t kuota = c.kuota;
    // 32-bit arithmetic, as the insurer's quota fields are.
    const auto remaining = static_cast<std::int64_t>(kuota) - c.angkaantrean;
    const std::int32_t sisa =
        remaining > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(remaining, INT32_MAX)) : 0;
    Json body = Json::object();
    body["angkaantrean"] = c.angkaantrean;
    body["estimasidilayani"] = c.estimasidilayani;
    body["jampraktek"] = c.jampraktek;
    body["jeniskunjungan"] = variant.jeniskunjungan;
    body["jenispasien"] = "JKN";
    body["keterangan"] = kKeterangan;
    body["kodebooking"] = c.kodebooking;
    body["kodedokter"] = c.kodedokter;
    body["kodepoli"] = c.kd_poli_bpjs;
    body["kuotajkn"] = kuota;
    body["kuotanonjkn"] = kuota;
    body["namadokter"] = c.nm_dokter_bpjs;
    body["namapoli"] = c.nm_poli_bpjs;
    body["nik"] = c.pasien.no_ktp;
    body["nohp"] = variant.nohp;
    body["nomorantrean"] = c.no_reg;
    body["nomorkartu"] = c.no_kartu;
    body["nomorreferensi"] = variant.nomorreferensi;
    body["norm"] = c.pasien.no_rkm_medis;
    body["pasienbaru"] = 0;
    body["sisakuotajkn"] = sisa;
    body["sisakuotanonjkn"] = sisa;
    body["tanggalperiksa"] = c.tanggal_periksa;
    return body;
}

std::expected<void, std::string> sync_antrean_mobilejkn(const db::DbPool& pool,
                                                        const bpjs::BpjsClient& client,
                                                        const CheckinContext& c) {
    if (c.statuskirim_sudah) {
        common::log_out(
            "[VESTRA-BACKEND] [STEP 2] ℹ️ Antrean Mobile JKN sudah terkirim sebelumnya "
            "(statuskirim='Sudah'). Melewati proses pengiriman antrean/add (Skip Add Antrean).");
        db::save_taskid_status200(pool, c.no_rawat);
        return {};
    }
    common::log_out(
        "[VESTRA-BACKEND] [STEP 2] 🚀 Mengirim antrean/add ke server BPJS Antrol RS untuk "
        "No.Rawat: {} (No.RM: {})...",
        c.no_rawat, c.pasien.no_rkm_medis);
    common::log_out("[VESTRA-BACKEND] [STEP 2] 📋 Menggunakan KodeBooking: {} (is_mjkn={})",
                    c.kodebooking, c.is_mjkn);

    // Attempt 1, as the context has it.
    auto first = bpjs::add_antrean(
        client, build_antrean_add_request(c, {c.nohp, c.jeniskunjungan, c.nomorreferensi}));
    if (first) {
        common::log_out(
            "[VESTRA-BACKEND] [STEP 2] ✅ Response Antrean Mobile JKN Sukses (Code: {}): {}",
            reply_code(*first), common::debug_notation(*first));
        success_ending(pool, c);
        return {};
    }
    const std::string& e1 = first.error();
    if (marks_existing_registration(e1)) {
        common::log_out(
            "[VESTRA-BACKEND] [STEP 2] ℹ️ Response 208: Antrean sudah terdaftar di BPJS Mobile "
            "JKN. Lanjut ke proses penerbitan SEP.");
        success_ending(pool, c);
        return {};
    }
    common::log_err(
        "[VESTRA-BACKEND] [STEP 2] ⚠️ Percobaan 1 antrean/add gagal ({}). Mencoba Percobaan 2 "
        "dengan referensi alternatif / perbaikan nohp...",
        e1);

    const auto second = second_attempt(c, e1);
    if (!second) {
        common::log_err(
            "[VESTRA-BACKEND] [STEP 2] ⚠️ Antrol /antrean/add mengembalikan ({}). Mengecek "
            "ulang "
            "statuskirim di database...",
            e1);
        return failure_ending(pool, c, e1);
    }

    common::log_out(
        "[VESTRA-BACKEND] [STEP 2] 🔄 Mengirim Percobaan 2 antrean/add dengan JenisKunjungan: {}, "
        "NoReferensi: {}, NoHP: {}",
        second->jeniskunjungan, second->nomorreferensi, second->nohp);
    auto again = bpjs::add_antrean(client, build_antrean_add_request(c, *second));
    if (again) {
        common::log_out("[VESTRA-BACKEND] [STEP 2] ✅ Percobaan 2 antrean/add SUKSES: {}",
                        common::debug_notation(*again));
        success_ending(pool, c);
        return {};
    }
    if (marks_existing_registration(again.error())) {
        common::log_out(
            "[VESTRA-BACKEND] [STEP 2] ℹ️ Percobaan 2 Response 208: Antrean sudah terdaftar. "
            "Lanjut ke proses penerbitan SEP.");
        success_ending(pool, c);
        return {};
    }
    common::log_err(
        "[VESTRA-BACKEND] [STEP 2] ⚠️ Antrol /antrean/add Percobaan 2 mengembalikan ({}). "
        "Mengecek ulang statuskirim di database...",
        again.error());
    return failure_ending(pool, c, again.error());
}

}  // namespace kps::checkin
