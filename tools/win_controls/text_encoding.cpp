#include "text_encoding.h"

#include <windows.h>

#include <algorithm>

namespace kps::win_controls {

std::optional<std::wstring> wide_from_utf8(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::string reply_field(std::wstring_view text) {
    std::wstring flat(text);
    std::ranges::replace_if(
        flat, [](wchar_t c) { return c == L'\t' || c == L'\r' || c == L'\n'; }, L' ');
    if (flat.empty()) return {};
    const int size = static_cast<int>(flat.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, flat.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, flat.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

}  // namespace kps::win_controls
