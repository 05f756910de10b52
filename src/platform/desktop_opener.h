// Handing an address to the desktop's default handler (the browser for web addresses, the mail
// or phone program for mailto: and tel:): the desktop opener `xdg-open` is started with the
// address as its one argument, never through a shell, and not waited for.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kps::platform {

// True for the addresses that page links may open outside the kiosk window: a non-empty
// address beginning with "http://", "https://", "mailto:" or "tel:".
bool is_external_link(std::string_view address);

// Starts the desktop opener for `address`. Fails with the system's reason when the opener
// cannot be started; what the opener then does is not followed.
std::expected<void, std::string> open_with_desktop(const std::string& address);

}  // namespace kps::platform
