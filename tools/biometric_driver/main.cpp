// kps-biometric-driver fingerprint|frista: logs the hospital's officer into the insurer's
// biometric application and types the patient's card number into it, or, with an empty card
// number, leaves it logged in and minimised (warm-up). Started by the kiosk with its values in
// BIOMETRIC_OFFICER_USER, BIOMETRIC_OFFICER_PASSWORD, BIOMETRIC_CARD_NUMBER and
// BIOMETRIC_APP_PATH. Exit status 0 on success; 1 with the reason on standard error.
#include <chrono>
#include <cstdio>
#include <string_view>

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
    // Taken out of the environment before anything is started.
    const DriverInputs inputs = take_driver_inputs();
    const std::string_view app = argc == 2 ? argv[1] : "";
    if (app != "fingerprint" && app != "frista") {
        return fail("usage: kps-biometric-driver fingerprint|frista");
    }
    const auto turn = take_drive_lock(bound(kTurnWait));
    if (!turn) return fail(turn.error());
    auto desktop = open_desktop();
    if (!desktop) {
        return fail(app == "frista" ? "Jendela FRISTA tidak ditemukan"
                                    : "Jendela aplikasi sidik jari tidak ditemukan");
    }
    const auto driven =
        app == "frista" ? drive_frista(*desktop, inputs) : drive_fingerprint(*desktop, inputs);
    return driven ? 0 : fail(driven.error());
}
