// Registration of the visit in the insurer's queue service, on a real hospital database and
// the insurer simulator: accepted, already there, retried, refused, confirmed after all.
#include "checkin/antrean_sync.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "checkin_scenario.h"

namespace kps::checkin {
namespace {

using common::Json;
using db::testing::Sample;
using db::testing::TestDatabase;
using sim::InsurerSim;
using testing::CapturedLogs;
using testing::has_line;
using testing::refused_reply;

constexpr std::string_view kAdd = "/antreanrs/antrean/add";
constexpr std::string_view kAdmission =
    "\n\nSilakan menuju ke Loket Admisi / Pendaftaran untuk verifikasi berkas.";

Json accepted(Json code = "200") {
    return Json{{"json", {{"metaData", {{"code", std::move(code)}, {"message", "Ok."}}}}}};
}

Json add_route(Json replies) {
    return Json{{"method", "POST"}, {"path", kAdd}, {"replies", std::move(replies)}};
}

// A visit of today with its Mobile JKN booking (statuskirim as given).
CheckinContext booked_visit(const TestDatabase& db, std::string_view statuskirim = "Belum") {
    CheckinContext c;
    c.tanggal_periksa = testing::today(db);
    c.no_rawat = testing::today_prefix(db) + "/000070";
    c.no_kartu = "0001234567890";
    c.pasien.no_rkm_medis = "000001";
    c.pasien.no_ktp = "3374010101800001";
    c.kodebooking = "BK070";
    c.kd_poli_bpjs = "INT";
    c.nm_poli_bpjs = "PENYAKIT DALAM";
    c.kodedokter = 12345;
    c.nm_dokter_bpjs = "ANDI BPJS";
    c.jampraktek = "08:00-12:00";
    c.jeniskunjungan = 1;
    c.nomorreferensi = "0301U0011225P000070";
    c.no_reg = "012";
    c.angkaantrean = 12;
    c.estimasidilayani = 1765678800000;
    c.kuota = 30;
    c.nohp = "081234567890";
    c.nohp_fallback = "0247601234";
    c.is_mjkn = true;
    db.exec(fmt::format(
        "SET SESSION sql_mode = '';"
        "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
        "no_rkm_medis, kd_poli, stts, kd_pj) VALUES ('012', '{0}', CURDATE(), '08:00:00', 'D001', "
        "'000001', 'INT', 'Belum', 'BPJ');"
        "INSERT INTO referensi_mobilejkn_bpjs (nobooking, no_rawat, nomorkartu, norm, "
        "tanggalperiksa, nomorreferensi, status, statuskirim) VALUES ('BK070', '{0}', "
        "'0001234567890', '000001', CURDATE(), '0301U0011225P000070', 'Belum', '{1}')",
        c.no_rawat, statuskirim));
    return c;
}

std::vector<Json> sent_bodies(const InsurerSim& sim) {
    std::vector<Json> bodies;
    for (const Json& entry : sim.journal()) {
        if (entry["path"] == kAdd)
            bodies.push_back(*common::parse_json(entry["body"].get<std::string>()));
    }
    return bodies;
}

struct Records {
    bool status200;
    std::optional<std::string> status201;  // pesan
    std::string booking;                   // "status/statuskirim"
};

Records records(const TestDatabase& db, const CheckinContext& c) {
    const auto has_table = [&](std::string_view table) {
        return db.scalar(fmt::format("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                     "table_schema = DATABASE() AND table_name = '{}'",
                                     table)) == "1";
    };
    Records r{false, std::nullopt, ""};
    if (has_table("referensi_mobilejkn_bpjs_taskid_status200")) {
        r.status200 = db.scalar(fmt::format("SELECT COUNT(*) FROM "
                                            "referensi_mobilejkn_bpjs_taskid_status200 WHERE "
                                            "no_rawat = '{}'",
                                            c.no_rawat)) == "1";
    }
    if (has_table("qorel_referensi_mobilejkn_bpjs_taskid_status201")) {
        r.status201 = db.scalar(
            fmt::format("SELECT CONCAT(pesan, '|', code) FROM "
                        "qorel_referensi_mobilejkn_bpjs_taskid_status201 WHERE no_rawat = '{}'",
                        c.no_rawat));
    }
    r.booking = db.scalar(fmt::format("SELECT CONCAT(status, '/', statuskirim) FROM "
                                      "referensi_mobilejkn_bpjs WHERE no_rawat = '{}'",
                                      c.no_rawat))
                    .value_or("");
    return r;
}

TEST(AntreanSync, TheBodyCarriesTheContext) {
    TestDatabase db(Sample::Load);
    InsurerSim sim(testing::fixtures(Json::array({add_route(Json::array({accepted()}))})));
    const CheckinContext c = booked_visit(db);
    ASSERT_TRUE(sync_antrean_mobilejkn(db.pool(), testing::client_for(sim), c));
    const auto journal = sim.journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(
        journal[0]["body"],
        fmt::format(
            R"({{"angkaantrean":12,"estimasidilayani":1765678800000,"jampraktek":"08:00-12:00","jeniskunjungan":1,"jenispasien":"JKN","keterangan":"Peserta harap 30 menit lebih awal guna pencatatan administrasi. Estimasi pelayanan 10 menit per pasien","kodebooking":"BK070","kodedokter":12345,"kodepoli":"INT","kuotajkn":30,"kuotanonjkn":30,"namadokter":"ANDI BPJS","namapoli":"PENYAKIT DALAM","nik":"3374010101800001","nohp":"081234567890","nomorantrean":"012","nomorkartu":"0001234567890","nomorreferensi":"0301U0011225P000070","norm":"000001","pasienbaru":0,"sisakuotajkn":18,"sisakuotanonjkn":18,"tanggalperiksa":"{}"}})",
            c.tanggal_periksa));
    CheckinContext full = c;
    full.angkaantrean = 30;
    EXPECT_EQ(build_antrean_add_request(full, {})["sisakuotajkn"], 0);
    full.kuota = 0;
    full.angkaantrean = 1;
    EXPECT_EQ(build_antrean_add_request(full, {})["sisakuotanonjkn"], 0);
}

TEST(AntreanSync, OutcomesOfTheAttempts) {
    const struct {
        const char* name;
        std::string statuskirim_in_db;  // what the booking row says at the confirmation
        bool context_sudah;
        bool is_mjkn;
        std::int64_t type;
        std::string no_surat;
        Json replies;
        std::vector<std::tuple<std::int64_t, std::string, std::string>> sent;  // type, ref, phone
        std::string error;                                                     // empty: success
        bool status200;
        std::optional<std::string> status201;
        std::string booking;
        std::string log;
    } cases[] = {
        {"accepted",
         "Belum",
         false,
         true,
         1,
         "",
         Json::array({accepted()}),
         {{1, "0301U0011225P000070", "081234567890"}},
         "",
         true,
         std::nullopt,
         "Checkin/Sudah",
         "[VESTRA-BACKEND] [STEP 2] ✅ Response Antrean Mobile JKN Sukses (Code: 200): Object "
         "{\"metaData\": Object {\"code\": String(\"200\"), \"message\": String(\"Ok.\")}}"},
        {"accepted with a numeric code",
         "Belum",
         false,
         true,
         1,
         "",
         Json::array({accepted(208)}),
         {{1, "0301U0011225P000070", "081234567890"}},
         "",
         true,
         std::nullopt,
         "Checkin/Sudah",
         "[VESTRA-BACKEND] [STEP 2] ✅ Response Antrean Mobile JKN Sukses (Code: 200): Object "
         "{\"metaData\": Object {\"code\": Number(208), \"message\": String(\"Ok.\")}}"},
        {"already registered",
         "Belum",
         false,
         true,
         1,
         "",
         Json::array({refused_reply("201", "Data Antrean Sudah Terdaftar")}),
         {{1, "0301U0011225P000070", "081234567890"}},
         "",
         true,
         std::nullopt,
         "Checkin/Sudah",
         "[VESTRA-BACKEND] [STEP 2] ℹ️ Response 208: Antrean sudah terdaftar di BPJS Mobile "
         "JKN. "
         "Lanjut ke proses penerbitan SEP."},
        {"already sent before",
         "Sudah",
         true,
         true,
         1,
         "",
         Json::array(),
         {},
         "",
         true,
         std::nullopt,
         "Belum/Sudah",
         "[VESTRA-BACKEND] [STEP 2] ℹ️ Antrean Mobile JKN sudah terkirim sebelumnya "
         "(statuskirim='Sudah'). Melewati proses pengiriman antrean/add (Skip Add Antrean)."},
        {"phone refused, retried with the hospital's",
         "Belum",
         false,
         true,
         1,
         "",
         Json::array({refused_reply("201", "Format NoHP tidak sesuai"), accepted()}),
         {{1, "0301U0011225P000070", "081234567890"}, {1, "0301U0011225P000070", "0247601234"}},
         "",
         true,
         std::nullopt,
         "Checkin/Sudah",
         "[VESTRA-BACKEND] [STEP 2] 🔄 Mengirim Percobaan 2 antrean/add dengan JenisKunjungan: 1, "
         "NoReferensi: 0301U0011225P000070, NoHP: 0247601234"},
        {"retried as a control visit",
         "Belum",
         false,
         true,
         1,
         "0301R0011225K000070",
         Json::array(
             {refused_reply("201", "Rujukan tidak valid"), refused_reply("201", "Data sudah ada")}),
         {{1, "0301U0011225P000070", "081234567890"}, {3, "0301R0011225K000070", "081234567890"}},
         "",
         true,
         std::nullopt,
         "Checkin/Sudah",
         "[VESTRA-BACKEND] [STEP 2] ℹ️ Percobaan 2 Response 208: Antrean sudah terdaftar. "
         "Lanjut "
         "ke proses penerbitan SEP."},
        // A "208" inside the visit number is no code 208.
        {"refused, no other reference",
         "Belum",
         false,
         true,
         1,
         "",
         Json::array({refused_reply("201", "Gagal untuk 2026/12/14/000208")}),
         {{1, "0301U0011225P000070", "081234567890"}},
         "Gagal sinkronisasi antrean Mobile JKN BPJS (201: Gagal untuk 2026/12/14/000208).",
         false,
         "201: Gagal untuk 2026/12/14/000208|500",
         "Belum/Belum",
         "[VESTRA-BACKEND] [STEP 2] ❌ statuskirim masih 'Belum' atau gagal add antrean. "
         "Menghentikan proses dan mengarahkan ke Admisi."},
        {"second attempt refused too",
         "Belum",
         false,
         true,
         1,
         "0301R0011225K000070",
         Json::array({refused_reply("201", "Rujukan tidak valid"),
                      refused_reply("201", "Surat kontrol tidak valid")}),
         {{1, "0301U0011225P000070", "081234567890"}, {3, "0301R0011225K000070", "081234567890"}},
         "Gagal sinkronisasi antrean Mobile JKN BPJS (201: Surat kontrol tidak valid).",
         false,
         "201: Surat kontrol tidak valid|500",
         "Belum/Belum",
         "[VESTRA-BACKEND] [STEP 2] ⚠️ Antrol /antrean/add Percobaan 2 mengembalikan (201: "
         "Surat "
         "kontrol tidak valid). Mengecek ulang statuskirim di database..."},
        {"refused but confirmed as sent",
         "Sudah",
         false,
         true,
         2,
         "",
         Json::array({refused_reply("201", "Server sibuk")}),
         {{2, "0301U0011225P000070", "081234567890"}},
         "",
         true,
         "201: Server sibuk|500",
         "Belum/Sudah",
         "[VESTRA-BACKEND] [STEP 2] ℹ️ statuskirim='Sudah' terkonfirmasi pada database. Lanjut "
         "ke "
         "proses penerbitan SEP."},
        {"refused without a booking row",
         "Sudah",
         false,
         false,
         4,
         "",
         Json::array({refused_reply("201", "Server sibuk")}),
         {{4, "0301U0011225P000070", "081234567890"}},
         "Gagal sinkronisasi antrean Mobile JKN BPJS (201: Server sibuk).",
         false,
         "201: Server sibuk|500",
         "Belum/Sudah",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db(Sample::Load);
        InsurerSim sim(testing::fixtures(c.replies.empty() ? Json::array()
                                                           : Json::array({add_route(c.replies)})));
        CheckinContext context = booked_visit(db, c.statuskirim_in_db);
        context.statuskirim_sudah = c.context_sudah;
        context.is_mjkn = c.is_mjkn;
        context.jeniskunjungan = c.type;
        context.no_surat = c.no_surat;
        CapturedLogs logs;
        const auto result = sync_antrean_mobilejkn(db.pool(), testing::client_for(sim), context);
        logs.stop();
        if (c.error.empty()) {
            EXPECT_TRUE(result) << result.error();
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), c.error + std::string(kAdmission));
        }
        const auto bodies = sent_bodies(sim);
        ASSERT_EQ(bodies.size(), c.sent.size());
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            EXPECT_EQ(bodies[i]["jeniskunjungan"], std::get<0>(c.sent[i]));
            EXPECT_EQ(bodies[i]["nomorreferensi"], std::get<1>(c.sent[i]));
            EXPECT_EQ(bodies[i]["nohp"], std::get<2>(c.sent[i]));
        }
        const Records r = records(db, context);
        EXPECT_EQ(r.status200, c.status200);
        EXPECT_EQ(r.status201, c.status201);
        EXPECT_EQ(r.booking, c.booking);
        if (!c.log.empty()) {
            EXPECT_TRUE(has_line(logs.out(), c.log) || has_line(logs.err(), c.log))
                << logs.out() << logs.err();
        }
    }
}

}  // namespace
}  // namespace kps::checkin
