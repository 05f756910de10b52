// Printing a ticket: the one printing routine, the body of print_ticket_cmd, and the detached
// thread that prints a ticket automatically after a check-in or a queue number.
#pragma once

#include <expected>
#include <string>

#include "platform/spooler.h"
#include "printing/ticket_print_data.h"

namespace kps::printing {

// Logs the header line and the ticket's text preview, then sends the printer stream as one raw
// job to `printer_name` (blank: the default printer).
std::expected<void, std::string> print_ticket(const platform::Spooler& spooler,
                                              const TicketPrintData& ticket,
                                              const std::string& printer_name);

// print_ticket_cmd: prints on the configured printer and replies with the text preview, or
// fails with the spooler's text.
std::expected<std::string, std::string> print_ticket_cmd(const TicketPrintData& ticket);

// Body of the automatic print thread. The result goes nowhere but the log: a failure is
// written to standard error, since no caller is left to hear it.
void run_ticket_print_thread(TicketPrintData ticket, std::string printer_name);

// Starts run_ticket_print_thread on a detached thread with its own copies and returns at once.
// False when no thread could be started (already logged); the ticket is then not printed.
bool start_ticket_print_thread(const TicketPrintData& ticket, const std::string& printer_name);

}  // namespace kps::printing
