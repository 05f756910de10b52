// Taking an admission-queue number end to end: kps-invoke runs the real dispatcher with a stored
// configuration that names the simulated queue server and a printer of the private spooler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "config/app_config_json.h"
#include "printing/antrian_loket_ticket.h"
#include "printing/ticket_render.h"
#include "queue_simulator.h"
#include "run_process.h"
#include "test_printer.h"

namespace kps::printing {
namespace {

namespace fs = std::filesystem;

class TakeNumberThroughTheDispatcher : public ::testing::Test {
  protected:
    void SetUp() override {
        kps::testing::cups_server();
        home_ = fs::temp_directory_path() / ("kps-take-" + std::to_string(getpid()));
        fs::create_directories(home_ / "AppData" / "KerovanaSulvakiSEP");
    }
    void TearDown() override { fs::remove_all(home_); }

    // A technician's plain configuration, which the first load takes into the store.
    void store_config(const config::AppConfig& config) {
        std::ofstream(home_ / "AppData" / "KerovanaSulvakiSEP" / "config.json")
            << config::serialize_app_config_pretty(config);
    }

    tools::ProcessResult invoke(const std::string& command) {
        return tools::run_process({KPS_INVOKE_PATH, command},
                                  {{"APPDATA", (home_ / "AppData").string()},
                                   {"HOME", home_.string()},
                                   {"CUPS_SERVER", kps::testing::cups_server()}},
                                  home_.string());
    }

    fs::path home_;
};

TEST_F(TakeNumberThroughTheDispatcher, RepliesWithTheNumberAndPrintsItsTicket) {
    kps::testing::TestPrinter printer("kps-loket");
    sim::QueueSimulator queue;
    config::AppConfig config = config::default_app_config();
    config.hospital.name = "RSUD Sulvaki";
    config.hospital.address = "Jl. Merdeka No. 1";
    config.hospital.auto_print_barcode = true;
    config.printer_name = printer.name();
    config.sistem_antrian_url = queue.base_url() + "/";
    store_config(config);

    const auto taken = invoke("ambil_antrian_loket_cmd");
    ASSERT_EQ(taken.exit_code, 0) << taken.out << taken.err;
    const auto reply = common::parse_json(taken.out);
    ASSERT_TRUE(reply && reply->contains("ok")) << taken.out;
    const common::Json& ticket = (*reply)["ok"];
    EXPECT_EQ(ticket["nomor_antrian"], "A-001");
    EXPECT_EQ(ticket["total_menunggu"], 1);
    EXPECT_EQ(std::vector<std::string>({"nomor_antrian", "total_menunggu", "created_at",
                                        "tanggal_format", "jam_format"}),
              [&] {
                  std::vector<std::string> keys;
                  for (const auto& [key, value] : ticket.items()) keys.push_back(key);
                  return keys;
              }());

    const auto job = printer.next_job();
    ASSERT_TRUE(job) << "the admission ticket did not reach the printer\n" << taken.err;
    std::smatch when;
    ASSERT_TRUE(std::regex_search(*job, when, std::regex("Waktu Cetak     : (\\S+) (\\S+)\n")));
    TicketPrintData expected = admission_ticket(config, "A-001", {}, {});
    expected.tgl_registrasi = when[1];
    expected.jam_reg = when[2];
    EXPECT_EQ(*job, build_escpos_ticket(expected));
    EXPECT_NE(taken.err.find("[PRINTER] ✅ Berhasil mengirim " + std::to_string(job->size()) +
                             " bytes ke printer '" + printer.name() + "'"),
              std::string::npos)
        << taken.err;

    // The take announces itself before it loads the configuration, which then takes the
    // technician's file into the store.
    const auto announced = taken.err.find("[VESTRA-BACKEND] 🎫 PROSES AMBIL ANTREAN LOKET ADMISI");
    const auto loaded = taken.err.find("[SECURITY] 🔒 [RELEASE] Mengenkripsi config.json");
    const auto sending = taken.err.find("[VESTRA-BACKEND] Mengirim request ke: ");
    ASSERT_NE(announced, std::string::npos) << taken.err;
    ASSERT_NE(loaded, std::string::npos) << taken.err;
    EXPECT_LT(announced, loaded) << taken.err;
    EXPECT_LT(loaded, sending) << taken.err;

    const auto count = invoke("get_total_antrian_loket_cmd");
    EXPECT_EQ(count.out, "{\"ok\":1}\n") << count.err;
}

}  // namespace
}  // namespace kps::printing
