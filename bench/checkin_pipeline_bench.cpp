// The three check-in pipelines end to end against loopback services with no simulated delay:
// the test MariaDB server (the KPS_TEST_DB_* variables of scripts/services/mariadb.sh) and the
// insurer simulator. For each table size (filler visits, SEPs, bookings and patients) it
// reports the median time per check-in, the statements and insurer requests per check-in, and
// the throughput of 8 kiosks checking in self-paying patients at once under the day's
// numbering lock.
//
//   build/bin/checkin_pipeline_bench [rows ...]      default: 10000 1000000
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "checkin/checkin_mobilejkn.h"
#include "checkin/checkin_umum.h"
#include "checkin/sep_dan_registrasi.h"
#include "common/detached.h"
#include "common/json.h"
#include "config/app_config.h"
#include "config/app_config_json.h"
#include "insurer_sim.h"
#include "running_process.h"
#include "test_database.h"

namespace {

namespace fs = std::filesystem;
using kps::common::Json;
using Clock = std::chrono::steady_clock;

constexpr int kCheckins = 60;  // per pipeline and size
constexpr int kKiosks = 8;
constexpr auto kThroughputWindow = std::chrono::seconds(5);

Json ok(Json response) {
    return Json{
        {"json", {{"metaData", {{"code", "200"}, {"message", "OK"}}}, {"response", response}}},
        {"encipher", "uri"}};
}

Json fixtures() {
    const Json peserta = {
        {"peserta",
         {{"jenisPeserta", {{"keterangan", "PEGAWAI SWASTA"}}}, {"hakKelas", {{"kode", "2"}}}}}};
    const Json rujukan = {{"rujukan",
                           {{"noKunjungan", "0301U0011226P000404"},
                            {"tglKunjungan", "2026-12-01"},
                            {"provPerujuk", {{"kode", "0301U001"}, {"nama", "PUSKESMAS"}}},
                            {"diagnosa", {{"kode", "I10"}, {"nama", "Hypertension"}}}}}};
    return Json{
        {"credentials", {{"consId", "1234"}, {"secretKey", "rahasia"}, {"userKey", "uk-123"}}},
        {"routes",
         {{{"method", "POST"},
           {"path", "/antreanrs/antrean/add"},
           {"reply", {{"json", {{"metadata", {{"code", 200}, {"message", "Ok."}}}}}}}},
          {{"method", "GET"}, {"pathRegex", "^/vclaim-rest/Rujukan/"}, {"reply", ok(rujukan)}},
          {{"method", "GET"}, {"pathRegex", "^/vclaim-rest/Peserta/"}, {"reply", ok(peserta)}},
          {{"method", "POST"},
           {"path", "/vclaim-rest/SEP/2.0/insert"},
           {"reply", ok({{"sep", {{"noSep", "0301R0011226V999999"}}}})}}}}};
}

// Filler rows in the tables the check-ins read and write, spread over the past year, and
// kCheckins patients of today with a Mobile JKN booking each and a card of their own.
void fill(kps::db::testing::TestDatabase& db, long rows) {
    // Each exec is a session of its own; the filler leaves out columns it does not care about.
    const std::string kRelaxed = "SET SESSION sql_mode = ''; ";
    const std::string n = std::to_string(rows);
    db.exec(kRelaxed +
            "INSERT INTO pasien (no_rkm_medis, nm_pasien, no_ktp, jk, tgl_lahir, alamat, "
            "tgl_daftar, kd_pj, no_peserta, kd_kel, kd_kec, kd_kab, perusahaan_pasien, "
            "suku_bangsa, bahasa_pasien, cacat_fisik, kd_prop) SELECT CONCAT('F', seq), "
            "CONCAT('PASIEN ', seq), LPAD(seq, 16, '9'), 'L', '1985-05-05', 'JL. LAIN', "
            "'2019-01-01', 'BPJ', LPAD(seq, 13, '8'), 1, 1, 1, '-', 1, 1, 1, 1 FROM seq_1_to_" +
            n);
    db.exec(kRelaxed +
            "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
            "no_rkm_medis, kd_poli, stts, stts_daftar, status_lanjut, kd_pj, status_bayar, "
            "status_poli) SELECT '001', CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (1 + seq % 365) "
            "DAY, '%Y/%m/%d'), '/', LPAD(seq, 6, '0')), CURDATE() - INTERVAL (1 + seq % 365) DAY, "
            "'08:00:00', 'D001', CONCAT('F', seq), 'INT', 'Sudah', 'Lama', 'Ralan', 'BPJ', "
            "'Sudah Bayar', 'Lama' FROM seq_1_to_" +
            n);
    db.exec(kRelaxed +
            "INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, jnspelayanan, nomr, nama_pasien, "
            "no_kartu, nmpolitujuan, klsrawat) SELECT CONCAT('0301R001F', LPAD(seq, 10, '0')), "
            "CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (1 + seq % 365) DAY, '%Y/%m/%d'), '/', "
            "LPAD(seq, 6, '0')), CURDATE() - INTERVAL (1 + seq % 365) DAY, '2', CONCAT('F', seq), "
            "'PASIEN', LPAD(seq, 13, '8'), 'PENYAKIT DALAM', '3' FROM seq_1_to_" +
            n);
    db.exec(kRelaxed +
            "INSERT INTO referensi_mobilejkn_bpjs (nobooking, no_rawat, nomorkartu, nik, kodepoli, "
            "norm, tanggalperiksa, kodedokter, nomorreferensi, status, statuskirim) SELECT "
            "CONCAT('BF', seq), CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (1 + seq % 365) DAY, "
            "'%Y/%m/%d'), '/', LPAD(seq, 6, '0')), LPAD(seq, 13, '8'), LPAD(seq, 16, '9'), 'INT', "
            "CONCAT('F', seq), CURDATE() - INTERVAL (1 + seq % 365) DAY, '12345', "
            "CONCAT('0301U001', LPAD(seq, 11, '0')), 'Checkin', 'Sudah' FROM seq_1_to_" +
            n);
    const std::string m = std::to_string(kCheckins);
    db.exec(kRelaxed +
            "INSERT INTO pasien (no_rkm_medis, nm_pasien, no_ktp, jk, tgl_lahir, alamat, "
            "tgl_daftar, kd_pj, no_peserta, kd_kel, kd_kec, kd_kab, perusahaan_pasien, "
            "suku_bangsa, bahasa_pasien, cacat_fisik, kd_prop) SELECT CONCAT('B', seq), "
            "CONCAT('PESERTA ', seq), LPAD(seq, 16, '7'), 'P', '1980-01-01', 'JL. B', "
            "'2019-01-01', 'BPJ', LPAD(seq, 13, '6'), 1, 1, 1, '-', 1, 1, 1, 1 FROM seq_1_to_" +
            m);
    db.exec(kRelaxed +
            "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
            "no_rkm_medis, kd_poli, stts, stts_daftar, status_lanjut, kd_pj, status_bayar, "
            "status_poli) SELECT LPAD(seq, 3, '0'), CONCAT(DATE_FORMAT(CURDATE(), '%Y/%m/%d'), "
            "'/', LPAD(500000 + seq, 6, '0')), CURDATE(), '07:00:00', 'D001', CONCAT('B', seq), "
            "'INT', 'Belum', 'Lama', 'Ralan', 'BPJ', 'Belum Bayar', 'Lama' FROM seq_1_to_" +
            m);
    db.exec(kRelaxed +
            "INSERT INTO referensi_mobilejkn_bpjs (nobooking, no_rawat, nomorkartu, nik, nohp, "
            "kodepoli, norm, tanggalperiksa, kodedokter, jampraktek, jeniskunjungan, "
            "nomorreferensi, status, statuskirim) SELECT CONCAT('BB', seq), "
            "CONCAT(DATE_FORMAT(CURDATE(), '%Y/%m/%d'), '/', LPAD(500000 + seq, 6, '0')), "
            "LPAD(seq, 13, '6'), LPAD(seq, 16, '7'), '081234567890', 'INT', CONCAT('B', seq), "
            "CURDATE(), '12345', '08:00-12:00', '1 (Rujukan FKTP)', '0301U0011226P000404', "
            "'Belum', 'Belum' FROM seq_1_to_" +
            m);
    db.exec("ANALYZE TABLE pasien, reg_periksa, bridging_sep, referensi_mobilejkn_bpjs");
}

// The check-ins' configuration, stored where load_app_config looks (APPDATA).
void store_config(const fs::path& appdata, const kps::db::testing::TestDatabase& db,
                  const kps::sim::InsurerSim& sim) {
    auto config = kps::config::default_app_config();
    const auto& p = db.params();
    config.database = {p.host, p.port, p.user, p.password, p.database};
    config.bpjs = {"1234", "rahasia", "uk-123", sim.url("/vclaim-rest"), sim.url("/antreanrs")};
    config.hospital.location = "admisi";
    config.hospital.auto_print_barcode = false;
    config.sep_pdf_dir = (appdata / "SEP").string();
    fs::create_directories(appdata / "KerovanaSulvakiSEP");
    fs::remove(appdata / "KerovanaSulvakiSEP" / "config.enc");
    std::ofstream(appdata / "KerovanaSulvakiSEP" / "config.json")
        << kps::config::serialize_app_config_pretty(config);
}

long long statement_count(kps::db::testing::TestDatabase& db) {
    return std::stoll(db.rows("SHOW GLOBAL STATUS LIKE 'Com_stmt_execute'")[0][1].value_or("0"));
}

struct Figures {
    double median_ms = 0;
    double statements = 0;
    double requests = 0;
    int failures = 0;
};

Figures measure(kps::db::testing::TestDatabase& db, kps::sim::InsurerSim& sim,
                const std::function<bool(int)>& checkin) {
    std::vector<double> times;
    const long long statements_before = statement_count(db);
    const std::size_t requests_before = sim.journal().size();
    Figures f;
    for (int i = 1; i <= kCheckins; ++i) {
        const auto start = Clock::now();
        if (!checkin(i)) ++f.failures;
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Each measurement of the counters is one statement itself.
    f.statements = static_cast<double>(statement_count(db) - statements_before - 1) / kCheckins;
    f.requests = static_cast<double>(sim.journal().size() - requests_before) / kCheckins;
    std::sort(times.begin(), times.end());
    f.median_ms = times[times.size() / 2];
    return f;
}

// "YYYY/MM/DD/" of today, the prefix of today's visit numbers.
std::string today_visit_prefix() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y/%m/%d/", &local);
    return date;
}

// The figures' own standard output; the pipelines' log lines go to /dev/null.
int g_figures = STDOUT_FILENO;

void report(const char* name, long rows, const Figures& f) {
    dprintf(g_figures,
            "%-28s %9ld rows  median %8.2f ms  statements %6.1f  insurer requests %4.1f%s\n", name,
            rows, f.median_ms, f.statements, f.requests, f.failures ? "  (FAILURES)" : "");
}

void run_size(long rows, const fs::path& appdata) {
    kps::db::testing::TestDatabase db;
    kps::sim::InsurerSim sim(fixtures());
    std::fprintf(stderr, "filling %ld rows...\n", rows);
    fill(db, rows);
    store_config(appdata, db, sim);

    const std::string today = today_visit_prefix();
    const auto mobile = measure(db, sim, [&](int i) {
        const Json payload = {
            {"no_rawat", today + std::to_string(500000 + i)},
            {"noMR", "B" + std::to_string(i)},
            {"kdPoliRS", "INT"},
            {"kdDokterRS", "D001"},
            {"request", {{"t_sep", {{"diagAwal", "I10"}, {"noTelp", "081234567890"}}}}}};
        return kps::checkin::run_checkin_mobilejkn(payload).has_value();
    });
    report("Mobile JKN check-in", rows, mobile);

    // A card of its own for each registration: one outpatient SEP per card and day.
    const auto onsite = measure(db, sim, [](int i) {
        const std::string number = std::to_string(i);
        const Json payload = {{"noMR", "B" + number},
                              {"kdPoliRS", "INT"},
                              {"kdDokterRS", "D001"},
                              {"request",
                               {{"t_sep",
                                 {{"noKartu", std::string(13 - number.size(), '5') + number},
                                  {"klsRawat", {{"klsRawatHak", nullptr}}},
                                  {"diagAwal", "I10"}}}}}};
        return kps::checkin::run_sep_dan_registrasi(payload).has_value();
    });
    report("On-site registration + SEP", rows, onsite);

    // A patient of its own for each check-in: the same booking again only hands out its
    // ticket again.
    const auto umum = measure(db, sim, [](int i) {
        return kps::checkin::run_checkin_umum("F" + std::to_string(i), "D002", "ANA").has_value();
    });
    report("Self-pay check-in", rows, umum);

    // Throughput: 8 kiosks at once, each checking in one self-paying patient after another.
    std::atomic<int> done = 0, failed = 0;
    std::atomic<long> next = 0;  // the filler patients after those of the single check-ins
    std::atomic<bool> stop = false;
    std::vector<std::thread> kiosks;
    const auto start = Clock::now();
    for (int k = 0; k < kKiosks; ++k) {
        kiosks.emplace_back([&] {
            while (!stop) {
                const long patient = kCheckins + 1 + next++ % std::max(1L, rows - kCheckins);
                if (kps::checkin::run_checkin_umum("F" + std::to_string(patient), "D002", "ANA"))
                    ++done;
                else
                    ++failed;
            }
        });
    }
    std::this_thread::sleep_for(kThroughputWindow);
    stop = true;
    for (auto& k : kiosks) k.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    dprintf(g_figures, "%-28s %9ld rows  %8.1f check-ins/s with %d kiosks%s\n",
            "Self-pay, concurrent", rows, done / seconds, kKiosks, failed ? "  (FAILURES)" : "");
    kps::common::wait_for_detached(kps::tools::kReadyLimit);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {10000, 1000000};
    std::string pattern = fs::temp_directory_path() / "kps-checkin-bench.XXXXXX";
    const fs::path appdata = mkdtemp(pattern.data());
    setenv("APPDATA", appdata.c_str(), 1);
    setenv("KPS_VOLUME_ROOTS", "", 1);
    g_figures = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    for (const long rows : sizes) run_size(rows, appdata);
    fs::remove_all(appdata);
    return 0;
}
