// The stand-in under the name "listener.exe": a Windows program of the same Wine session that
// listens to the session's clipboard (AddClipboardFormatListener) and reads its text whenever it
// changes, with its own window as the clipboard's opener, as a clipboard history tool does. It
// records "listener ready" once it listens, then "listener <text>" for every change ("listener
// none" when it got no text, "listener busy" when another window kept the clipboard open), and
// runs until it is ended.
#pragma once

namespace kps::fake_win {

int listen_to_clipboard();

}  // namespace kps::fake_win
