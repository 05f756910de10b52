// Pasting a text into the application's focused box through the X clipboard, so that no typed
// key carries it and every character arrives unchanged, and leaving no copy of it anywhere.
#pragma once

#include <expected>
#include <string>

#include "desktop_steps.h"

namespace kps::biometric_driver {

class WineSessionClipboard;

// Empties the focused box (Control+A, End, Shift+Home, BackSpace: a box that ignores Control+A
// is emptied too) and pastes `value` into it. Nothing for an empty value. Every key goes to the
// application's window. The text is served to the application alone (takes_pastes_for); a
// `secret` is also marked for clipboard managers.
//
// For an application under Wine, `session` is its Wine session's clipboard: Control+V is
// pressed only once the session has taken up the offer; the text is served only after
// Control+V, and never for a program of the session that the Windows helper sees is another
// than the application; after the paste the session's clipboard is emptied as well as the X
// clipboard. A paste the application did not ask for is offered once more, into the box
// emptied again; a paste it took is never made twice.
//
// Done only when the application took the text; why the first offer was not taken when it
// took the second. Fails, with the cause, when its window is not the active one (ensure_active;
// nothing is typed or pasted then) or the second offer was not taken either. The X clipboard
// has no owner afterwards, whatever the outcome.
struct PasteDone {
    std::string first_offer_missed;  // empty when the first offer was taken
};
std::expected<PasteDone, std::string> paste_exact_text(DriverDesktop& desktop, const AppWindow& app,
                                                       const std::string& value,
                                                       bool secret = false,
                                                       WineSessionClipboard* session = nullptr);

}  // namespace kps::biometric_driver
