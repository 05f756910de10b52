#include "printing/queue_server.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/detached.h"
#include "printing/ticket_render.h"
#include "queue_simulator.h"
#include "running_process.h"
#include "scoped_env.h"
#include "test_printer.h"

namespace kps::printing {
namespace {

using namespace std::chrono_literals;
using sim::QueueReply;
using sim::QueueSimulator;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

config::AppConfig config_for(const std::string& base) {
    config::AppConfig config = config::default_app_config();
    config.sistem_antrian_url = base;
    config.hospital.name = "RSUD Sulvaki";
    config.hospital.address = "Jl. Merdeka No. 1";
    config.hospital.auto_print_barcode = false;
    return config;
}

std::string json_reply(const std::string& data_and_more) {
    return R"({"status":"success",)" + data_and_more + "}";
}

constexpr const char* kCountPath = "/loket/antrian?status=menunggu,skip";

TEST(QueueServerBase, TrailingSlashesGoAndAnAbsentAddressTakesTheBuildDefault) {
    EXPECT_EQ(queue_server_base(config_for("http://10.0.0.5:8080/")), "http://10.0.0.5:8080");
    EXPECT_EQ(queue_server_base(config_for("http://q.local/api///")), "http://q.local/api");
    EXPECT_EQ(queue_server_base(config_for(" http://q.local / ")), " http://q.local / ");
    config::AppConfig absent = config::default_app_config();
    ASSERT_FALSE(absent.sistem_antrian_url);
    EXPECT_TRUE(queue_server_base(absent).starts_with("http://")) << queue_server_base(absent);
}

TEST(CountWaiting, SendsAPlainGetToTheCountAddressWhateverTheTrailingSlashes) {
    QueueSimulator sim;
    for (const std::string slashes : {"", "/", "///"}) {
        sim.script_count({200, json_reply(R"("data":[{"a":1},2,"x"])")});
        auto count = count_waiting(config_for(sim.base_url() + slashes));
        ASSERT_TRUE(count) << count.error();
        EXPECT_EQ(*count, 3);
    }
    for (const auto& request : sim.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, kCountPath);
        EXPECT_EQ(request.body, "");
    }
}

TEST(CountWaiting, AnyWellFormedReplyButASuccessListCountsZero) {
    QueueSimulator sim;
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {json_reply(R"("data":[])"), 0},
        {json_reply(R"("data":["A-001","A-002"])"), 2},
        {R"({"status":"error","data":[1,2,3]})", 0},
        {R"({"status":"SUCCESS","data":[1]})", 0},
        {json_reply(R"("data":{"0":1})"), 0},
        {R"({"status":"success"})", 0},
        {R"([{"status":"success"}])", 0},
        {"42", 0},
    };
    for (const auto& [body, expected] : cases) {
        sim.script_count({200, body});
        auto count = count_waiting(config_for(sim.base_url()));
        ASSERT_TRUE(count) << body << ": " << count.error();
        EXPECT_EQ(*count, expected) << body;
    }
}

TEST(CountWaiting, FailureTexts) {
    QueueSimulator sim;
    const std::string url = sim.base_url() + kCountPath;
    struct Case {
        std::string name;
        QueueReply reply;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"server error",
         {500, R"({"status":"success","data":[]})"},
         "Server Sistem Antrean mengembalikan status HTTP: 500 Internal Server Error"},
        {"status without a phrase",
         {599, ""},
         "Server Sistem Antrean mengembalikan status HTTP: 599 <unknown status code>"},
        {"not JSON",
         {200, "<html>Bad Gateway</html>", "text/html"},
         "Gagal parse response JSON dari Server Antrean: error decoding response body"},
        {"empty body",
         {200, ""},
         "Gagal parse response JSON dari Server Antrean: error decoding response body"},
    };
    for (const auto& c : cases) {
        sim.script_count(c.reply);
        auto count = count_waiting(config_for(sim.base_url()));
        ASSERT_FALSE(count) << c.name;
        EXPECT_EQ(count.error(), c.error) << c.name;
    }
}

TEST(CountWaiting, UnusableAddressesFailWithTheConnectionText) {
    auto empty = count_waiting(config_for(""));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(),
              "Gagal terhubung ke Server Sistem Antrean (/loket/antrian?status=menunggu,skip): "
              "builder error");

    int closed_port;
    {
        QueueSimulator gone;
        closed_port = gone.port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port) + kCountPath;
    auto refused = count_waiting(config_for("http://127.0.0.1:" + std::to_string(closed_port)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Gagal terhubung ke Server Sistem Antrean (" + url +
                                   "): error sending request for url (" + url + ")");
}

TEST(CountWaiting, GivesUpAfterTwoSeconds) {
    QueueSimulator sim;
    const std::string url = sim.base_url() + kCountPath;
    sim.script_count({200, json_reply(R"("data":[])"), "application/json", 2500ms});
    const auto start = std::chrono::steady_clock::now();
    auto slow_head = count_waiting(config_for(sim.base_url()));
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(slow_head);
    EXPECT_EQ(slow_head.error(), "Gagal terhubung ke Server Sistem Antrean (" + url +
                                     "): error sending request for url (" + url + ")");
    // The 2 s time-out: not sooner, and not as late as the 2.5 s reply, which would have been
    // taken. No upper bound on the clock: a loaded machine wakes the caller late.
    EXPECT_GE(waited, 1900ms);

    sim.script_count({200, json_reply(R"("data":[1,2,3,4,5,6])"), "application/json", 0ms, 2500ms});
    auto slow_body = count_waiting(config_for(sim.base_url()));
    ASSERT_FALSE(slow_body);
    EXPECT_EQ(slow_body.error(),
              "Gagal parse response JSON dari Server Antrean: error decoding response body");
}

// The admission ticket as the printer must receive it, with the date and time the kiosk
// stamped on it.
TicketPrintData expected_admission_ticket(const std::string& nomor, const std::string& job) {
    std::smatch when;
    const std::regex line("Waktu Cetak     : (\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})\n");
    TicketPrintData t;
    if (std::regex_search(job, when, line)) {
        t.tgl_registrasi = when[1];
        t.jam_reg = when[2];
    }
    t.nama_rs = "RSUD Sulvaki";
    t.alamat_rs = "Jl. Merdeka No. 1";
    t.no_rawat = "ADMISI-" + nomor;
    t.no_reg = nomor;
    t.no_rkm_medis = "-";
    t.nm_pasien = "ANTRIAN LOKET ADMISI";
    t.poli = "LOKET PENDAFTARAN & ADMISI";
    t.dokter = "PETUGAS ADMISI";
    t.penjab = "LOKET FISIK";
    return t;
}

TEST(TakeQueueNumber, ServerFieldsArePassedOnAndTheKioskClockStampsTheRest) {
    QueueSimulator sim;
    sim.script_take({200, json_reply(R"("message":"ok","data":{"nomor_antrian":"A-007",)"
                                     R"("total_menunggu":4,"created_at":"2026-03-04 09:05:07"})")});
    CaptureStdout();
    auto ticket = take_queue_number(config_for(sim.base_url() + "/"));
    const std::string out = GetCapturedStdout();
    ASSERT_TRUE(ticket) << ticket.error();
    EXPECT_EQ(ticket->nomor_antrian, "A-007");
    EXPECT_EQ(ticket->total_menunggu, 4);
    EXPECT_EQ(ticket->created_at, "2026-03-04 09:05:07");
    EXPECT_TRUE(std::regex_match(
        ticket->tanggal_format,
        std::regex("(Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day, \\d{2} (January|February|March|"
                   "April|May|June|July|August|September|October|November|December) \\d{4}")))
        << ticket->tanggal_format;
    EXPECT_TRUE(std::regex_match(ticket->jam_format, std::regex("\\d{2}:\\d{2}")));

    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/loket/ambil-antrian");
    EXPECT_EQ(requests[0].body, "");
    for (const char* header : {"Content-Type", "Accept", "User-Agent", "Expect"}) {
        EXPECT_EQ(requests[0].headers.count(header), 0u) << header << " is not the kiosk's to send";
    }

    const std::string sep = "[VESTRA-BACKEND] " + std::string(56, '=') + "\n";
    EXPECT_EQ(out,
              sep +
                  "[VESTRA-BACKEND] 🎫 PROSES AMBIL ANTREAN LOKET ADMISI (SERVER GOLANG)...\n"
                  "[VESTRA-BACKEND] Mengirim request ke: " +
                  sim.base_url() +
                  "/loket/ambil-antrian\n"
                  "[VESTRA-BACKEND] ✅ Nomor antrean berhasil dibuat oleh Golang & disiarkan "
                  "via Soketi: A-007\n"
                  "[VESTRA-BACKEND] ℹ️ Auto-print antrean admisi nonaktif (paperless mode). "
                  "Melewati pencetakan otomatis.\n" +
                  sep);
    EXPECT_EQ(common::dump_compact(common::Json(*ticket)),
              R"({"nomor_antrian":"A-007","total_menunggu":4,"created_at":"2026-03-04 09:05:07",)"
              R"("tanggal_format":")" +
                  ticket->tanggal_format + R"(","jam_format":")" + ticket->jam_format + R"("})");
}

TEST(TakeQueueNumber, NumberAloneIsPrintedAsAnAdmissionTicketWhenAutoPrintIsOn) {
    kps::testing::ScopedEnv env;
    env.unset("LPDEST");
    kps::testing::TestPrinter printer("kps-admisi");
    QueueSimulator sim;
    sim.script_take({200, json_reply(R"("data":{"nomor_antrian":"A-012"})")});
    config::AppConfig config = config_for(sim.base_url());
    config.hospital.auto_print_barcode = true;
    config.printer_name = printer.name();

    CaptureStdout();
    auto ticket = take_queue_number(config);
    ASSERT_TRUE(common::wait_for_detached(tools::kReadyLimit));
    const std::string out = GetCapturedStdout();
    ASSERT_TRUE(ticket) << ticket.error();
    EXPECT_EQ(ticket->nomor_antrian, "A-012");
    EXPECT_EQ(ticket->total_menunggu, 1);
    EXPECT_TRUE(std::regex_match(
        ticket->created_at,
        std::regex(
            R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3}|\.\d{6}|\.\d{9})?[+-]\d{2}:\d{2})")))
        << ticket->created_at;
    EXPECT_NE(out.find("[VESTRA-BACKEND] ✅ Struk antrean admisi sedang dicetak ke printer: " +
                       printer.name() + "\n"),
              std::string::npos)
        << out;

    const auto job = printer.next_job();
    ASSERT_TRUE(job) << "no ticket reached the printer";
    EXPECT_EQ(*job, build_escpos_ticket(expected_admission_ticket("A-012", *job)));
    EXPECT_NE(out.find("=== CETAK TIKET KEROVANA SULVAKI ===\n" +
                       render_ticket_text(expected_admission_ticket("A-012", *job)) + "\n"),
              std::string::npos)
        << out;
}

TEST(TakeQueueNumber, WaitingCountIsTakenOnlyAsAWholeNumberThatFits) {
    QueueSimulator sim;
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"5", 5}, {"-2", -2}, {"5.0", 1}, {"\"5\"", 1}, {"null", 1}, {"18446744073709551615", 1}};
    for (const auto& [total, expected] : cases) {
        sim.script_take(
            {200, json_reply(R"("data":{"nomor_antrian":"","total_menunggu":)" + total + "}")});
        CaptureStdout();
        auto ticket = take_queue_number(config_for(sim.base_url()));
        GetCapturedStdout();
        ASSERT_TRUE(ticket) << total << ": " << ticket.error();
        EXPECT_EQ(ticket->total_menunggu, expected) << total;
        EXPECT_EQ(ticket->nomor_antrian, "") << "an empty number is still a number";
    }
}

TEST(TakeQueueNumber, RefusalsAndMalformedReplies) {
    QueueSimulator sim;
    struct Case {
        std::string name;
        QueueReply reply;
        std::string error;
    };
    const std::string offline = ". Silakan lapor ke petugas bahwa server antrian sedang offline.";
    const std::vector<Case> cases = {
        {"refused with a message",
         {200, R"({"status":"error","message":"Loket tutup"})"},
         "Server Antrean: Loket tutup"},
        {"refused with an empty message",
         {200, R"({"status":"failed","message":""})"},
         "Server Antrean: "},
        {"refused without a message",
         {200, R"({"status":"error"})"},
         "Server Antrean: Gagal membuat antrean di server"},
        {"message that is no text",
         {200, R"({"status":"error","message":["x"]})"},
         "Server Antrean: Gagal membuat antrean di server"},
        {"no status",
         {200, R"({"data":{"nomor_antrian":"A-1"}})"},
         "Server Antrean: Gagal membuat antrean di server"},
        {"not an object",
         {200, R"(["success"])"},
         "Server Antrean: Gagal membuat antrean di server"},
        {"success without data",
         {200, R"({"status":"success","message":"ok"})"},
         "Format response server antrean tidak memiliki field 'data'"},
        {"data null", {200, json_reply(R"("data":null)")}, "Nomor antrean kosong dari server"},
        {"number as a number",
         {200, json_reply(R"("data":{"nomor_antrian":12})")},
         "Nomor antrean kosong dari server"},
        {"data a list", {200, json_reply(R"("data":["A-1"])")}, "Nomor antrean kosong dari server"},
        {"server error",
         {503, R"({"status":"success","data":{"nomor_antrian":"A-1"}})"},
         "Server Sistem Antrean mengembalikan status error HTTP: 503 Service Unavailable" +
             offline},
        {"not JSON",
         {200, "Bad Gateway", "text/plain"},
         "Gagal membaca data JSON dari Server Antrean: error decoding response body"},
    };
    for (const auto& c : cases) {
        sim.script_take(c.reply);
        CaptureStdout();
        auto ticket = take_queue_number(config_for(sim.base_url()));
        const std::string out = GetCapturedStdout();
        ASSERT_FALSE(ticket) << c.name;
        EXPECT_EQ(ticket.error(), c.error) << c.name;
        EXPECT_EQ(out.find("✅"), std::string::npos) << c.name << ": " << out;
    }
}

TEST(TakeQueueNumber, UnreachableEmptyOrSlowServerIsReportedOffline) {
    auto offline_text = [](const std::string& url, const std::string& cause) {
        return "Server Sistem Antrean sedang offline atau tidak dapat dihubungi (" + url +
               "). Silakan lapor ke petugas bahwa server antrian sedang offline: " + cause;
    };
    CaptureStdout();
    auto empty = take_queue_number(config_for(""));
    GetCapturedStdout();
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), offline_text("/loket/ambil-antrian", "builder error"));

    QueueSimulator sim;
    const std::string url = sim.base_url() + "/loket/ambil-antrian";
    sim.script_take(
        {200, json_reply(R"("data":{"nomor_antrian":"A-1"})"), "application/json", 4500ms});
    const auto start = std::chrono::steady_clock::now();
    CaptureStdout();
    auto slow_head = take_queue_number(config_for(sim.base_url()));
    GetCapturedStdout();
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(slow_head);
    EXPECT_EQ(slow_head.error(), offline_text(url, "error sending request for url (" + url + ")"));
    // The 4 s time-out: not sooner, and not as late as the 4.5 s reply, which would have been
    // taken. No upper bound on the clock: a loaded machine wakes the caller late.
    EXPECT_GE(waited, 3900ms);

    sim.script_take({200, json_reply(R"("data":{"nomor_antrian":"A-000000001"})"),
                     "application/json", 0ms, 4500ms});
    CaptureStdout();
    auto slow_body = take_queue_number(config_for(sim.base_url()));
    GetCapturedStdout();
    ASSERT_FALSE(slow_body);
    EXPECT_EQ(slow_body.error(),
              "Gagal membaca data JSON dari Server Antrean: error decoding response body");
}

}  // namespace
}  // namespace kps::printing
