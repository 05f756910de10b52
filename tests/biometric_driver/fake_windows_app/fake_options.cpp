#include "fake_options.h"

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
        .card_disabled = env(L"KPS_FAKE_BIO_CARD_DISABLED") == L"1",
        .position = position_from(env(L"KPS_FAKE_BIO_AT")),
        .paste_ignoring_box = ignored.substr(0, blank),
        .pastes_to_ignore = blank == std::wstring::npos ? 0 : _wtoi(ignored.c_str() + blank + 1),
        .plain_boxes = env(L"KPS_FAKE_BIO_PLAIN_BOXES") == L"1",
        .filled = env(L"KPS_FAKE_BIO_FILLED")};
}

}  // namespace kps::fake_win
