// A patient's BPJS card number as the biometric applications take it: exactly 13 ASCII
// digits. Checked by the kiosk where a launch receives it and again by the driver, before
// anything is started or typed: any other text (blank, shorter, longer, letters, control
// characters) would be typed into the application's card box as it is. Header-only: the
// driver program shares it.
#pragma once

#include <algorithm>
#include <string_view>

namespace kps::biometric {

inline constexpr std::string_view kCardNumberRefusal = "Nomor kartu BPJS harus 13 digit angka.";

inline bool is_card_number(std::string_view text) {
    return text.size() == 13 &&
           std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace kps::biometric
