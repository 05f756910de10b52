// The check-in context on a real hospital database and the insurer simulator: its refusals,
// the defaults that stand in for missing rows, and the referral resolution.
#include "checkin/checkin_context.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <ctime>

#include "checkin_scenario.h"
#include "config/app_config.h"

namespace kps::checkin {
namespace {

using db::testing::Sample;
using db::testing::TestDatabase;
using sim::InsurerSim;
using testing::CapturedLogs;
using testing::has_line;

constexpr std::string_view kCard = "0001234567890";

struct Visit {
    std::string_view suffix;
    std::string_view norm = "000001";
    std::string_view poli = "INT";
    std::string_view dokter = "D001";
    std::string_view stts = "Belum";
    std::string_view no_reg = "007";
};

// A visit of today; returns its number.
std::string add_visit(const TestDatabase& db, const Visit& v) {
    const std::string no_rawat = fmt::format("{}/{}", testing::today_prefix(db), v.suffix);
    db.exec(fmt::format(
        "SET SESSION sql_mode = ''; INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, "
        "jam_reg, kd_dokter, no_rkm_medis, kd_poli, stts, kd_pj, status_lanjut) VALUES ('{}', "
        "'{}', CURDATE(), '08:00:00', '{}', '{}', '{}', '{}', 'BPJ', 'Ralan')",
        v.no_reg, no_rawat, v.dokter, v.norm, v.poli, v.stts));
    return no_rawat;
}

struct Booking {
    std::string_view nobooking = "BK030";
    std::string_view kodedokter = "12345";
    std::string_view kodepoli = "INT";
    std::string_view nomorreferensi = "0301U0011225P000030";
    std::string_view jeniskunjungan = "1 (Rujukan FKTP)";
    std::string_view jampraktek = "";
    std::string_view nohp = "";
    std::string_view statuskirim = "Belum";
};

void add_booking(const TestDatabase& db, const std::string& no_rawat, const Booking& b) {
    db.exec(fmt::format(
        "SET SESSION sql_mode = ''; INSERT INTO referensi_mobilejkn_bpjs (nobooking, no_rawat, "
        "nomorkartu, nik, nohp, kodepoli, pasienbaru, norm, tanggalperiksa, kodedokter, "
        "jampraktek, jeniskunjungan, nomorreferensi, status, statuskirim) VALUES ('{}', '{}', "
        "'0001234567890', '3374010101800001', '{}', '{}', '0', '000001', CURDATE(), '{}', '{}', "
        "'{}', '{}', 'Belum', '{}')",
        b.nobooking, no_rawat, b.nohp, b.kodepoli, b.kodedokter, b.jampraktek, b.jeniskunjungan,
        b.nomorreferensi, b.statuskirim));
}

common::Json payload_for(std::string_view no_rawat, std::string_view norm = "000001") {
    return common::Json{{"noMR", norm},
                        {"kdPoliRS", "INT"},
                        {"kdDokterRS", "D001"},
                        {"no_rawat", no_rawat},
                        {"noKartu", kCard}};
}

config::AppConfig hospital_config(std::string phone = "024-7601234") {
    config::AppConfig config;
    config.hospital.phone = std::move(phone);
    return config;
}

// Start of practice `hhmm` today plus four minutes per queue number, in ms since the epoch.
std::int64_t expected_estimate(const TestDatabase& db, int hour, int minute, int queue) {
    std::tm local{};
    const std::string day = testing::today(db);
    std::sscanf(day.c_str(), "%d-%d-%d", &local.tm_year, &local.tm_mon, &local.tm_mday);
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_hour = hour;
    local.tm_min = minute + 4 * queue;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

TEST(CheckinContext, RefusesWithThePagesText) {
    TestDatabase db(Sample::Load);
    InsurerSim sim(testing::fixtures());
    const std::string mine = add_visit(db, {.suffix = "000030"});
    const std::string others = add_visit(db, {.suffix = "000031", .norm = "000003"});
    const std::string cancelled = add_visit(db, {.suffix = "000032", .stts = "BATAL"});
    const std::string with_sep = add_visit(db, {.suffix = "000033"});
    db.exec(fmt::format(
        "SET SESSION sql_mode = ''; INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, "
        "jnspelayanan, no_kartu) VALUES ('0301R0011225V000033', '{}', CURDATE(), '2', '{}')",
        with_sep, kCard));

    common::Json null_visit = payload_for(mine);
    null_visit["no_rawat"] = nullptr;
    null_visit["noRawat"] = mine;
    common::Json number_norm = payload_for(mine);
    number_norm["noMR"] = 1;
    const struct {
        const char* name;
        common::Json payload;
        std::string text;
    } cases[] = {
        {"no visit number", null_visit, "No. Rawat Mobile JKN tidak valid atau kosong"},
        {"empty visit number", payload_for(""), "No. Rawat Mobile JKN tidak valid atau kosong"},
        {"unknown patient", payload_for(mine, "999999"),
         "Data pasien lokal (No. RM: 999999) tidak ditemukan di database SIMRS"},
        {"record number not a text", number_norm,
         "Data pasien lokal (No. RM: ) tidak ditemukan di database SIMRS"},
        {"visit of another patient", payload_for(others),
         fmt::format("Data kunjungan No. Rawat {} bukan milik pasien No. RM 000001. Silakan "
                     "menuju ke Loket Admisi / Pendaftaran.",
                     others)},
        {"cancelled registration", payload_for(cancelled),
         fmt::format("Pendaftaran untuk No. Rawat {} berstatus BATAL di SIMRS. Pasien dengan "
                     "status batal tidak dapat menggunakan kerovana sulvaki.",
                     cancelled)},
        {"SEP already issued", payload_for(with_sep),
         fmt::format("SEP (0301R0011225V000033) untuk kunjungan No. Rawat {} sudah pernah "
                     "diterbitkan di sistem.",
                     with_sep)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLogs logs;
        const auto context = build_checkin_context(db.pool(), hospital_config(),
                                                   testing::client_for(sim), c.payload);
        logs.stop();
        ASSERT_FALSE(context);
        EXPECT_EQ(context.error(), c.text);
        EXPECT_TRUE(has_line(logs.err(), "[VESTRA-BACKEND] ❌ " + c.text)) << logs.err();
    }
    EXPECT_TRUE(sim.journal().empty());
}

TEST(CheckinContext, ReadsTheVisitBookingScheduleAndMappings) {
    TestDatabase db(Sample::Load);
    InsurerSim sim(testing::fixtures());
    const std::string visit = add_visit(db, {.suffix = "000030", .stts = "Batal Periksa"});
    add_booking(db, visit,
                {.nobooking = " BK030 ", .nohp = "+62812-34567890", .statuskirim = "Sudah"});
    db.exec(
        "INSERT INTO jadwal (kd_dokter, hari_kerja, jam_mulai, jam_selesai, kd_poli, kuota) "
        "VALUES ('D001', ELT(WEEKDAY(CURDATE()) + 1, 'SENIN', 'SELASA', 'RABU', 'KAMIS', "
        "'JUMAT', 'SABTU', 'AKHAD'), '09:30:00', '13:00:00', 'INT', 20)");
    CapturedLogs logs;
    const auto c = build_checkin_context(db.pool(), hospital_config(), testing::client_for(sim),
                                         payload_for(visit));
    logs.stop();
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->tanggal_periksa, testing::today(db));
    EXPECT_EQ(c->jam_checkin.size(), 8u);
    EXPECT_EQ(c->no_rawat, visit);
    EXPECT_EQ(c->pasien.nm_pasien, "SITI AMINAH");
    EXPECT_TRUE(c->has_reg_periksa);
    EXPECT_EQ(c->no_reg, "007");
    EXPECT_EQ(c->angkaantrean, 7);
    EXPECT_EQ(c->jampraktek, "09:30-13:00");
    EXPECT_EQ(c->kuota, 20);
    EXPECT_EQ(c->estimasidilayani, expected_estimate(db, 9, 30, 7));
    EXPECT_EQ(c->kode_ppk, "0301R001");
    EXPECT_EQ(c->nama_instansi, "RSU KEROVANA");
    EXPECT_EQ(c->kodebooking, "BK030");
    EXPECT_TRUE(c->is_mjkn);
    EXPECT_TRUE(c->statuskirim_sudah);
    EXPECT_EQ(c->kd_dokter_bpjs, "12345");
    EXPECT_EQ(c->nm_dokter_bpjs, "ANDI BPJS");
    EXPECT_EQ(c->kodedokter, 12345);
    EXPECT_EQ(c->kd_poli_bpjs, "INT");
    EXPECT_EQ(c->nm_poli_bpjs, "PENYAKIT DALAM");
    EXPECT_EQ(c->no_kartu, kCard);
    EXPECT_EQ(c->nomorreferensi, "0301U0011225P000030");
    EXPECT_EQ(c->jeniskunjungan, 1);
    EXPECT_EQ(c->nohp, "081234567890");
    EXPECT_EQ(c->nohp_fallback, "0247601234");
    EXPECT_TRUE(has_line(logs.out(),
                         fmt::format("[VESTRA-BACKEND] [STEP 1] Data Pasien Mobile JKN: RM=000001, "
                                     "Poli=INT, Dokter=D001, No.Rawat={}",
                                     visit)));
    EXPECT_TRUE(sim.journal().empty());
}

TEST(CheckinContext, MissingRowsTakeTheirDefaults) {
    TestDatabase db(Sample::Load);
    InsurerSim sim(testing::fixtures());
    // No registration row, no schedule, no booking, an unmapped doctor, no setting row.
    db.exec("DELETE FROM setting");
    const std::string visit = testing::today_prefix(db) + "/000040";
    common::Json payload = payload_for(visit);
    payload["kdDokterRS"] = "D002";
    payload["request"] = {
        {"t_sep", {{"noKartu", ""}, {"skdp", {{"noSurat", "0301R0011225K000040"}}}}}};
    const auto c =
        build_checkin_context(db.pool(), hospital_config(" "), testing::client_for(sim), payload);
    ASSERT_TRUE(c) << c.error();
    EXPECT_FALSE(c->has_reg_periksa);
    EXPECT_EQ(c->no_reg, "001");
    EXPECT_EQ(c->angkaantrean, 1);
    EXPECT_EQ(c->jampraktek, "08:00-14:00");
    EXPECT_EQ(c->kuota, 30);
    EXPECT_EQ(c->estimasidilayani, expected_estimate(db, 8, 0, 1));
    EXPECT_EQ(c->kode_ppk, config::fallback_kode_ppk());
    EXPECT_EQ(c->nama_instansi, "RUMAH SAKIT");
    EXPECT_FALSE(c->is_mjkn);
    EXPECT_EQ(c->kodebooking, visit);
    EXPECT_EQ(c->kd_dokter_bpjs, "D002");
    EXPECT_EQ(c->nm_dokter_bpjs, "D002");
    EXPECT_EQ(c->kodedokter, 0);
    // A card number that is present and empty stays empty.
    EXPECT_EQ(c->no_kartu, "");
    EXPECT_EQ(c->nomorreferensi, "0301R0011225K000040");
    // The payload's control letter begins with the hospital's provider code and has a K.
    EXPECT_EQ(
        c->jeniskunjungan,
        config::fallback_kode_ppk().empty() ||
                std::string_view("0301R0011225K000040").starts_with(config::fallback_kode_ppk())
            ? 3
            : 1);
    // The patient's phone is used; the hospital's is blank, so the fallback setting stands.
    EXPECT_EQ(c->nohp, "081234567890");
    EXPECT_EQ(c->nohp_fallback, config::fallback_phone_number());
}

// A visit without any referral number: the stages of the resolution in order.
TEST(CheckinContext, ResolvesTheReferralOfAVisitThatNamesNone) {
    const std::string fktp_path = fmt::format("/vclaim-rest/Rujukan/Peserta/{}", kCard);
    const std::string fkrtl_path = fmt::format("/vclaim-rest/Rujukan/RS/Peserta/{}", kCard);
    const auto referral = [](std::string_view number) {
        return testing::ok_reply({{"rujukan", {{"noKunjungan", number}}}});
    };
    const struct {
        const char* name;
        bool letter_today;
        common::Json routes;
        bool earlier_sep;
        std::string nomorreferensi;
        std::int64_t type;
        std::string log;
    } cases[] = {
        {"control letter planned today", true, common::Json::array(), false, "0301R0011225K000050",
         3, "[VESTRA-BACKEND] 📋 Auto-resolved Surat Kontrol dari DB SIMRS: 0301R0011225K000050"},
        {"first-level referral", false,
         common::Json::array({testing::route("GET", fktp_path, referral("0301U0011225P000051"))}),
         false, "0301U0011225P000051", 1,
         "[VESTRA-BACKEND] 📋 Auto-resolved Rujukan FKTP BPJS: 0301U0011225P000051"},
        {"hospital referral", false,
         common::Json::array(
             {testing::route("GET", fktp_path, testing::refused_reply("201", "Tidak ada")),
              testing::route("GET", fkrtl_path, referral("0301R0021225B000052"))}),
         false, "0301R0021225B000052", 4,
         "[VESTRA-BACKEND] 📋 Auto-resolved Rujukan FKRTL BPJS: 0301R0021225B000052"},
        {"a list where the referral should be", false,
         common::Json::array(
             {testing::route("GET", fktp_path,
                             testing::ok_reply({{"rujukan", common::Json::array()}})),
              testing::route("GET", fkrtl_path, referral("0301R0021225B000053"))}),
         false, "0301R0021225B000053", 4, ""},
        {"referral of an earlier SEP", false, common::Json::array(), true, "0301R0031225B000054", 4,
         "[VESTRA-BACKEND] 📋 Fallback rujukan dari bridging_sep: 0301R0031225B000054 (asal=2. "
         "Faskes 2(RS))"},
        {"nothing anywhere", false, common::Json::array(), false, "", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db(Sample::Load);
        InsurerSim sim(testing::fixtures(c.routes));
        const std::string visit = add_visit(db, {.suffix = "000050"});
        // The sample's letters are planned for today too.
        db.exec("DELETE FROM bridging_surat_kontrol_bpjs");
        if (c.letter_today || c.earlier_sep) {
            db.exec(fmt::format(
                "SET SESSION sql_mode = '';"
                "INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, jnspelayanan, nomr, no_kartu, "
                "no_rujukan, asal_rujukan) VALUES ('0301R0011225V000099', '{}', CURDATE() - "
                "INTERVAL 20 DAY, '2', '000001', '{}', '0301R0031225B000054', "
                "'2. Faskes 2(RS)')",
                testing::today_prefix(db) + "/000010", kCard));
        }
        if (c.letter_today) {
            db.exec(
                "SET SESSION sql_mode = ''; INSERT INTO bridging_surat_kontrol_bpjs (no_sep, "
                "tgl_surat, no_surat, "
                "tgl_rencana, kd_dokter_bpjs, nm_dokter_bpjs, kd_poli_bpjs, nm_poli_bpjs) VALUES "
                "('0301R0011225V000099', CURDATE() - INTERVAL 20 DAY, '0301R0011225K000050', "
                "CURDATE(), '12345', 'ANDI BPJS', 'INT', 'PENYAKIT DALAM')");
        }
        if (!c.earlier_sep && !c.letter_today) {
            // The sample SEPs carry no referral number; nothing else may either.
            db.exec("UPDATE bridging_sep SET no_rujukan = ''");
        }
        CapturedLogs logs;
        const auto context = build_checkin_context(db.pool(), hospital_config(),
                                                   testing::client_for(sim), payload_for(visit));
        logs.stop();
        ASSERT_TRUE(context) << context.error();
        EXPECT_EQ(context->nomorreferensi, c.nomorreferensi);
        EXPECT_EQ(context->jeniskunjungan, c.type);
        EXPECT_TRUE(has_line(logs.out(),
                             "[VESTRA-BACKEND] 🔍 Nomor referensi kosong pada request. Memulai "
                             "auto-resolution (Surat Kontrol & Rujukan Aktif BPJS)..."));
        if (!c.log.empty()) {
            EXPECT_TRUE(has_line(logs.out(), c.log)) << logs.out();
        }
        if (c.type == 3) {
            EXPECT_EQ(context->no_surat, c.nomorreferensi);
        }
        if (c.letter_today) {
            EXPECT_TRUE(sim.journal().empty());
        }
    }
}

TEST(CheckinContext, EmergencyByClinicNameOrCode) {
    CheckinContext c;
    EXPECT_FALSE(is_emergency_visit(c));
    c.nm_poli_bpjs = "Instalasi Gawat Darurat";
    EXPECT_TRUE(is_emergency_visit(c));
    c = {};
    c.kd_poli_bpjs = "IGDK";
    EXPECT_TRUE(is_emergency_visit(c));
    c = {};
    c.kd_poli_rs = "xIgD";
    EXPECT_TRUE(is_emergency_visit(c));
}

}  // namespace
}  // namespace kps::checkin
