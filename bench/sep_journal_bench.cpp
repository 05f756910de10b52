// The SEP journal's start-up work against the test MariaDB server (the KPS_TEST_DB_* variables
// of scripts/services/mariadb.sh):
// - the start-up write-back over journals of the given sizes (lines: an intent and its SEP
//   number per record), nine records in ten already recorded in bridging_sep, the tenth
//   written back; it prints the time, the lines left and the SEPs recorded;
// - the start-up count of a sep_journal.unresolved of the given size, in a process of its own,
//   once of real records and once of one line without a break: it prints that process's peak
//   resident memory before and after the count, and how long a check-in's read of the journal
//   started a second into the count waits.
// The journal lives under the temporary folder, on its disk, as a kiosk's does (--dir puts it
// elsewhere).
//
//   build/bin/sep_journal_bench [--unresolved-mb N] [--dir D] [lines ...]
//   default: 100, the temporary folder, 1000 4000 10000
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "checkin/sep_journal.h"
#include "checkin/sep_journal_records.h"
#include "checkin/sep_journal_replay.h"
#include "checkin/sep_journal_unknown.h"
#include "common/json.h"
#include "config/app_config.h"
#include "config/app_config_json.h"
#include "test_database.h"

namespace {

namespace fs = std::filesystem;
using kps::common::Json;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPatient = "000001";  // of the sample rows

// The figures' own standard output; the kiosk's log lines go to /dev/null.
int g_figures = STDOUT_FILENO;

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string visit_of(const std::string& day, long seq) {
    std::string visit = day;
    for (char& c : visit) c = c == '-' ? '/' : c;
    return fmt::format("{}/{:06}", visit, 100000 + seq);
}

std::string sep_of(long seq) {
    return fmt::format("0301R0011226V{:06}", seq);
}
std::string card_of(long seq) {
    return fmt::format("{:013}", 5000000000000 + seq);
}

// The insert request a kiosk keeps with its intent, about the size of a real one.
Json request_of(const std::string& card, const std::string& day) {
    return {{"request",
             {{"t_sep",
               {{"noKartu", card},
                {"tglSep", day},
                {"ppkPelayanan", "0301R001"},
                {"jnsPelayanan", "2"},
                {"klsRawat",
                 {{"klsRawatHak", "3"},
                  {"klsRawatNaik", ""},
                  {"pembiayaan", ""},
                  {"penanggungJawab", ""}}},
                {"noMR", kPatient},
                {"rujukan",
                 {{"asalRujukan", "1"},
                  {"tglRujukan", day},
                  {"noRujukan", "0301U0011226P000404"},
                  {"ppkRujukan", "0301U001"}}},
                {"catatan", "-"},
                {"diagAwal", "I10"},
                {"poli", {{"tujuan", "INT"}, {"eksekutif", "0"}}},
                {"cob", {{"cob", "0"}}},
                {"katarak", {{"katarak", "0"}}},
                {"jaminan", {{"lakaLantas", "0"}, {"noLP", ""}}},
                {"tujuanKunj", "0"},
                {"flagProcedure", ""},
                {"kdPenunjang", ""},
                {"assesmentPel", ""},
                {"skdp", {{"noSurat", ""}, {"kodeDPJP", "12345"}}},
                {"dpjpLayan", "12345"},
                {"noTelp", "081234567890"},
                {"user", "SEPsulvaki"}}}}}};
}

// One Mobile JKN record: the intent, with its request and record, and the SEP number.
std::string record_lines(const std::string& day, long seq) {
    const std::string visit = visit_of(day, seq);
    const std::string card = card_of(seq);
    kps::db::SepRow row;
    const std::pair<const char*, std::string> columns[] = {{"no_rawat", visit},
                                                           {"tglsep", day},
                                                           {"tglrujukan", day},
                                                           {"no_rujukan", "0301U0011226P000404"},
                                                           {"kdppkrujukan", "0301U001"},
                                                           {"nmppkrujukan", "PUSKESMAS"},
                                                           {"kdppkpelayanan", "0301R001"},
                                                           {"nmppkpelayanan", "RSU KEROVANA"},
                                                           {"jnspelayanan", "2"},
                                                           {"catatan", "-"},
                                                           {"diagawal", "I10"},
                                                           {"nmdiagnosaawal", "Hypertension"},
                                                           {"kdpolitujuan", "INT"},
                                                           {"nmpolitujuan", "PENYAKIT DALAM"},
                                                           {"klsrawat", "3"},
                                                           {"nomr", std::string(kPatient)},
                                                           {"nama_pasien", "SITI AMINAH"},
                                                           {"tanggal_lahir", "1980-01-01"},
                                                           {"peserta", "PEGAWAI SWASTA"},
                                                           {"jkel", "P"},
                                                           {"no_kartu", card},
                                                           {"notelep", "081234567890"},
                                                           {"asal_rujukan", "1. Faskes 1"},
                                                           {"noskdp", ""},
                                                           {"kddpjp", "12345"},
                                                           {"nmdpdjp", "ANDI BPJS"},
                                                           {"tujuankunjungan", "0"},
                                                           {"asesmenpelayanan", ""},
                                                           {"kddpjplayanan", "12345"},
                                                           {"nmdpjplayanan", "ANDI BPJS"}};
    for (const auto& [column, value] : columns) row.insert_or_assign(column, value);
    Json intent = kps::checkin::intent_entry({.road = "mobilejkn",
                                              .no_kartu = card,
                                              .tanggal = day,
                                              .visit = "No. Rawat " + visit,
                                              .no_rawat = visit,
                                              .emergency = false,
                                              .row = row,
                                              .booking = false,
                                              .reg = std::nullopt});
    intent["request"] = request_of(card, day);
    const Json outcome = kps::checkin::issued_entry(intent["id"].get<std::string>(), sep_of(seq));
    return intent.dump() + "\n" + outcome.dump() + "\n";
}

// The kiosk's configuration, stored where load_app_config looks (APPDATA).
void store_config(const fs::path& appdata, const kps::db::testing::TestDatabase& db) {
    auto config = kps::config::default_app_config();
    const auto& p = db.params();
    config.database = {p.host, p.port, p.user, p.password, p.database};
    if (config.biometric) config.biometric->auto_warmup = false;
    fs::create_directories(appdata / "KerovanaSulvakiSEP");
    std::ofstream(appdata / "KerovanaSulvakiSEP" / "config.json")
        << kps::config::serialize_app_config_pretty(config);
}

std::size_t line_count(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

void write_back(long lines, const fs::path& base) {
    const long records = lines / 2;
    const fs::path appdata = base / fmt::format("write-back-{}", lines);
    kps::db::testing::TestDatabase db;
    db.exec(fmt::format(
        "SET SESSION sql_mode = ''; "
        "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
        "no_rkm_medis, kd_poli, stts, stts_daftar, status_lanjut, kd_pj, status_bayar, "
        "status_poli) SELECT '001', CONCAT(DATE_FORMAT(CURDATE(), '%Y/%m/%d'), '/', "
        "LPAD(100000 + seq, 6, '0')), CURDATE(), '08:00:00', 'D001', '{0}', 'INT', 'Belum', "
        "'Lama', 'Ralan', 'BPJ', 'Belum Bayar', 'Lama' FROM seq_1_to_{1}; "
        "INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, jnspelayanan, nomr, no_kartu, "
        "kdpolitujuan, nmpolitujuan, klsrawat) SELECT CONCAT('0301R0011226V', LPAD(seq, 6, "
        "'0')), CONCAT(DATE_FORMAT(CURDATE(), '%Y/%m/%d'), '/', LPAD(100000 + seq, 6, '0')), "
        "CURDATE(), '2', '{0}', LPAD(5000000000000 + seq, 13, '0'), 'INT', 'PENYAKIT DALAM', "
        "'3' FROM seq_1_to_{1} WHERE seq % 10 <> 0",
        kPatient, records));
    store_config(appdata, db);
    const std::string day = today();
    {
        std::ofstream journal(appdata / "KerovanaSulvakiSEP" / "sep_journal.jsonl",
                              std::ios::binary);
        for (long seq = 1; seq <= records; ++seq) journal << record_lines(day, seq);
    }
    setenv("APPDATA", appdata.c_str(), 1);
    const auto start = Clock::now();
    kps::checkin::replay_sep_journal_at_startup();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string recorded =
        db.scalar("SELECT count(*) FROM bridging_sep WHERE no_sep LIKE '0301R0011226V%'")
            .value_or("?");
    dprintf(g_figures,
            "start-up write-back  %6ld lines (%5ld records, 90%% recorded)  %8.2f s   lines "
            "left %zu   SEPs recorded %s of %ld\n",
            lines, records, seconds,
            line_count(appdata / "KerovanaSulvakiSEP" / "sep_journal.jsonl"), recorded.c_str(),
            records);
    fs::remove_all(appdata);
}

// This process's peak resident memory, in kB.
long peak_rss_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// In the process of its own: the start-up's count of sep_journal.unresolved. Says "counting"
// first, so the other process knows when the count began.
int count_unresolved(const char* appdata) {
    setenv("APPDATA", appdata, 1);
    const long before = peak_rss_kb();
    std::printf("counting\n");
    std::fflush(stdout);
    kps::checkin::report_unresolved_outcomes();
    std::printf("%ld %ld\n", before, peak_rss_kb());
    return 0;
}

// sep_journal.unresolved of about `megabytes` MB: real records, or (`broken`) one JSON line
// that never ends. Returns the inserts it holds.
long write_unresolved(const fs::path& file, long megabytes, bool broken) {
    std::ofstream out(file, std::ios::binary);
    const auto limit = static_cast<std::uintmax_t>(megabytes) * 1024 * 1024;
    std::uintmax_t size = 0;
    if (broken) {
        const std::string head = R"({"type":"intent","request":")";
        out << head;
        const std::string block(1024 * 1024, 'x');
        for (size = head.size(); size < limit; size += block.size()) out << block;
        return 0;
    }
    const std::string day = "2026-01-05";
    long inserts = 0;
    while (size < limit) {
        ++inserts;
        Json intent = kps::checkin::intent_entry({.road = "onsite",
                                                  .no_kartu = card_of(inserts),
                                                  .tanggal = day,
                                                  .visit = "No. RM 000001"});
        intent["request"] = request_of(card_of(inserts), day);
        const Json outcome = kps::checkin::unknown_entry(intent["id"].get<std::string>(),
                                                         "BPJS HTTP 502 Bad Gateway: -");
        const std::string lines = intent.dump() + "\n" + outcome.dump() + "\n";
        out << lines;
        size += lines.size();
    }
    return inserts;
}

void unresolved_count(long megabytes, bool broken, const fs::path& base) {
    const fs::path appdata = base / "unresolved";
    const fs::path folder = appdata / "KerovanaSulvakiSEP";
    fs::create_directories(folder);
    const long inserts = write_unresolved(folder / "sep_journal.unresolved", megabytes, broken);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) throw std::runtime_error("cannot find this program");
    self[n] = '\0';
    const fs::path log = appdata / "count.log";
    const std::string command =
        fmt::format("'{}' --count '{}' 2>'{}'", self, appdata.string(), log.string());
    const auto started = Clock::now();
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) throw std::runtime_error("cannot start the count");
    char ready[32] = {};
    if (std::fgets(ready, sizeof ready, child) == nullptr) throw std::runtime_error("no count");
    // A check-in a second into the count reads the journal first.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    setenv("APPDATA", appdata.c_str(), 1);
    const auto asked = Clock::now();
    const auto read = kps::checkin::read_sep_journal();
    const double waited = std::chrono::duration<double>(Clock::now() - asked).count();
    long before = -1, after = -1;
    if (std::fscanf(child, "%ld %ld", &before, &after) != 2) before = after = -1;
    pclose(child);
    const double counted = std::chrono::duration<double>(Clock::now() - started).count();
    std::string said;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find("sep_journal.unresolved") != std::string::npos ||
            line.find("insert SEP") != std::string::npos) {
            said = line;
        }
    }
    dprintf(
        g_figures,
        "start-up count       %6ld MB unresolved (%s)  peak resident memory %.1f MB "
        "(%.1f MB before the count), %.1f s\n"
        "  journal read by a check-in 1 s into the count: %.2f s%s\n  %s\n",
        megabytes, broken ? "one line without a break" : fmt::format("{} inserts", inserts).c_str(),
        after / 1024.0, before / 1024.0, counted, waited, read ? "" : " (failed)", said.c_str());
    fs::remove_all(appdata);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--count") return count_unresolved(argv[2]);
    long megabytes = 100;
    fs::path dir = fs::temp_directory_path();
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--unresolved-mb" && i + 1 < argc) {
            megabytes = std::atol(argv[++i]);
        } else if (std::string_view(argv[i]) == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            sizes.push_back(std::atol(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {1000, 4000, 10000};
    std::string pattern = dir / "kps-sep-journal-bench.XXXXXX";
    const fs::path base = mkdtemp(pattern.data());
    setenv("KPS_VOLUME_ROOTS", "", 1);
    g_figures = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    for (const long lines : sizes) write_back(lines, base);
    if (megabytes > 0) {
        unresolved_count(megabytes, false, base);
        unresolved_count(megabytes, true, base);
    }
    fs::remove_all(base);
    return 0;
}
