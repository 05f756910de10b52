#include "pdf_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "run_process.h"

namespace kps::tests {
namespace {

std::string unescape_html(std::string text) {
    const std::pair<std::string, std::string> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

}  // namespace

std::string run_tool(const std::vector<std::string>& argv) {
    const auto result = kps::tools::run_process(argv);
    EXPECT_EQ(result.exit_code, 0) << argv[0] << " failed: " << result.err;
    return result.out;
}

std::vector<PdfWord> pdf_words(const std::filesystem::path& pdf) {
    const std::string html = run_tool({"pdftotext", "-bbox", pdf.string(), "-"});
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
         it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        words.push_back({unescape_html(m[5]), std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                         std::stod(m[4])});
    }
    return words;
}

PdfWord find_word(const std::vector<PdfWord>& words, const std::string& text) {
    return find_words(words, text).front();
}

std::vector<PdfWord> find_words(const std::vector<PdfWord>& words, const std::string& text) {
    std::vector<PdfWord> found;
    for (const auto& w : words) {
        if (w.text == text) found.push_back(w);
    }
    if (found.empty()) {
        ADD_FAILURE() << "no word \"" << text << "\" on the page";
        found.emplace_back();
    }
    std::sort(found.begin(), found.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.y_min < b.y_min; });
    return found;
}

std::vector<std::string> decode_symbols(const std::filesystem::path& pdf) {
    const std::filesystem::path png_base = pdf.parent_path() / (pdf.stem().string() + "-page");
    run_tool({"pdftoppm", "-r", "300", "-png", "-singlefile", pdf.string(), png_base.string()});
    const auto result = kps::tools::run_process({"zbarimg", "-q", "-Sdisable", "-Scode128.enable",
                                                 "-Sqrcode.enable", png_base.string() + ".png"});
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace kps::tests
