// Saving each issued SEP in the dated folder tree under the configured SEP folder (as a rule a
// network share), with a local fallback tree "PDF_SEP" in the current folder, on a background
// thread so that the check-in never waits for the file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "pdf/sep_print_data.h"

namespace kps::pdf {

// Whether the folder text begins with a Windows drive ("C:", "d:\\SEP"), which names no
// folder on this system.
bool is_windows_drive_path(std::string_view base);

// Writes the page to <base>/year/care/month/day/<no_sep>.pdf, or, when that fails, to the same
// tree under "PDF_SEP"; returns the path written or the fallback's error text.
std::expected<std::filesystem::path, std::string> generate_sep_pdf(const SepPrintData& data,
                                                                   const std::string& base);

// The thread body: generate_sep_pdf, with a failure that remains after the fallback written
// to standard error. Reports nothing to the page.
void run_sep_pdf_thread(SepPrintData data, std::string base);

// Starts run_sep_pdf_thread on a detached thread that owns the record and the folder text.
// Returns false (and logs why) when no thread can be started; the check-in goes on.
bool start_sep_pdf_thread(SepPrintData data, std::string base);

}  // namespace kps::pdf
