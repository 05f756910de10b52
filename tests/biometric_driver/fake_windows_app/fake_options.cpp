#include "fake_options.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "fake_log.h"

namespace kps::fake_win {
namespace {

POINT position_from(const std::wstring& text) {
    POINT point{100, 100};
    if (!text.empty()) std::swscanf(text.c_str(), L"%ld,%ld", &point.x, &point.y);
    return point;
}

std::vector<std::wstring> words_of(const std::wstring& text) {
    std::vector<std::wstring> words;
    for (size_t start = 0; start <= text.size();) {
        const size_t comma = std::min(text.find(L',', start), text.size());
        words.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return words;
}

}  // namespace

FakeOptions FakeOptions::from_environment() {
    const std::wstring ignored = env(L"KPS_FAKE_BIO_IGNORE_PASTES");
    const size_t blank = ignored.find(L' ');
    return FakeOptions{
        .start = env(L"KPS_FAKE_BIO_START"),
        .reject = env(L"KPS_FAKE_BIO_REJECT") == L"1",
        .accepted_password = env(L"KPS_FAKE_BIO_PASSWORD"),
        .maximised = env(L"KPS_FAKE_BIO_MAXIMISED") == L"1",
        .same_size = env(L"KPS_FAKE_BIO_SAME_SIZE") == L"1",
        .result_popup = env(L"KPS_FAKE_BIO_RESULT_POPUP") == L"1",
        .no_names = env(L"KPS_FAKE_BIO_NO_NAMES") == L"1",
        .modal_title = env(L"KPS_FAKE_BIO_MODAL"),
        .modal_after = env(L"KPS_FAKE_BIO_MODAL_AFTER"),
        .card_boxes = words_of(env(L"KPS_FAKE_BIO_CARD_BOXES")),
        .position = position_from(env(L"KPS_FAKE_BIO_AT")),
        .second_title = env(L"KPS_FAKE_BIO_SECOND"),
        .paste_ignoring_box = ignored.substr(0, blank),
        .pastes_to_ignore = blank == std::wstring::npos ? 0 : _wtoi(ignored.c_str() + blank + 1),
        .plain_boxes = env(L"KPS_FAKE_BIO_PLAIN_BOXES") == L"1",
        .filled = env(L"KPS_FAKE_BIO_FILLED")};
}

}  // namespace kps::fake_win
