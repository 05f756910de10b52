// The SEP request on a real hospital database and the insurer simulator: the referral visit's
// lookups, the control-letter visit, and the control after an inpatient stay.
#include "checkin/sep_request.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "checkin_scenario.h"

namespace kps::checkin {
namespace {

using common::Json;
using db::testing::Sample;
using db::testing::TestDatabase;
using sim::InsurerSim;
using testing::asked_paths;
using testing::CapturedLogs;
using testing::has_line;
using testing::ok_reply;
using testing::refused_reply;
using testing::route;

constexpr std::string_view kCard = "0001234567890";
constexpr std::string_view kReferral = "0301U0011225P000060";
constexpr std::string_view kLetter = "0301R0011225K000060";

CheckinContext visit_context(const TestDatabase& db, std::int64_t type,
                             std::string_view reference) {
    CheckinContext c;
    c.tanggal_periksa = testing::today(db);
    c.no_rawat = testing::today_prefix(db) + "/000060";
    c.no_kartu = kCard;
    c.pasien.no_rkm_medis = "000001";
    c.pasien.no_tlp = "0812 3456 7890";
    c.kode_ppk = "0301R001";
    c.nama_instansi = "RSU KEROVANA";
    c.kd_dokter_bpjs = "12345";
    c.kd_poli_bpjs = "INT";
    c.nomorreferensi = reference;
    c.jeniskunjungan = type;
    c.nohp_fallback = "0247601234";
    return c;
}

std::string peserta_path(const TestDatabase& db) {
    return fmt::format("/vclaim-rest/Peserta/nokartu/{}/tglSEP/{}", kCard, testing::today(db));
}

Json peserta_route(const TestDatabase& db, Json kode = " 2 ") {
    return route("GET", peserta_path(db),
                 ok_reply({{"peserta",
                            {{"hakKelas", {{"kode", std::move(kode)}}},
                             {"jenisPeserta", {{"keterangan", "PEKERJA MANDIRI"}}}}}}));
}

Json referral(std::string_view number, std::string_view provider, std::string_view diagnosis) {
    return ok_reply(
        {{"rujukan",
          {{"noKunjungan", number},
           {"tglKunjungan", "2026-11-20"},
           {"provPerujuk", {{"kode", "0301U001"}, {"nama", provider}}},
           {"diagnosa", {{"kode", diagnosis}, {"nama", "Diagnosa " + std::string(diagnosis)}}},
           {"peserta", {{"jenisPeserta", {{"keterangan", "PBI APBN"}}}}}}}});
}

const Json& t_sep(const SepBuildResult& r) {
    return r.request.at("request").at("t_sep");
}

TEST(SepRequest, AReferralTakesItsOriginFromTheSearchThatFoundIt) {
    const std::string by_number = fmt::format("/vclaim-rest/Rujukan/{}", kReferral);
    const std::string rs_by_number = fmt::format("/vclaim-rest/Rujukan/RS/{}", kReferral);
    const std::string by_card = fmt::format("/vclaim-rest/Rujukan/Peserta/{}", kCard);
    const std::string rs_by_card = fmt::format("/vclaim-rest/Rujukan/RS/Peserta/{}", kCard);
    const Json refused = refused_reply("201", "Rujukan tidak ditemukan");
    const struct {
        const char* name;
        std::int64_t type;
        Json routes;
        std::string asal;
        std::vector<std::string> asked;  // before the participant lookup
    } cases[] = {
        // A first-level provider whose name contains "rs" stays first level.
        {"first level by number",
         1,
         Json::array({route("GET", by_number, referral(kReferral, "Klinik Persada", "J06.9"))}),
         "1",
         {by_number}},
        {"first level by card",
         1,
         Json::array({route("GET", by_number, refused),
                      route("GET", by_card, referral(kReferral, "Puskesmas Sukamaju", "J06.9"))}),
         "1",
         {by_number, by_card}},
        {"hospital search after the first level failed",
         1,
         Json::array(
             {route("GET", by_number, refused), route("GET", by_card, refused),
              route("GET", rs_by_number, referral(kReferral, "Puskesmas Sukamaju", "J06.9"))}),
         "2",
         {by_number, by_card, rs_by_number}},
        {"between hospitals",
         4,
         Json::array({route("GET", rs_by_number, referral(kReferral, "RSUD Kota", "J06.9"))}),
         "2",
         {rs_by_number}},
        {"between hospitals found at first level",
         4,
         Json::array({route("GET", rs_by_number, refused), route("GET", rs_by_card, refused),
                      route("GET", by_number, referral(kReferral, "RSUD Kota", "J06.9"))}),
         "1",
         {rs_by_number, rs_by_card, by_number}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db(Sample::Load);
        Json routes = c.routes;
        routes.push_back(peserta_route(db));
        InsurerSim sim(testing::fixtures(routes));
        CapturedLogs logs;
        const auto r = build_sep_request(db.pool(), testing::client_for(sim),
                                         visit_context(db, c.type, kReferral), Json::object());
        logs.stop();
        ASSERT_TRUE(r) << r.error();
        EXPECT_FALSE(r->is_kontrol);
        EXPECT_EQ(r->asal_rujukan, c.asal);
        EXPECT_EQ(r->no_rujukan, kReferral);
        EXPECT_EQ(r->tgl_rujukan, "2026-11-20");
        EXPECT_EQ(r->ppk_rujukan, "0301U001");
        EXPECT_EQ(r->diag_awal, "J06.9");
        EXPECT_EQ(r->nm_diag_awal, "Diagnosa J06.9");
        EXPECT_EQ(r->jenis_peserta, "PBI APBN");
        EXPECT_EQ(r->kls_rawat_hak, "2");
        EXPECT_EQ(r->no_telp, "081234567890");
        EXPECT_EQ(t_sep(*r)["rujukan"]["asalRujukan"], c.asal);
        EXPECT_EQ(t_sep(*r)["tujuanKunj"], "0");
        EXPECT_EQ(t_sep(*r)["catatan"], "-");
        EXPECT_EQ(t_sep(*r)["skdp"], (Json{{"kodeDPJP", ""}, {"noSurat", ""}}));
        std::vector<std::string> asked = c.asked;
        asked.push_back(peserta_path(db));
        EXPECT_EQ(asked_paths(sim), asked);
    }
}

TEST(SepRequest, AReferralVisitNeedsADiagnosis) {
    TestDatabase db(Sample::Load);
    InsurerSim sim(testing::fixtures(Json::array({peserta_route(db)})));
    const CheckinContext c = visit_context(db, 1, kReferral);

    // Every lookup fails: the payload's diagnosis carries the request.
    const Json payload = {{"request", {{"t_sep", {{"diagAwal", "A09"}, {"noTelp", 81234}}}}}};
    auto r = build_sep_request(db.pool(), testing::client_for(sim), c, payload);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->diag_awal, "A09");
    EXPECT_EQ(r->nm_diag_awal, "A09");
    EXPECT_EQ(r->asal_rujukan, "1");
    EXPECT_EQ(r->no_rujukan, kReferral);
    EXPECT_EQ(r->tgl_rujukan, c.tanggal_periksa);
    EXPECT_EQ(r->ppk_rujukan, "0301R001");
    EXPECT_EQ(r->nm_ppk_rujukan, "PPK Rujukan");
    EXPECT_EQ(r->jenis_peserta, "PEKERJA MANDIRI");
    // A phone that is a number is no phone: the patient's is taken.
    EXPECT_EQ(r->no_telp, "081234567890");

    // Without one the step fails before asking for the participant.
    const std::size_t asked_before = sim.journal().size();
    CapturedLogs logs;
    r = build_sep_request(db.pool(), testing::client_for(sim), c, Json::object());
    logs.stop();
    const std::string text =
        "Gagal mengambil diagnosa dari rujukan awal BPJS. Pastikan nomor rujukan aktif dan "
        "terdaftar di server BPJS.";
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), text);
    EXPECT_TRUE(has_line(logs.err(), "[VESTRA-BACKEND] ❌ " + text));
    const auto paths = asked_paths(sim);
    EXPECT_EQ(paths.size(), asked_before + 4);
    EXPECT_NE(paths.back(), peserta_path(db));
}

TEST(SepRequest, TheParticipantsClassIsRequired) {
    TestDatabase db(Sample::Load);
    const Json payload = {{"request", {{"t_sep", {{"diagAwal", "A09"}}}}}};
    {
        InsurerSim sim(testing::fixtures(Json::array(
            {route("GET", peserta_path(db), refused_reply("201", "Peserta tidak ditemukan"))})));
        const auto r = build_sep_request(db.pool(), testing::client_for(sim),
                                         visit_context(db, 1, kReferral), payload);
        EXPECT_EQ(r.error(),
                  "Gagal mengambil hak kelas peserta terbaru dari BPJS: 201: Peserta tidak "
                  "ditemukan");
    }
    {
        InsurerSim sim(testing::fixtures(Json::array({peserta_route(db, 3)})));
        const auto r = build_sep_request(db.pool(), testing::client_for(sim),
                                         visit_context(db, 1, kReferral), payload);
        EXPECT_EQ(r.error(),
                  "Hak kelas peserta terbaru tidak tersedia dari BPJS. Silakan menuju ke Loket "
                  "Admisi.");
    }
}

// The control letter `kLetter`, issued from SEP `sep` of visit `sep_visit` with service type
// `jns` ("1" inpatient, "2" outpatient).
void add_control_letter(const TestDatabase& db, std::string_view jns) {
    const std::string sep_visit = testing::today_prefix(db) + "/000015";
    db.exec(fmt::format(
        "SET SESSION sql_mode = '';"
        "INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, tglrujukan, no_rujukan, "
        "kdppkrujukan, nmppkrujukan, jnspelayanan, nomr, no_kartu, asal_rujukan, diagawal, "
        "nmdiagnosaawal) VALUES ('0301R0011225V000015', '{}', CURDATE() - INTERVAL 10 DAY, "
        "'2026-10-01', '0301U0011225P000015', '0301U009', 'Klinik Asal', '{}', '000001', '{}', "
        "'2. Faskes 2(RS)', 'I10', 'Hipertensi');"
        "INSERT INTO bridging_surat_kontrol_bpjs (no_sep, tgl_surat, no_surat, tgl_rencana, "
        "kd_dokter_bpjs, nm_dokter_bpjs, kd_poli_bpjs, nm_poli_bpjs) VALUES "
        "('0301R0011225V000015', CURDATE() - INTERVAL 10 DAY, '{}', CURDATE(), '54321', "
        "'DOKTER KONTROL', 'INT', 'PENYAKIT DALAM')",
        sep_visit, jns, kCard, kLetter));
}

TEST(SepRequest, ControlAfterAnInpatientStay) {
    for (const bool operation : {true, false}) {
        SCOPED_TRACE(operation ? "with an operation" : "without an operation");
        TestDatabase db(Sample::Load);
        add_control_letter(db, "1");
        if (operation) {
            db.exec(fmt::format(
                "SET SESSION sql_mode = ''; SET FOREIGN_KEY_CHECKS = 0;"
                "INSERT INTO laporan_operasi (no_rawat, tanggal) VALUES ('{}/000015', NOW())",
                testing::today_prefix(db)));
        }
        InsurerSim sim(testing::fixtures(Json::array({peserta_route(db)})));
        const CheckinContext c = visit_context(db, 3, kLetter);
        CapturedLogs logs;
        const auto r = build_sep_request(db.pool(), testing::client_for(sim), c, Json::object());
        logs.stop();
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(r->is_kontrol);
        EXPECT_TRUE(r->is_post_ranap);
        EXPECT_EQ(r->is_operasi, operation);
        EXPECT_EQ(asked_paths(sim), std::vector<std::string>{peserta_path(db)});
        const Json expected = {
            {"assesmentPel", ""},
            {"catatan", "KEMBALI KE FASKES PERTAMA"},
            {"cob", {{"cob", "0"}}},
            {"diagAwal", operation ? "Z09.8" : "Z09.0"},
            {"dpjpLayan", "12345"},
            {"flagProcedure", ""},
            {"jaminan",
             {{"lakaLantas", "0"},
              {"noLP", ""},
              {"penjamin",
               {{"keterangan", ""},
                {"lokasiLaka", {{"kdKabupaten", ""}, {"kdKecamatan", ""}, {"kdPropinsi", ""}}},
                {"suplesi", {{"noSepSuplesi", ""}, {"suplesi", "0"}}},
                {"tglKejadian", ""}}}}},
            {"jnsPelayanan", "2"},
            {"katarak", {{"katarak", "0"}}},
            {"kdPenunjang", ""},
            {"klsRawat",
             {{"klsRawatHak", "2"},
              {"klsRawatNaik", ""},
              {"pembiayaan", ""},
              {"penanggungJawab", ""}}},
            {"noKartu", kCard},
            {"noMR", "000001"},
            {"noTelp", "081234567890"},
            {"poli", {{"eksekutif", "0"}, {"tujuan", "INT"}}},
            {"ppkPelayanan", "0301R001"},
            {"rujukan",
             {{"asalRujukan", "2"},
              {"noRujukan", "0301R0011225V000015"},
              {"ppkRujukan", "0301R001"},
              {"tglRujukan", c.tanggal_periksa}}},
            {"skdp", {{"kodeDPJP", "54321"}, {"noSurat", kLetter}}},
            {"tglSep", c.tanggal_periksa},
            {"tujuanKunj", "0"},
            {"user", "SEPsulvaki"}};
        EXPECT_EQ(common::dump_compact(t_sep(*r)), common::dump_compact(expected));
        EXPECT_EQ(r->nm_ppk_rujukan, "RSU KEROVANA");
        EXPECT_TRUE(has_line(
            logs.out(),
            operation ? "[VESTRA-BACKEND] 🏥 KONTROL POST RANAP + OPERASI -> Diagnosa: Z09.8, PPK: "
                        "0301R001"
                      : "[VESTRA-BACKEND] 🏥 KONTROL POST RANAP (Non-Operasi) -> Diagnosa: Z09.0, "
                        "PPK: 0301R001"))
            << logs.out();
    }
}

TEST(SepRequest, ControlVisitWithALetterOfAnOutpatientSep) {
    TestDatabase db(Sample::Load);
    add_control_letter(db, "2");
    const std::string detail =
        fmt::format("/vclaim-rest/RencanaKontrol/noSuratKontrol/{}", kLetter);
    const std::string referral_path = "/vclaim-rest/Rujukan/0301U0011225P000015";
    InsurerSim sim(testing::fixtures(Json::array(
        {route("GET", detail, refused_reply("201", "Data tidak ditemukan")),
         route("GET", referral_path, referral("0301U0011225P000015", "Klinik Asal", "I10")),
         peserta_route(db)})));
    // Classified as a control visit by its number although the booking said first referral.
    const auto r = build_sep_request(db.pool(), testing::client_for(sim),
                                     visit_context(db, 1, kLetter), Json::object());
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->is_kontrol);
    EXPECT_FALSE(r->is_post_ranap);
    EXPECT_EQ(asked_paths(sim),
              (std::vector<std::string>{detail, referral_path, peserta_path(db)}));
    // The letter's SEP gave the referral; the first-level search confirmed it.
    EXPECT_EQ(r->no_rujukan, "0301U0011225P000015");
    EXPECT_EQ(r->asal_rujukan, "1");
    EXPECT_EQ(r->tgl_rujukan, "2026-11-20");
    EXPECT_EQ(r->diag_awal, "I10");
    EXPECT_EQ(r->nm_diag_awal, "Diagnosa I10");
    EXPECT_EQ(r->kode_dpjp, "54321");
    EXPECT_EQ(r->no_surat, kLetter);
    EXPECT_EQ(r->tujuan_kunj, "2");
    EXPECT_EQ(r->assesment_pel, "5");
    EXPECT_EQ(r->catatan, "KONTROL ULANG POLIKLINIK");
}

TEST(SepRequest, ControlLetterKnownOnlyToTheInsurer) {
    TestDatabase db(Sample::Load);
    const std::string detail =
        fmt::format("/vclaim-rest/RencanaKontrol/noSuratKontrol/{}", kLetter);
    const Json letter =
        ok_reply({{"kodeDokter", "77777"},
                  {"sep",
                   {{"noRujukan", kLetter},  // the same number: no date check follows
                    {"tglRujukan", "2026-11-01"},
                    {"asalRujukan", ""},
                    {"provPerujuk", {{"kdProvider", "0301U002"}, {"nmProvider", "Klinik B"}}},
                    {"diagnosa", "K29.7"}}}});
    InsurerSim sim(
        testing::fixtures(Json::array({route("GET", detail, letter), peserta_route(db)})));
    CapturedLogs logs;
    const auto r = build_sep_request(db.pool(), testing::client_for(sim),
                                     visit_context(db, 3, kLetter), Json::object());
    logs.stop();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(asked_paths(sim), (std::vector<std::string>{detail, peserta_path(db)}));
    EXPECT_EQ(r->asal_rujukan, "");
    EXPECT_EQ(r->tgl_rujukan, "2026-11-01");
    EXPECT_EQ(r->ppk_rujukan, "0301U002");
    EXPECT_EQ(r->nm_ppk_rujukan, "Klinik B");
    EXPECT_EQ(r->kode_dpjp, "77777");
    EXPECT_EQ(r->diag_awal, "K29.7");
    EXPECT_EQ(r->nm_diag_awal, "Diagnosa Rujukan Rujuk Balik");
    EXPECT_TRUE(has_line(logs.out(),
                         "[VESTRA-BACKEND] 🏥 KONTROL / RUJUK BALIK -> Menggunakan Diagnosa Asli "
                         "Rujukan: K29.7 (Diagnosa Rujukan Rujuk Balik)"));
}

TEST(SepRequest, ControlLetterNobodyKnows) {
    TestDatabase db(Sample::Load);
    InsurerSim sim(testing::fixtures(Json::array({peserta_route(db)})));
    const CheckinContext c = visit_context(db, 3, kLetter);
    const auto r = build_sep_request(db.pool(), testing::client_for(sim), c, Json::object());
    ASSERT_TRUE(r) << r.error();
    // Detail, then the active-referral search at both levels, then the participant.
    EXPECT_EQ(asked_paths(sim).size(), 4u);
    EXPECT_EQ(r->no_rujukan, kLetter);
    EXPECT_EQ(r->tgl_rujukan, c.tanggal_periksa);
    EXPECT_EQ(r->ppk_rujukan, "0301R001");
    EXPECT_EQ(r->asal_rujukan, "1");
    EXPECT_EQ(r->diag_awal, "Z09.0");
    EXPECT_EQ(r->tujuan_kunj, "2");
    EXPECT_EQ(r->assesment_pel, "5");
    EXPECT_EQ(r->catatan, "KONTROL ULANG POLIKLINIK");
    EXPECT_EQ(r->kode_dpjp, "12345");
}

}  // namespace
}  // namespace kps::checkin
