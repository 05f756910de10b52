// The stand-in under the name "clipboard.exe": a Windows program of the same Wine session that
// pastes what the session's clipboard holds, as notepad's Control+V would, records
// "clipboard <text>" ("clipboard none" when it holds no text, "clipboard busy" when another
// window keeps it open) and ends.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kps::fake_win {

int read_clipboard();

// The session clipboard's text, read with the clipboard opened for `window` (none: for no
// window): "none" when it holds no text; nothing when another program keeps it open for 2 s.
// Asking for the text makes Wine fetch it from the X clipboard's owner when it has only taken
// up the owner's list of targets.
std::optional<std::wstring> clipboard_text(HWND window);

}  // namespace kps::fake_win
