// The SEP page writer: one SepPrintData drawn as a one-page A5 landscape PDF and saved to a
// file. Shared by the kiosk (through the dated folder tree) and the sample tool.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "pdf/pdf_writer.h"
#include "pdf/sep_print_data.h"

namespace kps::pdf {

// Draws the page and saves it at `path` (relative paths count from the current folder),
// creating missing folders and replacing a file of that name. The file appears under its name
// only when it is complete: a failed write leaves any earlier file untouched. On success writes
// "[PDF-SEP] ✅ Berhasil menyimpan PDF SEP ke {path}" to standard output.
std::expected<void, std::string> write_sep_pdf(const SepPrintData& data,
                                               const std::filesystem::path& path);

// The page content alone (the document before it is serialised).
PdfDocument build_sep_document(const SepPrintData& data);

// One filled rectangle; position and size in millimetres from the page's lower-left corner.
void draw_filled_rect(PdfLayer& layer, float x, float y, float width, float height);

}  // namespace kps::pdf
