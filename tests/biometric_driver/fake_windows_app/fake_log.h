// The fake's record of what it received: lines appended to the Linux file named by
// KPS_FAKE_BIO_LOG, each written and flushed at once so a test can read it while the fake runs.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kps::fake_win {

void record(std::wstring_view line);

// The environment variable's value; empty when it is not set.
std::wstring env(const wchar_t* name);

// The control's text.
std::wstring text_of(HWND window);

}  // namespace kps::fake_win
