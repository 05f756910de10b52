// What the kiosk's launcher hands the driver: the officer's credentials, the card number and
// the application's path, on the driver's standard input (a pipe), never in its environment:
// a process's environment stays readable to the user's other programs (/proc/<pid>/environ)
// for its whole life, a pipe's bytes only to the one that reads them. The card number goes the
// same way: it is the patient's.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kps::biometric_driver {

struct DriverInputs {
    std::string officer_user;
    std::string officer_password;
    std::string card_number;  // empty for the warm-up
    std::string app_path;     // already mapped into the Wine prefix
};

// Decodes the values from `input`: for each, "<name> <byte count>\n", the bytes and "\n"
// (names user, password, card, app; a name given twice keeps its last value, a missing one is
// empty). Fails with a description when the text is not in that form.
std::expected<DriverInputs, std::string> parse_driver_inputs(std::string_view input);

// Reads standard input to its end and decodes it; the read bytes are wiped afterwards.
std::expected<DriverInputs, std::string> read_driver_inputs();

}  // namespace kps::biometric_driver
