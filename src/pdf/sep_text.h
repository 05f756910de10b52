// The texts of the SEP page that are derived from the record: dates, the hospital line, the
// city line and the signature text of the QR code, and the width estimate used for centring.
#pragma once

#include <string>
#include <string_view>

#include "pdf/sep_print_data.h"

namespace kps::pdf {

// Removes white space (blanks, tabs, line breaks and the other Unicode white space) at both ends.
std::string_view trim_white_space(std::string_view text);

// "2026-08-19" (trimmed, optionally followed by more text) becomes "19/08/2026"; any other text
// comes back trimmed.
std::string format_tanggal_sep(std::string_view date);

// The hospital line under the heading: the name, led by "RUMAH SAKIT" unless it already is.
std::string format_nama_rs(std::string_view nama_rs);

// The city line of the signature text: "Kabupaten/Kota {}" unless the text already names one.
std::string format_kota(std::string_view kabupaten);

// The text carried by the QR code: where, by whom and when the SEP was signed electronically.
std::string sep_signature_text(const SepPrintData& data);

// Estimated width in millimetres of `text` in Helvetica at `size_pt`, from fixed per-character
// factors rather than the font's metrics, so that centred texts sit where the form expects.
float estimate_text_width(std::string_view text, float size_pt, bool bold);

}  // namespace kps::pdf
