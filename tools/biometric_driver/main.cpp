// kps-biometric-driver fingerprint|frista [warm-up]: logs the hospital's officer into the
// insurer's biometric application and types the patient's card number into it, or, in the
// warm-up form, leaves it logged in and minimised. The kiosk hands it the officer's user name
// and password, the card number (none for the warm-up) and the application's path on its
// standard input (driver_inputs.h). Exit status 0 on success; 1 with the reason on standard
// error.
#include <chrono>
#include <cstdio>
#include <string_view>

#include "biometric/card_number.h"
#include "drive_lock.h"
#include "drives.h"
#include "timing.h"

namespace {

using namespace kps::biometric_driver;
using namespace std::chrono_literals;

// As long as the kiosk waits for its own turn to drive.
constexpr std::chrono::milliseconds kTurnWait = 60000ms;

int fail(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view app = argc >= 2 ? argv[1] : "";
    const std::string_view form = argc == 3 ? argv[2] : "";
    if ((app != "fingerprint" && app != "frista") || argc > 3 || (argc == 3 && form != "warm-up")) {
        return fail("usage: kps-biometric-driver fingerprint|frista [warm-up]");
    }
    const auto inputs = read_driver_inputs();
    if (!inputs) return fail("kps-biometric-driver: " + inputs.error());
    // Checked before anything starts: only a card number is ever typed into the card box, and
    // a patient's drive never turns into a warm-up.
    const bool warm_up = form == "warm-up";
    if (warm_up ? !inputs->card_number.empty()
                : !kps::biometric::is_card_number(inputs->card_number)) {
        return fail(kps::biometric::kCardNumberRefusal);
    }
    auto desktop = open_desktop();
    if (!desktop) {
        return fail(app == "frista" ? "Jendela FRISTA tidak ditemukan"
                                    : "Jendela aplikasi sidik jari tidak ditemukan");
    }
    const auto turn = take_drive_lock(bound(kTurnWait));
    if (!turn) return fail(turn.error());
    const auto driven =
        app == "frista" ? drive_frista(*desktop, *inputs) : drive_fingerprint(*desktop, *inputs);
    return driven ? 0 : fail(driven.error());
}
