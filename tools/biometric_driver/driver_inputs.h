// What the kiosk's launcher hands the driver: the officer's credentials, the card number and
// the application's path, in environment variables that the driver takes out of its own
// environment before it starts anything (the application never sees the password).
#pragma once

#include <string>

namespace kps::biometric_driver {

struct DriverInputs {
    std::string officer_user;      // BIOMETRIC_OFFICER_USER
    std::string officer_password;  // BIOMETRIC_OFFICER_PASSWORD
    std::string card_number;       // BIOMETRIC_CARD_NUMBER; empty: warm-up
    std::string app_path;          // BIOMETRIC_APP_PATH, already mapped into the Wine prefix
};

// Reads the four variables and removes every BIOMETRIC_* variable from this process's
// environment; the password's bytes are overwritten first, in place.
DriverInputs take_driver_inputs();

}  // namespace kps::biometric_driver
