#include "bpjs/lz_string.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kps::bpjs {
namespace {

// The stream's bits in reading order. Each value is written most significant bit first,
// while a code's bits arrive lowest first; storing every value bit-reversed, first bit in the
// lowest position, lets a code be read as one shift and mask.
class BitStream {
  public:
    BitStream(const std::vector<std::uint16_t>& values, int width)
        : words_(values.size() * width / 64 + 2, 0), total_(values.size() * width) {
        std::size_t position = 0;
        for (const std::uint16_t value : values) {
            const std::uint64_t reversed = reverse(value, width);
            words_[position / 64] |= reversed << (position % 64);
            if (position % 64 + width > 64)
                words_[position / 64 + 1] |= reversed >> (64 - position % 64);
            position += width;
        }
    }

    // Reads `count` (at most 32) bits, first bit lowest. False when the stream runs out.
    bool read(int count, std::uint32_t& result) {
        if (position_ + count > total_) return false;
        const std::size_t word = position_ / 64, shift = position_ % 64;
        std::uint64_t bits = words_[word] >> shift;
        if (shift + count > 64) bits |= words_[word + 1] << (64 - shift);
        result = static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << count) - 1));
        position_ += count;
        return true;
    }

  private:
    static std::uint64_t reverse(std::uint16_t value, int width) {
        std::uint64_t out = 0;
        for (int k = 0; k < width; ++k)
            out |= static_cast<std::uint64_t>((value >> k) & 1) << (width - 1 - k);
        return out;
    }

    std::vector<std::uint64_t> words_;
    const std::size_t total_;
    std::size_t position_ = 0;
};

// A dictionary entry is always a stretch of the output already written.
struct Span {
    std::size_t offset;
    std::size_t length;
};

// The output, grown in large steps and written through a cursor.
class Output {
  public:
    explicit Output(std::size_t expected) { grow(std::max<std::size_t>(expected, 64)); }

    std::size_t size() const { return size_; }
    char16_t at(std::size_t index) const { return text_[index]; }
    void push(char16_t unit) {
        reserve(1);
        text_[size_++] = unit;
    }
    // Appends a stretch already written (it never overlaps the end being written).
    void repeat(Span span) {
        reserve(span.length);
        std::copy_n(text_.data() + span.offset, span.length, text_.data() + size_);
        size_ += span.length;
    }
    std::u16string take() {
        text_.resize(size_);
        return std::move(text_);
    }

  private:
    void reserve(std::size_t more) {
        if (size_ + more > text_.size()) grow(std::max(text_.size() * 2, size_ + more));
    }
    // Space beyond size_ is written before it is read, so it is not cleared.
    void grow(std::size_t capacity) {
        text_.resize_and_overwrite(capacity, [](char16_t*, std::size_t n) { return n; });
    }

    std::u16string text_;
    std::size_t size_ = 0;
};

std::optional<std::u16string> decompress(const std::vector<std::uint16_t>& values, int width) {
    if (values.empty()) return std::u16string();
    BitStream bits(values, width);

    std::uint32_t code = 0;
    if (!bits.read(2, code)) return std::nullopt;
    if (code == 2) return std::u16string();
    if (code == 3) return std::nullopt;
    std::uint32_t literal = 0;
    if (!bits.read(code == 0 ? 8 : 16, literal)) return std::nullopt;

    // Entries 0..2 are the control codes and never looked up.
    std::vector<Span> dictionary(3, Span{0, 0});
    dictionary.reserve(values.size() / 2 + 16);
    Output out(values.size() * 4);
    out.push(static_cast<char16_t>(literal));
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
            out.push(static_cast<char16_t>(literal));
            if (--enlarge_in == 0) {
                enlarge_in = 1u << code_bits;
                ++code_bits;
            }
        } else if (code == 2) {
            return out.take();
        } else if (code < dictionary.size()) {
            out.repeat(dictionary[code]);
        } else if (code == dictionary.size()) {
            // The entry being defined: the previous one followed by its own first character.
            out.repeat(previous);
            out.push(out.at(previous.offset));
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
