// The two renderings of a ticket for a receipt printer of 32 characters a line: the ESC/POS
// byte stream sent as one raw print job, and the plain-text preview of the same ticket
// (written to the log and returned to the page). Both are pure and never fail.
#pragma once

#include <string>

#include "printing/ticket_print_data.h"

namespace kps::printing {

// The printer's byte stream: texts as their UTF-8 bytes, lines ended by LF, a native QR code
// of the visit number, feed and full cut.
std::string build_escpos_ticket(const TicketPrintData& ticket);

// The 32-column preview, fixed indents in place of the printer's centring.
std::string render_ticket_text(const TicketPrintData& ticket);

// A field value as it is put on paper: every control byte (C0 and DEL) becomes a space, so
// that text from a record can never act as a printer command or break a line.
std::string printable_text(std::string_view value);

}  // namespace kps::printing
