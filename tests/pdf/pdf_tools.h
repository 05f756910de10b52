// The poppler, qpdf and zbar command-line tools, run on a PDF the way a person checking the
// file would, with their answers parsed for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kps::tests {

// Standard output of a tool run; the test fails (with the tool's stderr) when it exits non-zero.
std::string run_tool(const std::vector<std::string>& argv);

// One word of `pdftotext -bbox`, in points with y measured down from the top of the page.
struct PdfWord {
    std::string text;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
std::vector<PdfWord> pdf_words(const std::filesystem::path& pdf);
// The first word equal to `text`; fails the test when there is none.
PdfWord find_word(const std::vector<PdfWord>& words, const std::string& text);
// Every word equal to `text`, top of the page first; fails the test when there is none.
std::vector<PdfWord> find_words(const std::vector<PdfWord>& words, const std::string& text);

// "CODE-128:..." and "QR-Code:..." lines that zbarimg reads from the page rendered at 300 dpi.
std::vector<std::string> decode_symbols(const std::filesystem::path& pdf);

std::string read_file(const std::filesystem::path& path);

}  // namespace kps::tests
