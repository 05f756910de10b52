// kps-embed-page <dist-dir> <output.cpp> <function>: writes the page build output as a C++
// asset table. Every file becomes one entry keyed by its path with a leading "/"; files with
// identical bytes share one blob; blobs are Brotli-compressed at the highest quality. The
// output is rewritten only when the inputs changed, so an unchanged page costs no rebuild.
#include <brotli/encode.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct InputFile {
    std::string key;
    std::string bytes;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// FNV-1a over every key and content: decides whether the output is still current.
std::string digest(const std::vector<InputFile>& files) {
    std::uint64_t hash = 1469598103934665603ULL;
    auto mix = [&hash](std::string_view data) {
        for (const unsigned char c : data) {
            hash ^= c;
            hash *= 1099511628211ULL;
        }
        hash ^= 0xff;
        hash *= 1099511628211ULL;
    };
    mix("format 1");
    for (const InputFile& file : files) {
        mix(file.key);
        mix(file.bytes);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool compress(const std::string& plain, std::string& out) {
    out.resize(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
    size_t size = out.size();
    const bool ok =
        BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                              plain.size(), reinterpret_cast<const uint8_t*>(plain.data()), &size,
                              reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return ok;
}

// A C++ string literal for a key; octal escapes cannot swallow the characters after them.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        }
    }
    return out + "\"";
}

std::vector<std::string> split_namespace(const std::string& qualified) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t pos; (pos = qualified.find("::", start)) != std::string::npos; start = pos + 2) {
        parts.push_back(qualified.substr(start, pos - start));
    }
    parts.push_back(qualified.substr(start));
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kps-embed-page <dist-dir> <output.cpp> <function>\n");
        return 2;
    }
    const fs::path dist = argv[1];
    const fs::path output = argv[2];
    const std::vector<std::string> name = split_namespace(argv[3]);

    std::error_code error;
    if (!fs::is_directory(dist, error)) {
        std::fprintf(stderr, "kps-embed-page: no page build at %s\n", dist.c_str());
        return 1;
    }
    std::vector<InputFile> files;
    for (const auto& item : fs::recursive_directory_iterator(dist)) {
        if (!item.is_regular_file()) continue;
        files.push_back(
            {"/" + fs::relative(item.path(), dist).generic_string(), read_file(item.path())});
    }
    std::ranges::sort(files, {}, &InputFile::key);
    if (std::ranges::none_of(files, [](const InputFile& f) { return f.key == "/index.html"; })) {
        std::fprintf(stderr, "kps-embed-page: %s has no index.html\n", dist.c_str());
        return 1;
    }

    const std::string stamp = "// kps-embed-page " + digest(files);
    {
        std::ifstream existing(output);
        std::string first_line;
        if (existing && std::getline(existing, first_line) && first_line == stamp) return 0;
    }

    std::map<std::string, size_t> blob_of_content;
    std::vector<std::string> blobs;
    std::vector<size_t> blob_of_file;
    for (const InputFile& file : files) {
        auto [it, added] = blob_of_content.try_emplace(file.bytes, blobs.size());
        if (added) {
            std::string packed;
            if (!compress(file.bytes, packed)) {
                std::fprintf(stderr, "kps-embed-page: cannot compress %s\n", file.key.c_str());
                return 1;
            }
            blobs.push_back(std::move(packed));
        }
        blob_of_file.push_back(it->second);
    }

    std::ostringstream out;
    out << stamp << "\n// Generated from the page build by kps-embed-page; do not edit.\n"
        << "#include <span>\n\n#include \"platform/embedded_asset.h\"\n\nnamespace {\n\n";
    for (size_t b = 0; b < blobs.size(); ++b) {
        out << "constexpr unsigned char blob_" << b << "[] = {";
        for (size_t i = 0; i < blobs[b].size(); ++i) {
            if (i % 24 == 0) out << "\n";
            out << static_cast<unsigned>(static_cast<unsigned char>(blobs[b][i])) << ",";
        }
        out << "\n};\n";
    }
    out << "\nconstexpr kps::platform::EmbeddedAsset table[] = {\n";
    for (size_t f = 0; f < files.size(); ++f) {
        out << "    {" << literal(files[f].key) << ", blob_" << blob_of_file[f] << ", "
            << files[f].bytes.size() << "},\n";
    }
    out << "};\n\n}  // namespace\n\n";
    for (size_t i = 0; i + 1 < name.size(); ++i) out << "namespace " << name[i] << " {\n";
    out << "std::span<const kps::platform::EmbeddedAsset> " << name.back()
        << "() { return table; }\n";
    for (size_t i = 0; i + 1 < name.size(); ++i) out << "}\n";

    const fs::path temporary = output.string() + ".tmp";
    fs::create_directories(output.parent_path(), error);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file) {
            std::fprintf(stderr, "kps-embed-page: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    fs::rename(temporary, output, error);
    if (error) {
        std::fprintf(stderr, "kps-embed-page: cannot write %s: %s\n", output.c_str(),
                     error.message().c_str());
        return 1;
    }
    return 0;
}
