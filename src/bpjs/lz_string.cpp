#include "bpjs/lz_string.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kps::bpjs {
namespace {

// Reads bits most significant first from a sequence of values of `width` bits each.
class BitReader {
  public:
    BitReader(const std::vector<std::uint16_t>& values, int width)
        : values_(values), top_(1u << (width - 1)), mask_(top_) {}

    // Reads `count` bits into an integer, first bit lowest. False when the stream runs out.
    bool read(int count, std::uint32_t& result) {
        result = 0;
        for (int k = 0; k < count; ++k) {
            if (index_ >= values_.size()) return false;
            if (values_[index_] & mask_) result |= 1u << k;
            mask_ >>= 1;
            if (mask_ == 0) {
                mask_ = top_;
                ++index_;
            }
        }
        return true;
    }

  private:
    const std::vector<std::uint16_t>& values_;
    const std::uint32_t top_;
    std::uint32_t mask_;
    std::size_t index_ = 0;
};

// A dictionary entry is always a stretch of the output already written.
struct Span {
    std::size_t offset;
    std::size_t length;
};

std::optional<std::u16string> decompress(const std::vector<std::uint16_t>& values, int width) {
    std::u16string out;
    if (values.empty()) return out;
    BitReader bits(values, width);

    std::uint32_t code = 0;
    if (!bits.read(2, code)) return std::nullopt;
    if (code == 2) return out;
    if (code == 3) return std::nullopt;
    std::uint32_t literal = 0;
    if (!bits.read(code == 0 ? 8 : 16, literal)) return std::nullopt;

    // Entries 0..2 are the control codes and never looked up.
    std::vector<Span> dictionary(3, Span{0, 0});
    dictionary.reserve(values.size() / 2 + 16);
    out.reserve(values.size() * 2);
    out.push_back(static_cast<char16_t>(literal));
    dictionary.push_back({0, 1});
    Span previous{0, 1};

    std::uint32_t enlarge_in = 4;
    int code_bits = 3;
    for (;;) {
        if (!bits.read(code_bits, code)) return std::nullopt;
        const std::size_t start = out.size();
        if (code == 0 || code == 1) {
            // A literal: it becomes an entry of its own and is written out as that entry.
            if (!bits.read(code == 0 ? 8 : 16, literal)) return std::nullopt;
            dictionary.push_back({start, 1});
            out.push_back(static_cast<char16_t>(literal));
            if (--enlarge_in == 0) {
                enlarge_in = 1u << code_bits;
                ++code_bits;
            }
        } else if (code == 2) {
            return out;
        } else if (code < dictionary.size()) {
            const Span entry = dictionary[code];
            out.append(out, entry.offset, entry.length);
        } else if (code == dictionary.size()) {
            // The entry being defined: the previous one followed by its own first character.
            out.append(out, previous.offset, previous.length);
            out.push_back(out[previous.offset]);
        } else {
            return std::nullopt;
        }
        const Span current{start, out.size() - start};
        // The previous entry and the first character of this one stand next to each other.
        dictionary.push_back({previous.offset, previous.length + 1});
        previous = current;
        if (--enlarge_in == 0) {
            enlarge_in = 1u << code_bits;
            ++code_bits;
        }
    }
}

constexpr std::array<std::int8_t, 128> alphabet_values(std::string_view alphabet) {
    std::array<std::int8_t, 128> table{};
    for (auto& v : table) v = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kUriValues =
    alphabet_values("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-$");
constexpr auto kBase64Values =
    alphabet_values("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");

std::vector<std::uint16_t> six_bit_values(std::string_view text,
                                          const std::array<std::int8_t, 128>& table) {
    std::vector<std::uint16_t> values;
    values.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 128) continue;
        const std::int8_t value = table[byte];
        if (value >= 0) values.push_back(static_cast<std::uint16_t>(value));
    }
    return values;
}

}  // namespace

std::optional<std::u16string> lz_decompress_uri_component(std::string_view text) {
    auto table = kUriValues;
    table[' '] = table['+'];
    return decompress(six_bit_values(text, table), 6);
}

std::optional<std::u16string> lz_decompress_base64(std::string_view text) {
    return decompress(six_bit_values(text, kBase64Values), 6);
}

std::optional<std::u16string> lz_decompress_raw(std::u16string_view text) {
    return decompress(std::vector<std::uint16_t>(text.begin(), text.end()), 16);
}

}  // namespace kps::bpjs
