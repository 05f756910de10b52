#include "printing/queue_server.h"

#include <fmt/format.h>

#include <chrono>
#include <limits>

#include "common/http_client.h"
#include "common/log.h"
#include "printing/build_settings.h"
#include "printing/print_ticket.h"

namespace kps::printing {
namespace {

using common::Json;
using namespace std::chrono_literals;

constexpr std::string_view kSeparator =
    "[VESTRA-BACKEND] ========================================================";

// One exchange with the queue server. The body is read only for a 2xx status; a failure
// while reading it is a body failure (HttpError::Kind::Body), not a send failure.
std::expected<common::HttpResponse, common::HttpError> exchange(common::HttpRequest request) {
    std::string body;
    auto head = common::http_stream(
        request, [](const common::HttpResponse& r) { return r.status >= 200 && r.status < 300; },
        [&body](std::string_view chunk) {
            body.append(chunk);
            return true;
        });
    if (!head) return std::unexpected(head.error());
    head->body = std::move(body);
    return head;
}

bool is_success(long status) {
    return status >= 200 && status < 300;
}

// "503 Service Unavailable"; a code without a standard phrase gets a stand-in.
std::string status_text(long status) {
    const std::string_view phrase = common::http_reason_phrase(status);
    return fmt::format("{} {}", status, phrase.empty() ? "<unknown status code>" : phrase);
}

constexpr std::string_view kNotJson = "error decoding response body";

}  // namespace

std::string queue_server_base(const config::AppConfig& config) {
    std::string base = config.sistem_antrian_url ? *config.sistem_antrian_url
                                                 : std::string(build::kQueueServerUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::expected<std::int64_t, std::string> count_waiting(const config::AppConfig& config) {
    common::HttpRequest request;
    request.method = "GET";
    request.url = queue_server_base(config) + "/loket/antrian?status=menunggu,skip";
    request.timeout = 2s;
    auto reply = exchange(request);
    if (!reply && reply.error().kind != common::HttpError::Kind::Body) {
        return std::unexpected(fmt::format("Gagal terhubung ke Server Sistem Antrean ({}): {}",
                                           request.url, reply.error().text));
    }
    if (reply && !is_success(reply->status)) {
        return std::unexpected(fmt::format("Server Sistem Antrean mengembalikan status HTTP: {}",
                                           status_text(reply->status)));
    }
    const auto json = reply ? common::parse_json(reply->body) : std::nullopt;
    if (!json) {
        return std::unexpected(fmt::format("Gagal parse response JSON dari Server Antrean: {}",
                                           reply ? kNotJson : reply.error().text));
    }
    if (common::string_at(*json, "status") != "success") return 0;
    const auto data = json->find("data");
    if (data == json->end() || !data->is_array()) return 0;
    return static_cast<std::int64_t>(data->size());
}

std::expected<AntrianLoketTicket, std::string> take_queue_number(const config::AppConfig& config) {
    common::log_out(kSeparator);
    common::log_out("[VESTRA-BACKEND] 🎫 PROSES AMBIL ANTREAN LOKET ADMISI (SERVER GOLANG)...");
    common::HttpRequest request;
    request.method = "POST";
    request.url = queue_server_base(config) + "/loket/ambil-antrian";
    request.body = "";
    request.timeout = 4s;
    common::log_out("[VESTRA-BACKEND] Mengirim request ke: {}", request.url);

    auto reply = exchange(request);
    if (!reply && reply.error().kind != common::HttpError::Kind::Body) {
        return std::unexpected(fmt::format(
            "Server Sistem Antrean sedang offline atau tidak dapat dihubungi ({}). Silakan lapor "
            "ke petugas bahwa server antrian sedang offline: {}",
            request.url, reply.error().text));
    }
    if (reply && !is_success(reply->status)) {
        return std::unexpected(fmt::format(
            "Server Sistem Antrean mengembalikan status error HTTP: {}. Silakan lapor ke petugas "
            "bahwa server antrian sedang offline.",
            status_text(reply->status)));
    }
    const auto json = reply ? common::parse_json(reply->body) : std::nullopt;
    if (!json) {
        return std::unexpected(fmt::format("Gagal membaca data JSON dari Server Antrean: {}",
                                           reply ? kNotJson : reply.error().text));
    }
    if (common::string_at(*json, "status") != "success") {
        const auto message = common::string_at(*json, "message");
        return std::unexpected(fmt::format("Server Antrean: {}",
                                           message ? *message : "Gagal membuat antrean di server"));
    }
    const auto data = json->find("data");
    if (data == json->end()) {
        return std::unexpected("Format response server antrean tidak memiliki field 'data'");
    }
    const auto nomor = common::string_at(*data, "nomor_antrian");
    if (!nomor) return std::unexpected("Nomor antrean kosong dari server");

    AntrianLoketTicket ticket;
    ticket.nomor_antrian = *nomor;
    ticket.total_menunggu = 1;
    if (const auto total = data->find("total_menunggu"); total != data->end()) {
        // Unsigned values are integers to the JSON library too; only those that fit count.
        if (total->is_number_unsigned()) {
            const auto value = total->get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                ticket.total_menunggu = static_cast<std::int64_t>(value);
            }
        } else if (total->is_number_integer()) {
            ticket.total_menunggu = total->get<std::int64_t>();
        }
    }
    ticket.created_at = common::string_at(*data, "created_at").value_or("");

    const common::ClockReading now = std::chrono::system_clock::now();
    ticket.tanggal_format = common::local_long_date(now);
    ticket.jam_format = common::local_text(now, "%H:%M");
    if (ticket.created_at.empty()) ticket.created_at = common::local_rfc3339(now);

    common::log_out(
        "[VESTRA-BACKEND] ✅ Nomor antrean berhasil dibuat oleh Golang & disiarkan via Soketi: {}",
        ticket.nomor_antrian);
    const common::ClockReading date_reading = std::chrono::system_clock::now();
    const TicketPrintData paper = admission_ticket(config, ticket.nomor_antrian, date_reading,
                                                   std::chrono::system_clock::now());
    if (!config.hospital.auto_print_barcode) {
        common::log_out(
            "[VESTRA-BACKEND] ℹ️ Auto-print antrean admisi nonaktif (paperless mode). Melewati "
            "pencetakan otomatis.");
    } else if (start_ticket_print_thread(paper, config.printer_name)) {
        common::log_out("[VESTRA-BACKEND] ✅ Struk antrean admisi sedang dicetak ke printer: {}",
                        config.printer_name);
    } else {
        // The number is taken all the same; the patient can still be called from the screen.
        common::log_err("[VESTRA-BACKEND] ❌ Struk antrean admisi {} tidak dicetak.",
                        ticket.nomor_antrian);
    }
    common::log_out(kSeparator);
    return ticket;
}

std::expected<std::int64_t, std::string> get_total_antrian_loket_cmd() {
    return count_waiting(config::load_app_config());
}

std::expected<AntrianLoketTicket, std::string> ambil_antrian_loket_cmd() {
    return take_queue_number(config::load_app_config());
}

}  // namespace kps::printing
