// The check-in context and the SEP request against loopback services (the test MariaDB and
// the insurer simulator answering at once), with the visit and SEP tables filled to 10k, 100k
// and 1M rows. Each benchmark reports the statements it ran per call ("stmts").
//
// Needs the KPS_TEST_DB_* variables of scripts/services/mariadb.sh and Node.js for the
// simulator. Sizes run in order; the tables are topped up between them.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>

#include "checkin/checkin_context.h"
#include "checkin/same_day_limit.h"
#include "checkin/sep_request.h"
#include "db/db_pool.h"
#include "insurer_sim.h"
#include "test_database.h"

namespace {

using kps::common::Json;
using kps::db::testing::Sample;
using kps::db::testing::TestDatabase;

constexpr std::string_view kCard = "0001234567890";
constexpr std::string_view kReferral = "0301U0011225P000060";
constexpr std::string_view kLetter = "0301R0011225K000060";
constexpr std::string_view kInpatientLetter = "0301R0011225K000061";

Json ok(Json response) {
    return Json{
        {"json",
         {{"metaData", {{"code", "200"}, {"message", "OK"}}}, {"response", std::move(response)}}},
        {"encipher", "uri"}};
}

Json referral() {
    return ok({{"rujukan",
                {{"noKunjungan", kReferral},
                 {"tglKunjungan", "2026-11-20"},
                 {"provPerujuk", {{"kode", "0301U001"}, {"nama", "Klinik Persada"}}},
                 {"diagnosa", {{"kode", "J06.9"}, {"nama", "ISPA"}}},
                 {"peserta", {{"jenisPeserta", {{"keterangan", "PBI APBN"}}}}}}}});
}

Json insurer_fixtures() {
    const Json peserta = ok({{"peserta", {{"hakKelas", {{"kode", "2"}}}}}});
    return Json{
        {"credentials", {{"consId", "1234"}, {"secretKey", "rahasia"}, {"userKey", "uk-123"}}},
        {"routes",
         Json::array({
             {{"method", "GET"}, {"pathRegex", "^/vclaim-rest/Peserta/"}, {"reply", peserta}},
             {{"method", "GET"},
              {"pathRegex", "^/vclaim-rest/RencanaKontrol/"},
              {"reply", ok({{"kodeDokter", "12345"}, {"sep", {{"noRujukan", kReferral}}}})}},
             // Referrals of the booked visit's number and card only: another card has none.
             {{"method", "GET"},
              {"pathRegex",
               fmt::format("^/vclaim-rest/Rujukan/(RS/)?({}|Peserta/{})$", kReferral, kCard)},
              {"reply", referral()}},
         })}};
}

std::int64_t executed_statements(const TestDatabase& db) {
    return std::stoll(db.scalar("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                "WHERE VARIABLE_NAME = 'COM_STMT_EXECUTE'")
                          .value_or("0"));
}

struct World {
    TestDatabase db{Sample::Load};
    kps::sim::InsurerSim sim{insurer_fixtures()};
    kps::db::DbPool pool;
    kps::bpjs::BpjsClient client;
    kps::config::AppConfig config;
    std::string prefix;  // today as a visit-number prefix
    std::string today;
    std::int64_t filled = 0;

    World() {
        auto created = kps::db::get_cached_pool(db.params());
        if (!created) throw std::runtime_error(created.error());
        pool = *created;
        client = {"1234", "rahasia", "uk-123", sim.url("/vclaim-rest"), sim.url("/antreanrs")};
        config.hospital.phone = "024-7601234";
        prefix = *db.scalar("SELECT DATE_FORMAT(CURDATE(), '%Y/%m/%d')");
        today = *db.scalar("SELECT DATE_FORMAT(CURDATE(), '%Y-%m-%d')");
        // Today's visits of the benchmark: one booked with its referral, one with nothing, and
        // the letters of an outpatient and an inpatient SEP.
        db.exec(fmt::format(
            "SET SESSION sql_mode = ''; SET FOREIGN_KEY_CHECKS = 0;"
            "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
            "no_rkm_medis, kd_poli, stts, kd_pj, status_lanjut) VALUES "
            "('007', '{0}/000090', CURDATE(), '08:00:00', 'D001', '000001', 'INT', 'Belum', "
            "'BPJ', 'Ralan'), ('008', '{0}/000091', CURDATE(), '08:00:00', 'D001', '000001', "
            "'INT', 'Belum', 'BPJ', 'Ralan'), ('009', '{0}/000092', CURDATE(), '08:00:00', 'D001', "
            "'000003', 'INT', 'Belum', 'BPJ', 'Ralan');"
            "INSERT INTO referensi_mobilejkn_bpjs (nobooking, no_rawat, nomorkartu, norm, "
            "tanggalperiksa, kodedokter, kodepoli, jeniskunjungan, nomorreferensi, nohp, status, "
            "statuskirim) VALUES ('BK090', '{0}/000090', '{1}', '000001', CURDATE(), '12345', "
            "'INT', '1 (Rujukan FKTP)', '{2}', '081234567890', 'Belum', 'Belum');"
            "INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, tglrujukan, no_rujukan, "
            "jnspelayanan, nomr, no_kartu, asal_rujukan, diagawal) VALUES "
            "('0301R0011225V000015', '{0}/000015', CURDATE() - INTERVAL 10 DAY, '2026-10-01', "
            "'{2}', '2', '000001', '{1}', '1. Faskes 1', 'I10'), "
            "('0301R0011225V000016', '{0}/000016', CURDATE() - INTERVAL 10 DAY, NULL, '', '1', "
            "'000001', '{1}', '2. Faskes 2(RS)', 'I10');"
            "INSERT INTO bridging_surat_kontrol_bpjs (no_sep, tgl_surat, no_surat, tgl_rencana, "
            "kd_dokter_bpjs) VALUES ('0301R0011225V000015', CURDATE(), '{3}', CURDATE() + "
            "INTERVAL 1 DAY, '12345'), ('0301R0011225V000016', CURDATE(), '{4}', CURDATE() + "
            "INTERVAL 1 DAY, '12345');"
            "INSERT INTO laporan_operasi (no_rawat, tanggal) VALUES ('{0}/000016', NOW())",
            prefix, kCard, kReferral, kLetter, kInpatientLetter));
    }

    // Visits and their SEPs numbered 1..n on the days before today (1000 a day), patients a
    // tenth of that, and a control letter for every tenth SEP.
    void fill_to(std::int64_t n) {
        if (n <= filled) return;
        const std::int64_t from = filled + 1;
        db.exec(fmt::format(
            "SET SESSION sql_mode = ''; SET FOREIGN_KEY_CHECKS = 0; SET UNIQUE_CHECKS = 0;"
            "INSERT INTO pasien (no_rkm_medis, nm_pasien, no_ktp, jk, tgl_lahir, alamat, "
            "tgl_daftar, kd_pj, no_peserta, kd_kel, kd_kec, kd_kab, perusahaan_pasien, "
            "suku_bangsa, bahasa_pasien, cacat_fisik, kd_prop) SELECT CONCAT('B', seq), "
            "CONCAT('PASIEN ', seq), LPAD(seq, 16, '9'), 'L', '1985-05-05', 'JL. LAIN', "
            "'2019-01-01', 'BPJ', LPAD(seq, 13, '8'), 1, 1, 1, '-', 1, 1, 1, 1 FROM "
            "seq_{2}_to_{3};"
            "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
            "no_rkm_medis, kd_poli, stts, stts_daftar, status_lanjut, kd_pj, status_bayar, "
            "status_poli) SELECT '001', CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (1 + seq DIV "
            "1000) DAY, '%Y/%m/%d'), '/', 900000 + seq MOD 1000), CURDATE() - INTERVAL (1 + "
            "seq DIV 1000) DAY, '08:00:00', 'D001', CONCAT('B', 1 + seq MOD {4}), 'INT', 'Sudah', "
            "'Lama', 'Ralan', 'BPJ', 'Sudah Bayar', 'Lama' FROM seq_{0}_to_{1};"
            "INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, tglrujukan, no_rujukan, "
            "kdppkrujukan, nmppkrujukan, kdppkpelayanan, nmppkpelayanan, jnspelayanan, catatan, "
            "diagawal, nmdiagnosaawal, kdpolitujuan, nmpolitujuan, klsrawat, nomr, nama_pasien, "
            "tanggal_lahir, peserta, jkel, no_kartu, asal_rujukan, notelep, user) SELECT "
            "CONCAT('0301R001', LPAD(seq, 11, '0')), CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (1 + "
            "seq DIV 1000) DAY, '%Y/%m/%d'), '/', 900000 + seq MOD 1000), CURDATE() - "
            "INTERVAL (1 + seq DIV 1000) DAY, CURDATE() - INTERVAL (30 + seq DIV 1000) DAY, "
            "CONCAT('0301U001', LPAD(seq, 11, '0')), '0301U001', 'PUSKESMAS', '0301R001', "
            "'RSU KEROVANA', '2', '-', 'J06.9', 'ISPA', 'INT', 'PENYAKIT DALAM', '3', CONCAT('B', "
            "1 + seq MOD {4}), 'PASIEN', '1985-05-05', 'PBI', 'L', LPAD(1 + seq MOD {4}, 13, '8'), "
            "'1. Faskes 1', '081234567890', 'SEPsulvaki' FROM seq_{0}_to_{1};"
            "INSERT INTO bridging_surat_kontrol_bpjs (no_sep, tgl_surat, no_surat, tgl_rencana, "
            "kd_dokter_bpjs, nm_dokter_bpjs, kd_poli_bpjs, nm_poli_bpjs) SELECT CONCAT('0301R001', "
            "LPAD(seq, 11, '0')), CURDATE() - INTERVAL (1 + seq DIV 1000) DAY, CONCAT('0301R001', "
            "LPAD(seq, 7, '0'), 'K', LPAD(seq, 3, '0')), CURDATE() - INTERVAL (seq DIV 1000) DAY, "
            "'12345', 'ANDI BPJS', 'INT', 'PENYAKIT DALAM' FROM seq_{0}_to_{1} WHERE seq MOD 10 = "
            "0;"
            "ANALYZE TABLE pasien, reg_periksa, bridging_sep, bridging_surat_kontrol_bpjs",
            from, n, from / 10 + 1, n / 10, n / 10));
        filled = n;
    }
};

World& world() {
    static World instance;
    return instance;
}

// Runs `call` per iteration and reports the statements the database executed per call.
template <typename Call>
void measure(benchmark::State& state, Call call) {
    World& w = world();
    w.fill_to(state.range(0));
    const std::int64_t before = executed_statements(w.db);
    std::int64_t calls = 0;
    for (auto _ : state) {
        if (!call(w)) {
            state.SkipWithError("the call failed");
            break;
        }
        ++calls;
    }
    if (calls > 0) {
        state.counters["stmts"] =
            static_cast<double>(executed_statements(w.db) - before) / static_cast<double>(calls);
    }
}

Json payload(std::string_view visit_suffix, std::string_view norm = "000001",
             std::string_view card = kCard) {
    return Json{{"noMR", norm},
                {"kdPoliRS", "INT"},
                {"kdDokterRS", "D001"},
                {"no_rawat", fmt::format("{}/{}", world().prefix, visit_suffix)},
                {"noKartu", card}};
}

kps::checkin::CheckinContext sep_context(std::int64_t type, std::string_view reference) {
    auto c = kps::checkin::build_checkin_context(world().pool, world().config, world().client,
                                                 payload("000090"));
    if (!c) throw std::runtime_error(c.error());
    c->jeniskunjungan = type;
    c->nomorreferensi = reference;
    return *c;
}

// A booked visit with its referral number: database only.
void BM_Context_Booked(benchmark::State& state) {
    measure(state, [](World& w) {
        return kps::checkin::build_checkin_context(w.pool, w.config, w.client, payload("000090"))
            .has_value();
    });
}

// A visit that names no referral: the control letters planned for today, then the
// participant's first-level referral at the insurer.
void BM_Context_Resolution(benchmark::State& state) {
    measure(state, [](World& w) {
        return kps::checkin::build_checkin_context(w.pool, w.config, w.client, payload("000091"))
            .has_value();
    });
}

// A visit of a participant the insurer knows no referral for: every stage runs, the last one
// over the earlier SEPs.
void BM_Context_NoReferralAnywhere(benchmark::State& state) {
    measure(state, [](World& w) {
        return kps::checkin::build_checkin_context(w.pool, w.config, w.client,
                                                   payload("000092", "000003", "0003333333333"))
            .has_value();
    });
}

void BM_SepRequest_Referral(benchmark::State& state) {
    const auto c = (world().fill_to(state.range(0)), sep_context(1, kReferral));
    measure(state, [&](World& w) {
        return kps::checkin::build_sep_request(w.pool, w.client, c, Json::object()).has_value();
    });
}

void BM_SepRequest_ControlLetter(benchmark::State& state) {
    const auto c = (world().fill_to(state.range(0)), sep_context(3, kLetter));
    measure(state, [&](World& w) {
        return kps::checkin::build_sep_request(w.pool, w.client, c, Json::object()).has_value();
    });
}

void BM_SepRequest_PostInpatient(benchmark::State& state) {
    const auto c = (world().fill_to(state.range(0)), sep_context(3, kInpatientLetter));
    measure(state, [&](World& w) {
        return kps::checkin::build_sep_request(w.pool, w.client, c, Json::object()).has_value();
    });
}

void BM_SameDayLimit(benchmark::State& state) {
    measure(state, [](World& w) {
        kps::checkin::check_same_day_sep_limit(w.pool, kCard, w.today, false);
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Registered size by size so that each size's benchmarks run before the tables grow.
    for (const std::int64_t rows : {10'000, 100'000, 1'000'000}) {
        const auto add = [&](const char* name, void (*fn)(benchmark::State&)) {
            benchmark::RegisterBenchmark(name, fn)
                ->Arg(rows)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        };
        add("Context_Booked", BM_Context_Booked);
        add("Context_Resolution", BM_Context_Resolution);
        add("Context_NoReferralAnywhere", BM_Context_NoReferralAnywhere);
        add("SepRequest_Referral", BM_SepRequest_Referral);
        add("SepRequest_ControlLetter", BM_SepRequest_ControlLetter);
        add("SepRequest_PostInpatient", BM_SepRequest_PostInpatient);
        add("SameDayLimit", BM_SameDayLimit);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
