// Where an SEP's file lies below the SEP folder: year, care type, month, day, then the file
// named after the SEP number, e.g. 2026/RAJAL/08 AGUSTUS/19/<no_sep>.pdf.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "pdf/sep_print_data.h"

namespace kps::pdf {

// The first four bytes of the date as stored; "2026" when it is shorter.
std::string sep_year_folder(std::string_view tgl_sep);

// "RANAP" when the care type mentions "inap" in any case, otherwise "RAJAL".
std::string sep_care_folder(std::string_view jns_rawat);

// "08 AGUSTUS" for 2026-08-19; "{mm} BULAN" for digits that name no month; "08 AGUSTUS" when
// the date has no month where YYYY-MM expects it.
std::string sep_month_folder(std::string_view tgl_sep);

// "19" for 2026-08-19; the last two bytes of a date in another form; "01" for a shorter text.
std::string sep_day_folder(std::string_view tgl_sep);

// One harmless folder or file name made from outside text: separators, drive colons,
// control characters and malformed UTF-8 become '_', and ".", ".." or an empty text become
// underscores, so the name always stays at its own level.
std::string safe_path_part(std::string_view text);

// year/care/month/day/<no_sep>.pdf, each part made safe.
std::filesystem::path sep_relative_path(const SepPrintData& data);

}  // namespace kps::pdf
