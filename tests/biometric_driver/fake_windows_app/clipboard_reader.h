// The stand-in under the name "clipboard.exe": a Windows program of the same Wine session that
// pastes what the session's clipboard holds, as notepad's Control+V would, records
// "clipboard <text>" ("clipboard none" when it holds no text, "clipboard busy" when another
// window keeps it open) and ends.
#pragma once

namespace kps::fake_win {

int read_clipboard();

}  // namespace kps::fake_win
