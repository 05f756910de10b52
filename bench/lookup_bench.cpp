// The page's look-ups before a check-in (patient information, Mobile JKN and self-pay booking
// searches) with the hospital tables filled to 10k, 100k and 1M patients, visits, Mobile JKN
// bookings, SEPs and self-pay bookings. A timed tool: for each size it grows the tables, then
// prints the median time per call and the statements each call ran. Runs on the test MariaDB
// server (the KPS_TEST_DB_* variables of scripts/test); sizes can be given as arguments.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "checkin/lookup_commands.h"
#include "db/queries/bookings.h"
#include "db/row_reader.h"
#include "test_database.h"

namespace {

using kps::db::DbPool;
using kps::db::testing::TestDatabase;

// Rows 1..n of every table; each visit, booking and SEP belongs to patient `seq`, dated
// (seq % 365) days ago, so about n/365 of them fall on today.
void grow_to(const TestDatabase& db, long from, long to) {
    const std::string range = fmt::format("seq_{}_to_{}", from, to);
    db.exec(fmt::format(
        "SET SESSION sql_mode = ''; SET FOREIGN_KEY_CHECKS = 0;"
        "INSERT INTO pasien (no_rkm_medis, nm_pasien, no_ktp, jk, tgl_lahir, alamat, tgl_daftar, "
        "kd_pj, no_peserta, no_tlp, kd_kel, kd_kec, kd_kab, perusahaan_pasien, suku_bangsa, "
        "bahasa_pasien, cacat_fisik, kd_prop) "
        "SELECT LPAD(seq, 8, '0'), CONCAT('PASIEN ', seq), LPAD(seq, 16, '9'), 'L', "
        "'1985-05-05', 'JL. LAIN', '2019-01-01', 'BPJ', LPAD(seq, 13, '8'), '081200000000', "
        "1, 1, 1, '-', 1, 1, 1, 1 FROM {0};"
        "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
        "no_rkm_medis, kd_poli, stts, stts_daftar, status_lanjut, kd_pj, status_bayar, "
        "status_poli) SELECT '001', CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (seq % 365) DAY, "
        "'%Y/%m/%d'), '/', LPAD(seq, 7, '0')), CURDATE() - INTERVAL (seq % 365) DAY, "
        "'08:00:00', 'D001', LPAD(seq, 8, '0'), 'INT', 'Belum', 'Lama', 'Ralan', 'BPJ', "
        "'Belum Bayar', 'Lama' FROM {0};"
        "INSERT INTO referensi_mobilejkn_bpjs (nobooking, no_rawat, nomorkartu, nik, kodepoli, "
        "norm, tanggalperiksa, kodedokter, nomorreferensi, status, statuskirim) "
        "SELECT CONCAT('BX', seq), CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (seq % 365) DAY, "
        "'%Y/%m/%d'), '/', LPAD(seq, 7, '0')), LPAD(seq, 13, '8'), LPAD(seq, 16, '9'), 'INT', "
        "LPAD(seq, 8, '0'), CURDATE() - INTERVAL (seq % 365) DAY, '12345', "
        "CONCAT('0301U001', LPAD(seq, 11, '0')), 'Belum', 'Belum' FROM {0};"
        "INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, jnspelayanan, nomr, nama_pasien, "
        "no_kartu, nmpolitujuan, klsrawat) SELECT CONCAT('0301R001', LPAD(seq, 11, '0')), "
        "CONCAT(DATE_FORMAT(CURDATE() - INTERVAL (seq % 365) DAY, '%Y/%m/%d'), '/', "
        "LPAD(seq, 7, '0')), CURDATE() - INTERVAL (seq % 365) DAY, '2', LPAD(seq, 8, '0'), "
        "CONCAT('PASIEN ', seq), LPAD(seq, 13, '8'), 'PENYAKIT DALAM', '3' FROM {0};"
        "INSERT INTO bridging_surat_kontrol_bpjs (no_sep, tgl_surat, no_surat, tgl_rencana, "
        "kd_dokter_bpjs, nm_dokter_bpjs, kd_poli_bpjs, nm_poli_bpjs) "
        "SELECT CONCAT('0301R001', LPAD(seq, 11, '0')), CURDATE(), "
        "CONCAT('0301R001K', LPAD(seq, 10, '0')), CURDATE(), '12345', "
        "'ANDI BPJS', 'INT', 'PENYAKIT DALAM' FROM {0} WHERE seq % 10 = 0;"
        "INSERT INTO booking_registrasi (no_rkm_medis, tanggal_periksa, kd_dokter, kd_poli, "
        "no_reg, kd_pj, status) SELECT LPAD(seq, 8, '0'), CURDATE() - INTERVAL (seq % 365) DAY, "
        "'D002', 'ANA', '001', 'UMU', IF(seq % 365 = 0, 'Belum', 'Terdaftar') FROM {0};"
        "ANALYZE TABLE pasien, reg_periksa, referensi_mobilejkn_bpjs, bridging_sep, "
        "bridging_surat_kontrol_bpjs, booking_registrasi",
        range));
}

long server_statements(const DbPool& pool) {
    auto result = pool->run("SHOW GLOBAL STATUS LIKE 'Com_stmt_execute'");
    if (!result || result->rows.empty()) return 0;
    return std::atol(kps::db::RowReader(*result, 0).text("Value").c_str());
}

struct Measure {
    double median_us;
    double statements;
};

Measure time_calls(const DbPool& pool, int calls, const std::string& name,
                   const std::function<bool()>& call) {
    if (!call()) throw std::runtime_error(name + " found nothing");
    for (int i = 0; i < 2; ++i) call();  // warm the server's caches and the prepared statements
    std::vector<double> times;
    times.reserve(calls);
    const long before = server_statements(pool);
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!call()) throw std::runtime_error(name + " found nothing");
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // The status query itself is one prepared statement too.
    const double statements =
        static_cast<double>(server_statements(pool) - before - 1) / static_cast<double>(calls);
    std::nth_element(times.begin(), times.begin() + calls / 2, times.end());
    return {times[calls / 2], statements};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes = {10'000, 100'000, 1'000'000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    }
    TestDatabase db;
    auto created = kps::db::ConnectionPool::create(db.params(), {});
    if (!created) {
        fmt::print(stderr, "no pool: {}\n", created.error());
        return 1;
    }
    const DbPool pool = *created;
    long filled = 0;
    fmt::print("{:>9}  {:<42} {:>12} {:>11}\n", "rows", "look-up", "median us", "statements");
    for (const long size : sizes) {
        const auto fill_start = std::chrono::steady_clock::now();
        grow_to(db, filled + 1, size);
        filled = size;
        const double fill_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - fill_start).count();
        fmt::print("{:>9}  (tables grown in {:.1f} s)\n", size, fill_s);

        // A patient near the middle with a visit, a booking and a self-pay booking today.
        const long seq = (size / 2 / 3650) * 3650;
        const std::string norm = fmt::format("{:08}", seq);
        const std::string nik = fmt::format("{:9>16}", seq);
        const std::string card = fmt::format("{:8>13}", seq);
        const std::string letter = fmt::format("0301R001K{:010}", seq);
        const std::string visit = *db.scalar(
            fmt::format("SELECT no_rawat FROM reg_periksa WHERE no_rkm_medis = '{}'", norm));
        const std::string booking = fmt::format("BX{}", seq);
        const int calls = size >= 1'000'000 ? 40 : 200;

        struct Case {
            std::string name;
            std::function<bool()> call;
        };
        auto patient = [&](std::string key) {
            return [&pool, key] {
                auto found = kps::checkin::get_pasien_info_in(pool, key);
                return found && found->has_value();
            };
        };
        auto mobile = [&](std::string key) {
            return [&pool, key] { return !kps::db::find_booking_mobilejkn(pool, key).empty(); };
        };
        const Case cases[] = {
            {"get_pasien_info card number", patient(card)},
            {"get_pasien_info identity number", patient(nik)},
            {"get_pasien_info record number", patient(norm)},
            {"get_pasien_info control letter", patient(letter)},
            {"search_booking_umum record number",
             [&] {
                 auto found = kps::db::find_booking_umum(pool, norm);
                 return found && !found->empty();
             }},
            {"search_booking_mobilejkn record number", mobile(norm)},
            {"search_booking_mobilejkn identity number", mobile(nik)},
            {"search_booking_mobilejkn visit number", mobile(visit)},
            {"search_booking_mobilejkn booking code", mobile(booking)},
            {"search_booking_mobilejkn control letter", mobile(letter)},
        };
        for (const Case& c : cases) {
            const Measure m = time_calls(pool, calls, c.name, c.call);
            fmt::print("{:>9}  {:<42} {:>12.0f} {:>11.1f}\n", size, c.name, m.median_us,
                       m.statements);
        }
    }
    return 0;
}
