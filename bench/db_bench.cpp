// The Mobile JKN booking search and the pool's hand-out, on the test MariaDB server (run
// through scripts/test's services, or with the KPS_TEST_DB_* variables set by hand), with the
// sample rows plus a few thousand other patients, bookings and visits around them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "db/db_pool.h"
#include "db/queries/bookings.h"
#include "test_database.h"

namespace {

using kps::db::DbPool;
using kps::db::testing::TestDatabase;

struct Fixture {
    TestDatabase db;
    DbPool pool;
    std::string today_visit;

    Fixture() {
        // 5000 other patients, each with a booking and a visit spread over the last 60 days.
        db.exec(
            "SET SESSION sql_mode = '';"
            "INSERT INTO pasien (no_rkm_medis, nm_pasien, no_ktp, jk, tgl_lahir, alamat, "
            "tgl_daftar, kd_pj, no_peserta, kd_kel, kd_kec, kd_kab, perusahaan_pasien, "
            "suku_bangsa, bahasa_pasien, cacat_fisik, kd_prop) "
            "SELECT LPAD(seq + 100, 6, '0'), CONCAT('PASIEN ', seq), LPAD(seq, 16, '9'), 'L', "
            "'1985-05-05', 'JL. LAIN', '2019-01-01', 'BPJ', LPAD(seq, 13, '8'), 1, 1, 1, '-', 1, "
            "1, 1, 1 FROM seq_1_to_5000;"
            "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
            "no_rkm_medis, kd_poli, stts, stts_daftar, status_lanjut, kd_pj, status_bayar, "
            "status_poli) SELECT '001', CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (seq % 60) DAY, "
            "'%Y/%m/%d'), '/', LPAD(seq + 100, 6, '0')), CURDATE() - INTERVAL (seq % 60) DAY, "
            "'08:00:00', 'D001', LPAD(seq + 100, 6, '0'), 'INT', 'Belum', 'Lama', 'Ralan', 'BPJ', "
            "'Belum Bayar', 'Lama' FROM seq_1_to_5000;"
            "INSERT INTO referensi_mobilejkn_bpjs (nobooking, no_rawat, nomorkartu, nik, kodepoli, "
            "norm, tanggalperiksa, kodedokter, nomorreferensi, status, statuskirim) "
            "SELECT CONCAT('BX', seq), CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (seq % 60) DAY, "
            "'%Y/%m/%d'), '/', LPAD(seq + 100, 6, '0')), LPAD(seq, 13, '8'), LPAD(seq, 16, '9'), "
            "'INT', LPAD(seq + 100, 6, '0'), CURDATE() - INTERVAL (seq % 60) DAY, '12345', "
            "CONCAT('0301U001', LPAD(seq, 11, '0')), 'Belum', 'Belum' FROM seq_1_to_5000;"
            "ANALYZE TABLE pasien, reg_periksa, referensi_mobilejkn_bpjs");
        auto created = kps::db::get_cached_pool(db.params());
        if (!created) throw std::runtime_error(created.error());
        pool = *created;
        today_visit = *db.scalar("SELECT CONCAT(DATE_FORMAT(CURDATE(), '%Y/%m/%d'), '/000010')");
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void search(benchmark::State& state, const std::string& key) {
    Fixture& f = fixture();
    std::size_t found = 0;
    for (auto _ : state) {
        const auto rows = kps::db::find_booking_mobilejkn(f.pool, key);
        found = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    if (found == 0) state.SkipWithError("the search found nothing");
}

void BM_BookingSearch_RecordNumber(benchmark::State& state) {
    search(state, "000001");
}
void BM_BookingSearch_Nik(benchmark::State& state) {
    search(state, "3374010101800001");
}
void BM_BookingSearch_VisitNumber(benchmark::State& state) {
    search(state, fixture().today_visit);
}
void BM_BookingSearch_ControlLetter(benchmark::State& state) {
    search(state, "0301R0011225K000777");
}
void BM_BookingSearch_BookingCode(benchmark::State& state) {
    search(state, "BX4321");
}

// Borrowing a connection and giving it back: the wait for a free connection, the ping
// before hand-out and the return to the idle list.
void BM_PoolHandOut(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto connection = f.pool->acquire();
        if (!connection) {
            state.SkipWithError(connection.error().c_str());
            break;
        }
    }
}

// The same with one statement run on the borrowed connection.
void BM_PoolHandOutAndSelect(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto result = f.pool->execute("SELECT 1");
        if (!result) {
            state.SkipWithError(result.error().c_str());
            break;
        }
    }
}

// The cached-pool lookup every command does first.
void BM_GetCachedPool(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto pool = kps::db::get_cached_pool(f.db.params());
        benchmark::DoNotOptimize(pool);
    }
}

// One caller and eight concurrent callers, five repetitions each, medians reported.
void shape(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->Threads(1)
        ->Threads(8)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_BookingSearch_RecordNumber)->Apply(shape);
BENCHMARK(BM_BookingSearch_Nik)->Apply(shape);
BENCHMARK(BM_BookingSearch_VisitNumber)->Apply(shape);
BENCHMARK(BM_BookingSearch_ControlLetter)->Apply(shape);
BENCHMARK(BM_BookingSearch_BookingCode)->Apply(shape);
BENCHMARK(BM_PoolHandOut)->Apply(shape);
BENCHMARK(BM_PoolHandOutAndSelect)->Apply(shape);
BENCHMARK(BM_GetCachedPool)->Apply(shape);

}  // namespace

BENCHMARK_MAIN();
