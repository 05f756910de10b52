#include "printing/print_ticket.h"

#include "common/detached.h"
#include "common/log.h"
#include "config/app_config.h"
#include "printing/raw_print.h"
#include "printing/ticket_render.h"

namespace kps::printing {

std::expected<void, std::string> print_ticket(const platform::Spooler& spooler,
                                              const TicketPrintData& ticket,
                                              const std::string& printer_name) {
    // Heading and preview go out as one write, so no other thread's line splits the ticket.
    // The preview ends with two blank lines; the log line adds a third.
    common::log_out("=== CETAK TIKET KEROVANA SULVAKI ===\n" + render_ticket_text(ticket));
    return print_raw_to_printer(spooler, printer_name, build_escpos_ticket(ticket));
}

std::expected<std::string, std::string> print_ticket_cmd(const TicketPrintData& ticket) {
    common::log_out("[VESTRA-BACKEND] Mencetak tiket No. Rawat: {}",
                    printable_text(ticket.no_rawat));
    const config::AppConfig config = config::load_app_config();
    std::string preview = render_ticket_text(ticket);
    auto printed = print_ticket(platform::system_spooler(), ticket, config.printer_name);
    if (!printed) return std::unexpected(std::move(printed.error()));
    return preview;
}

void run_ticket_print_thread(TicketPrintData ticket, std::string printer_name) {
    auto printed = print_ticket(platform::system_spooler(), ticket, printer_name);
    if (!printed) {
        common::log_err("[PRINTER] ❌ Tiket No. Rawat {} gagal dicetak: {}",
                        printable_text(ticket.no_rawat), printed.error());
    }
}

bool start_ticket_print_thread(const TicketPrintData& ticket, const std::string& printer_name) {
    return common::start_detached([ticket, printer_name]() mutable {
        run_ticket_print_thread(std::move(ticket), std::move(printer_name));
    });
}

}  // namespace kps::printing
