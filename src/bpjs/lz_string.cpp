#include "bpjs/lz_string.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "bpjs/text_encoding.h"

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
    // `value`'s lowest `width` bits (6 or 16) in reverse order.
    static std::uint64_t reverse(std::uint16_t value, int width) {
        static constexpr auto bytes = [] {
            std::array<std::uint8_t, 256> table{};
            for (int v = 0; v < 256; ++v)
                for (int k = 0; k < 8; ++k)
                    if (v & (1 << k)) table[v] |= static_cast<std::uint8_t>(1 << (7 - k));
            return table;
        }();
        const std::uint64_t sixteen =
            (std::uint64_t{bytes[value & 0xFF]} << 8) | bytes[(value >> 8) & 0xFF];
        return sixteen >> (16 - width);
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

// The output, grown in large steps and written through a cursor. Unit is char16_t for
// UTF-16 code units, or char for UTF-8 bytes.
template <typename Unit>
class Output {
  public:
    explicit Output(std::size_t expected) { grow(std::max<std::size_t>(expected, 64)); }

    std::size_t size() const { return size_; }
    Unit at(std::size_t index) const { return text_[index]; }
    void push(Unit unit) {
        reserve(1);
        text_[size_++] = unit;
    }
    // Appends `length` units of a stretch already written (never overlapping the end).
    void repeat(std::size_t offset, std::size_t length) {
        reserve(length);
        Unit* to = text_.data() + size_;
        const Unit* from = text_.data() + offset;
        // Entries are mostly a few characters long: a plain loop beats a library call.
        if (length <= 16) {
            for (std::size_t k = 0; k < length; ++k) to[k] = from[k];
        } else {
            std::copy_n(from, length, to);
        }
        size_ += length;
    }
    std::basic_string<Unit> take() {
        text_.resize(size_);
        return std::move(text_);
    }

  private:
    void reserve(std::size_t more) {
        if (size_ + more > text_.size()) grow(std::max(text_.size() * 2, size_ + more));
    }
    // Space beyond size_ is written before it is read, so it is not cleared.
    void grow(std::size_t capacity) {
        text_.resize_and_overwrite(capacity, [](Unit*, std::size_t n) { return n; });
    }

    std::basic_string<Unit> text_;
    std::size_t size_ = 0;
};

// Writes characters as UTF-16 code units, any 16-bit value included.
struct Utf16Writer {
    Output<char16_t> out;

    bool literal(std::uint32_t unit) {
        out.push(static_cast<char16_t>(unit));
        return true;
    }
    // Length of the character that starts at `offset`, in units.
    std::size_t first_length(std::size_t) const { return 1; }
};

// Writes characters straight as UTF-8. A literal surrogate half cannot be written this way
// (its pair may come from another entry); the writer then gives up.
struct Utf8Writer {
    Output<char> out;

    bool literal(std::uint32_t unit) {
        if (unit < 0x80) {
            out.push(static_cast<char>(unit));
        } else if (unit < 0x800) {
            out.push(static_cast<char>(0xC0 | (unit >> 6)));
            out.push(static_cast<char>(0x80 | (unit & 0x3F)));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        } else {
            out.push(static_cast<char>(0xE0 | (unit >> 12)));
            out.push(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            out.push(static_cast<char>(0x80 | (unit & 0x3F)));
        }
        return true;
    }
    std::size_t first_length(std::size_t offset) const {
        const auto lead = static_cast<unsigned char>(out.at(offset));
        return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    }
};

enum class Outcome { Done, Broken, NeedsUtf16 };

// The LZ-string decompression proper, writing through `writer`.
template <typename Writer>
Outcome decompress(const std::vector<std::uint16_t>& values, int width, Writer& writer) {
    if (values.empty()) return Outcome::Done;
    BitStream bits(values, width);

    std::uint32_t code = 0;
    if (!bits.read(2, code)) return Outcome::Broken;
    if (code == 2) return Outcome::Done;
    if (code == 3) return Outcome::Broken;
    std::uint32_t literal = 0;
    if (!bits.read(code == 0 ? 8 : 16, literal)) return Outcome::Broken;

    // Entries 0..2 are the control codes and never looked up.
    std::vector<Span> dictionary(3, Span{0, 0});
    // Every code adds at most two entries; past the first few hundred entries a code takes
    // at least nine bits, so this is seldom outgrown.
    dictionary.reserve(values.size() * width / 4 + 16);
    if (!writer.literal(literal)) return Outcome::NeedsUtf16;
    Span previous{0, writer.out.size()};
    dictionary.push_back(previous);

    std::uint32_t enlarge_in = 4;
    int code_bits = 3;
    for (;;) {
        if (!bits.read(code_bits, code)) return Outcome::Broken;
        const std::size_t start = writer.out.size();
        if (code == 0 || code == 1) {
            // A literal: it becomes an entry of its own and is written out as that entry.
            if (!bits.read(code == 0 ? 8 : 16, literal)) return Outcome::Broken;
            if (!writer.literal(literal)) return Outcome::NeedsUtf16;
            dictionary.push_back({start, writer.out.size() - start});
            if (--enlarge_in == 0) {
                enlarge_in = 1u << code_bits;
                ++code_bits;
            }
        } else if (code == 2) {
            return Outcome::Done;
        } else if (code < dictionary.size()) {
            const Span entry = dictionary[code];
            writer.out.repeat(entry.offset, entry.length);
        } else if (code == dictionary.size()) {
            // The entry being defined: the previous one followed by its own first character.
            writer.out.repeat(previous.offset, previous.length);
            writer.out.repeat(previous.offset, writer.first_length(previous.offset));
        } else {
            return Outcome::Broken;
        }
        const Span current{start, writer.out.size() - start};
        // The previous entry and the first character of this one stand next to each other.
        dictionary.push_back({previous.offset, previous.length + writer.first_length(start)});
        previous = current;
        if (--enlarge_in == 0) {
            enlarge_in = 1u << code_bits;
            ++code_bits;
        }
    }
}

// Decompresses to UTF-8 directly; through UTF-16 only when the stream holds surrogate halves.
std::optional<std::string> decompress_to_text(const std::vector<std::uint16_t>& values, int width) {
    Utf8Writer utf8{Output<char>(values.size() * 8)};
    switch (decompress(values, width, utf8)) {
        case Outcome::Done:
            return utf8.out.take();
        case Outcome::Broken:
            return std::nullopt;
        case Outcome::NeedsUtf16:
            break;
    }
    Utf16Writer utf16{Output<char16_t>(values.size() * 4)};
    if (decompress(values, width, utf16) != Outcome::Done) return std::nullopt;
    return utf16_to_utf8_lossy(utf16.out.take());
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

std::optional<std::string> lz_decompress_uri_component(std::string_view text) {
    auto table = kUriValues;
    table[' '] = table['+'];
    return decompress_to_text(six_bit_values(text, table), 6);
}

std::optional<std::string> lz_decompress_base64(std::string_view text) {
    return decompress_to_text(six_bit_values(text, kBase64Values), 6);
}

std::optional<std::string> lz_decompress_raw(std::u16string_view text) {
    return decompress_to_text(std::vector<std::uint16_t>(text.begin(), text.end()), 16);
}

}  // namespace kps::bpjs
