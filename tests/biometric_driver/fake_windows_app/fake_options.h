// How a test asks the fake to behave, through its environment (Wine passes the Linux
// environment to Windows programs):
//   KPS_FAKE_BIO_START=dashboard   starts logged in; =hidden runs without any window
//   KPS_FAKE_BIO_REJECT=1          refuses every login
//   KPS_FAKE_BIO_PASSWORD=<p>      refuses a login with any other password
//   KPS_FAKE_BIO_MAXIMISED=1       shows the main window maximised
//   KPS_FAKE_BIO_SAME_SIZE=1       the fingerprint dashboard keeps the login form's size
//   KPS_FAKE_BIO_RESULT_POPUP=1    FRISTA's dashboard comes with its result pop-up
//   KPS_FAKE_BIO_NO_NAMES=1        the controls do not tell their names
//   KPS_FAKE_BIO_MODAL=<title>     the fingerprint dashboard comes with a modal login window of
//                                  that title over it, its main window disabled
//   KPS_FAKE_BIO_MODAL_AFTER=<ms>  that modal window opens <ms> after the dashboard shows;
//                                  =card: when the card box gets a text
//   KPS_FAKE_BIO_CARD_BOXES=<state>[,<state>]   the fingerprint dashboard's card boxes, all named
//                                  txtpsnoka, in that order: usable (the default), hidden or
//                                  disabled
//   KPS_FAKE_BIO_AT=<x>,<y>        the fingerprint main window opens at x,y of the screen
//   KPS_FAKE_BIO_SECOND=<title>    the fingerprint application also shows a second top-level
//                                  window of that title, with no controls, where its main window
//                                  opens (above it)
//   KPS_FAKE_BIO_IGNORE_PASTES=<box> <n>   the box ignores its first n pastes
//   KPS_FAKE_BIO_PLAIN_BOXES=1     the boxes ignore Control+A, as Windows' own EDIT box does
//   KPS_FAKE_BIO_FILLED=<text>     FRISTA's user box and card box open holding that text, as
//                                  the last officer and patient left them
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kps::fake_win {

struct FakeOptions {
    std::wstring start;
    bool reject = false;
    std::wstring accepted_password;  // empty: any
    bool maximised = false;
    bool same_size = false;
    bool result_popup = false;
    bool no_names = false;
    std::wstring modal_title;  // empty: no modal window
    std::wstring modal_after;  // empty: with the dashboard
    std::vector<std::wstring> card_boxes;
    POINT position{100, 100};
    std::wstring second_title;  // empty: no second window
    std::wstring paste_ignoring_box;
    int pastes_to_ignore = 0;
    bool plain_boxes = false;
    std::wstring filled;

    static FakeOptions from_environment();

    bool accepts(const std::wstring& password) const {
        return !reject && (accepted_password.empty() || password == accepted_password);
    }
};

}  // namespace kps::fake_win
