#include "checkin_road.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "checkin/sep_journal_records.h"
#include "config/app_config_json.h"

namespace kps::checkin::testing {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

Json demo_fixtures() {
    auto fixtures = common::parse_json(
        read_text(fs::path(KPS_SOURCE_DIR) / "scripts/demo/insurer-fixtures.json"));
    if (!fixtures) throw std::runtime_error("demo insurer fixtures are not JSON");
    return *fixtures;
}

Json with_reply(Json fixtures, std::string_view method, std::string_view path, Json reply) {
    for (Json& route : fixtures["routes"]) {
        if (route.value("method", "") == method && route.value("path", "") == path) {
            route.erase("replies");
            route["reply"] = std::move(reply);
            return fixtures;
        }
    }
    throw std::runtime_error("no demo route for " + std::string(path));
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string yesterday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_mday -= 1;
    local.tm_hour = 12;  // away from a clock change at midnight
    local.tm_isdst = -1;
    const std::time_t before = std::mktime(&local);
    localtime_r(&before, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string visit_of_today(std::string_view sequence) {
    std::string date = today();
    for (char& c : date) c = c == '-' ? '/' : c;
    return date + "/" + std::string(sequence);
}

CheckinRoad::CheckinRoad(const Json& fixtures)
    : CheckinRoad(fixtures, db::testing::server_params()) {}

CheckinRoad::CheckinRoad(const Json& fixtures, const db::ConnectParams& server)
    : db_(server, db::testing::Sample::Load), sim_(fixtures) {
    db_.exec(read_text(fs::path(KPS_SOURCE_DIR) / "scripts/demo/demo_data.sql"));
    std::string pattern = fs::temp_directory_path() / "kps-checkin-road.XXXXXX";
    root_ = mkdtemp(pattern.data());
    fs::create_directories(root_ / "appdata" / "KerovanaSulvakiSEP");
    fs::create_directories(root_ / "appdata2" / "KerovanaSulvakiSEP");
    fs::create_directories(cwd());
    sep_folder_ = root_ / "SEP";
    config_ = config::default_app_config();
    // An insurer that checks no signature takes any credentials.
    const Json credentials = fixtures.value("credentials", Json::object());
    config_.bpjs = {credentials.value("consId", "x"), credentials.value("secretKey", "x"),
                    credentials.value("userKey", "x"), sim_.url("/vclaim-rest"),
                    sim_.url("/antreanrs")};
    const auto& p = db_.params();
    config_.database = {p.host, p.port, p.user, p.password, p.database};
    config_.hospital.name = "RSU KEROVANA";
    config_.hospital.address = "Jl. Sulvaki 1";
    config_.hospital.city = "Semarang";
    config_.hospital.location = "kps";
    config_.hospital.auto_print_barcode = false;
    config_.sep_pdf_dir = sep_folder_.string();
    // A kiosk start on the road does the SEP journal's work, without the biometric warm-up.
    if (config_.biometric) config_.biometric->auto_warmup = false;
    save();
}

CheckinRoad::~CheckinRoad() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void CheckinRoad::save() {
    for (const char* appdata : {"appdata", "appdata2"}) {
        fs::remove(root_ / appdata / "KerovanaSulvakiSEP" / "config.enc");
        std::ofstream(root_ / appdata / "KerovanaSulvakiSEP" / "config.json")
            << config::serialize_app_config_pretty(config_);
    }
}

std::map<std::string, std::string> CheckinRoad::environment(const char* appdata) const {
    std::map<std::string, std::string> env = {{"APPDATA", (root_ / appdata).string()},
                                              {"KPS_VOLUME_ROOTS", ""}};
    if (const char* cups = std::getenv("CUPS_SERVER")) env["CUPS_SERVER"] = cups;
    return env;
}

tools::ProcessResult CheckinRoad::run(const std::string& command, const Json& args,
                                      const std::vector<std::string>& wrapper) const {
    std::vector<std::string> argv = wrapper;
    argv.insert(argv.end(), {KPS_INVOKE_PATH, command, common::dump_compact(args)});
    return tools::run_process(argv, environment(), cwd().string());
}

std::unique_ptr<tools::RunningProcess> CheckinRoad::start(
    const std::string& command, const Json& args, const std::vector<std::string>& wrapper) const {
    std::vector<std::string> argv = wrapper;
    argv.insert(argv.end(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", KPS_INVOKE_PATH, command,
                             common::dump_compact(args)});
    return std::make_unique<tools::RunningProcess>(argv, environment());
}

tools::ProcessResult CheckinRoad::start_kiosk(std::optional<int> wait_seconds) const {
    std::vector<std::string> argv = {KPS_INVOKE_PATH, "--setup"};
    if (wait_seconds) argv.push_back(std::to_string(*wait_seconds));
    return tools::run_process(argv, environment(), cwd().string());
}

tools::ProcessResult CheckinRoad::run_second_kiosk(const std::string& command,
                                                   const Json& args) const {
    return tools::run_process({KPS_INVOKE_PATH, command, common::dump_compact(args)},
                              environment("appdata2"), cwd().string());
}

tools::ProcessResult CheckinRoad::start_second_kiosk() const {
    return tools::run_process({KPS_INVOKE_PATH, "--setup"}, environment("appdata2"),
                              cwd().string());
}

std::vector<Json> CheckinRoad::requests_to(std::string_view path) const {
    std::vector<Json> found;
    for (Json& entry : sim_.journal()) {
        if (entry["path"] == path) found.push_back(std::move(entry));
    }
    return found;
}

FullDisk::FullDisk(pid_t pid, std::uint64_t bytes) : pid_(pid) {
    if (pid_ == 0) signal_before_ = ::signal(SIGXFSZ, SIG_IGN);
    if (::prlimit(pid_, RLIMIT_FSIZE, nullptr, &before_) != 0) {
        throw std::runtime_error("cannot read the file size limit");
    }
    const rlimit full{.rlim_cur = static_cast<rlim_t>(bytes), .rlim_max = before_.rlim_max};
    if (::prlimit(pid_, RLIMIT_FSIZE, &full, nullptr) != 0) {
        throw std::runtime_error("cannot limit the file size");
    }
}

FullDisk::~FullDisk() {
    (void)::prlimit(pid_, RLIMIT_FSIZE, &before_, nullptr);
    if (pid_ == 0) ::signal(SIGXFSZ, signal_before_);
}

Json answer(const tools::ProcessResult& result) {
    return common::parse_json(result.out).value_or(Json());
}

std::string another_cards_unknown_insert(std::string_view note) {
    Json intent = intent_entry({.road = "onsite",
                                .no_kartu = "0009999999999",
                                .tanggal = today(),
                                .visit = "No. RM 000009"});
    intent["request"] = {
        {"request", {{"t_sep", {{"noKartu", "0009999999999"}, {"catatan", note}}}}}};
    const Json outcome =
        unknown_entry(intent["id"].get<std::string>(), "BPJS HTTP 502 Bad Gateway: -");
    return intent.dump() + "\n" + outcome.dump() + "\n";
}

Json demo_mobilejkn_payload() {
    return Json{{"no_rawat", visit_of_today("000040")},
                {"noMR", "000004"},
                {"kdPoliRS", "INT"},
                {"kdDokterRS", "D001"},
                {"noKartu", "0004444444444"},
                {"request",
                 {{"t_sep",
                   {{"noKartu", "0004444444444"},
                    {"noMR", "000004"},
                    {"diagAwal", "I10"},
                    {"noTelp", "081344445555"},
                    {"rujukan", {{"noRujukan", "0301U0011226P000404"}}}}}}}};
}

Json onsite_payload(std::string_view rm, std::string_view no_kartu) {
    return Json{{"noMR", rm},
                {"kdPoliRS", "INT"},
                {"kdDokterRS", "D001"},
                {"request",
                 {{"t_sep",
                   {{"noKartu", no_kartu},
                    {"tglSep", today()},
                    {"ppkPelayanan", "0301R001"},
                    {"jnsPelayanan", "2"},
                    {"klsRawat",
                     {{"klsRawatHak", nullptr},
                      {"klsRawatNaik", ""},
                      {"pembiayaan", ""},
                      {"penanggungJawab", ""}}},
                    {"noMR", rm},
                    {"rujukan",
                     {{"asalRujukan", "1"},
                      {"tglRujukan", "2026-12-01"},
                      {"noRujukan", "0301U0011226P000404"},
                      {"ppkRujukan", "0301U001"}}},
                    {"catatan", "-"},
                    {"diagAwal", "I10"},
                    {"poli", {{"tujuan", "INT"}, {"eksekutif", "0"}}},
                    {"skdp", {{"noSurat", ""}, {"kodeDPJP", "12345"}}},
                    {"dpjpLayan", "12345"},
                    {"noTelp", "081344445555"},
                    {"user", "SEPsulvaki"}}}}}};
}

}  // namespace kps::checkin::testing
