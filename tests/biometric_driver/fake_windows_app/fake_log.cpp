#include "fake_log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kps::fake_win {

std::wstring env(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? value : L"";
}

std::wstring text_of(HWND handle) {
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(handle)) + 1);
    const int length = GetWindowTextW(handle, text.data(), static_cast<int>(text.size()));
    return std::wstring(text.data(), length > 0 ? length : 0);
}

void record(std::wstring_view line) {
    // Wine shows the Linux file system as drive Z:.
    std::wstring path = env(L"KPS_FAKE_BIO_LOG");
    if (path.empty()) return;
    std::ranges::replace(path, L'/', L'\\');
    std::wstring text(line);
    text += L'\n';
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    FILE* file = _wfopen((L"Z:" + path).c_str(), L"ab");
    if (file == nullptr) return;
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fclose(file);
}

}  // namespace kps::fake_win
