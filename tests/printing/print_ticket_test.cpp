#include "printing/print_ticket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/detached.h"
#include "common/log.h"
#include "printing/ticket_render.h"
#include "run_process.h"
#include "running_process.h"
#include "scoped_env.h"
#include "test_printer.h"

namespace kps::printing {
namespace {

using namespace std::chrono_literals;
using kps::testing::TestPrinter;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

TicketPrintData umum_ticket(const std::string& no_rawat) {
    TicketPrintData t;
    t.nama_rs = "RSUD Sulvaki";
    t.alamat_rs = "Jl. Merdeka No. 1";
    t.no_rawat = no_rawat;
    t.no_reg = "003";
    t.tgl_registrasi = "2026-03-04";
    t.jam_reg = "09:05:07";
    t.no_rkm_medis = "000456";
    t.nm_pasien = "BUDI";
    t.jk = "L";
    t.poli = "POLI UMUM";
    t.dokter = "dr. Sari";
    t.penjab = "UMUM";
    return t;
}

class PrintTicket : public ::testing::Test {
  protected:
    void SetUp() override {
        kps::testing::cups_server();
        env_.unset("LPDEST");
        env_.unset("PRINTER");
    }

  private:
    kps::testing::ScopedEnv env_;
};

TEST_F(PrintTicket, LogsHeaderAndPreviewThenSendsTheStream) {
    TestPrinter printer("kps-print");
    const TicketPrintData ticket = umum_ticket("2026/03/04/000001");
    const std::string stream = build_escpos_ticket(ticket);
    CaptureStdout();
    auto printed = print_ticket(platform::system_spooler(), ticket, printer.name());
    const std::string out = GetCapturedStdout();
    ASSERT_TRUE(printed) << printed.error();
    EXPECT_EQ(out, "=== CETAK TIKET KEROVANA SULVAKI ===\n" + render_ticket_text(ticket) + "\n" +
                       "[PRINTER] ✅ Berhasil mengirim " + std::to_string(stream.size()) +
                       " bytes ke printer '" + printer.name() + "'\n");
    EXPECT_EQ(printer.next_job(), stream);
}

TEST_F(PrintTicket, ThreadsPrintSideBySideAndAFailureIsLoggedOnStandardError) {
    TestPrinter printer("kps-thread");
    ASSERT_TRUE(start_ticket_print_thread(umum_ticket("R-1"), printer.name()));
    ASSERT_TRUE(start_ticket_print_thread(umum_ticket("R-2"), printer.name()));
    ASSERT_TRUE(common::wait_for_detached(tools::kReadyLimit));
    std::vector<std::string> jobs;
    for (int i = 0; i < 2; ++i) {
        auto job = printer.next_job();
        ASSERT_TRUE(job) << "job " << i << " did not arrive";
        jobs.push_back(*job);
    }
    std::sort(jobs.begin(), jobs.end());
    EXPECT_EQ(jobs, (std::vector{build_escpos_ticket(umum_ticket("R-1")),
                                 build_escpos_ticket(umum_ticket("R-2"))}));

    CaptureStdout();
    CaptureStderr();
    ASSERT_TRUE(start_ticket_print_thread(umum_ticket("R-3"), "kps-missing"));
    ASSERT_TRUE(common::wait_for_detached(tools::kReadyLimit));
    const std::string err = GetCapturedStderr();
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(out, "=== CETAK TIKET KEROVANA SULVAKI ===\n" +
                       render_ticket_text(umum_ticket("R-3")) + "\n");
    EXPECT_EQ(err,
              "[PRINTER] ❌ Tiket No. Rawat R-3 gagal dicetak: Printer 'kps-missing' tidak "
              "ditemukan di Windows.\n");
}

// A kiosk's console carries other threads' lines while a ticket is echoed: the heading and
// the preview must stay one block.
TEST_F(PrintTicket, EchoStaysOneBlockWhileOtherThreadsLog) {
    const TicketPrintData ticket = umum_ticket("R-4");
    const std::string block =
        "=== CETAK TIKET KEROVANA SULVAKI ===\n" + render_ticket_text(ticket) + "\n";
    constexpr int kTickets = 40;
    CaptureStdout();
    std::atomic<bool> done{false};
    std::thread chatter([&done] {
        while (!done) {
            common::log_out("[VESTRA-BACKEND] lain");
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < kTickets; ++i) {
        EXPECT_FALSE(print_ticket(platform::system_spooler(), ticket, "kps-missing"));
    }
    done = true;
    chatter.join();
    const std::string out = GetCapturedStdout();
    int whole = 0;
    for (size_t at = out.find(block); at != std::string::npos; at = out.find(block, at + 1)) {
        ++whole;
    }
    EXPECT_EQ(whole, kTickets) << "a ticket's echo was split by another line";
}

// print_ticket_cmd through the real dispatcher, as the page's print button calls it.
class PrintTicketCommand : public PrintTicket {
  protected:
    void SetUp() override {
        PrintTicket::SetUp();
        appdata_ =
            std::filesystem::temp_directory_path() / ("kps-print-cmd-" + std::to_string(getpid()));
        std::filesystem::create_directories(appdata_);
    }
    void TearDown() override { std::filesystem::remove_all(appdata_); }

    tools::ProcessResult invoke(const std::string& args, const std::string& lpdest) {
        std::map<std::string, std::string> env = {{"APPDATA", appdata_.string()},
                                                  {"CUPS_SERVER", kps::testing::cups_server()}};
        if (!lpdest.empty()) env["LPDEST"] = lpdest;
        return tools::run_process({KPS_INVOKE_PATH, "print_ticket_cmd", args}, env);
    }

    std::filesystem::path appdata_;
};

TEST_F(PrintTicketCommand, RepliesWithThePreviewAfterTheDefaultPrinterTookTheTicket) {
    // A fresh kiosk names the printer POS-58, which this spooler lacks: the default takes it.
    TestPrinter printer("kps-cmd");
    const TicketPrintData ticket = umum_ticket("2026/03/04/000009");
    const std::string args = common::dump_compact(common::Json{{"data", ticket}});
    const auto r = invoke(args, printer.name());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, common::dump_compact(common::Json{{"ok", render_ticket_text(ticket)}}) + "\n");
    EXPECT_EQ(printer.next_job(), build_escpos_ticket(ticket));
    // The start line, then (after the configuration loader's own line) the preview.
    const size_t start =
        r.err.find("[VESTRA-BACKEND] Mencetak tiket No. Rawat: 2026/03/04/000009\n");
    ASSERT_NE(start, std::string::npos) << r.err;
    EXPECT_NE(
        r.err.find("=== CETAK TIKET KEROVANA SULVAKI ===\n" + render_ticket_text(ticket) + "\n",
                   start),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("[PRINTER] ⚠️ Printer 'POS-58' tidak ditemukan, beralih ke printer "
                         "default: '" +
                         printer.name() + "'\n"),
              std::string::npos)
        << r.err;
}

TEST_F(PrintTicketCommand, RejectsWithTheSpoolerTextOrTheArgumentText) {
    const std::string ticket = common::dump_compact(common::Json(umum_ticket("R-9")));
    struct Case {
        std::string args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"({"data":)" + ticket + "}", "Printer 'POS-58' tidak ditemukan di Windows."},
        {"{}",
         "invalid args `data` for command `print_ticket_cmd`: command print_ticket_cmd missing "
         "required key data"},
        {R"({"data":{"nama_rs":"RS"}})",
         "invalid args `data` for command `print_ticket_cmd`: missing field `alamat_rs`"},
        {R"({"data":"tiket"})",
         "invalid args `data` for command `print_ticket_cmd`: invalid type: string \"tiket\", "
         "expected struct TicketPrintData"},
    };
    for (const auto& c : cases) {
        const auto r = invoke(c.args, "");
        EXPECT_EQ(r.exit_code, 1) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, common::dump_compact(common::Json{{"error", c.error}}) + "\n") << c.args;
    }
}

}  // namespace
}  // namespace kps::printing
