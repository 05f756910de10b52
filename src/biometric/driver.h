// The kiosk's side of kps-biometric-driver, the program that drives one biometric
// application (find or start it, log the officer in, enter the card number, or minimise it
// after a warm-up). The driver gets the application's word (and "warm-up" for the warm-up form)
// as its arguments and every value on its standard input, a pipe: nothing is quoted into a
// script or written to a file, and no value shows in its environment (/proc/<pid>/environ),
// which stays readable to the user's other programs for the driver's whole life.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "biometric/biometric_app.h"

namespace kps::biometric {

using namespace std::chrono_literals;

// How long a drive may take and how long it waits for its turn.
struct DriveLimits {
    // A driver still running after this is ended, with its process group.
    std::chrono::seconds run_bound = 150s;
    // A drive that cannot get its turn within this fails.
    std::chrono::milliseconds turn_wait = 60s;
};

// What one drive needs; the texts are already trimmed.
struct DriveValues {
    std::string user;
    std::string password;
    std::string card_number;  // empty: the warm-up form
    std::filesystem::path app_path;
};

// $KPS_BIOMETRIC_DRIVER when set, else kps-biometric-driver beside the running program.
std::filesystem::path driver_program();

// The kiosk's environment without any inherited BIOMETRIC_* variable.
std::vector<std::string> driver_environment();

// The driver's standard input: for each value, in this order, "<name> <byte count>\n", its
// bytes and "\n"; the names are user, password, card and app.
std::string driver_input(const DriveValues& values);

// Starts the driver for `app`, in the warm-up form when the card number is empty; fails with "Gagal
// menjalankan otomasi sidik jari: {}" or "Gagal menjalankan otomasi FRISTA: {}" and the system's
// reason.
std::expected<pid_t, std::string> start_driver(BiometricApp app, const DriveValues& values);

// The start failure text of `app` with `reason`.
std::string start_failure_text(BiometricApp app, std::string_view reason);

// Waits for a started driver, at most `bound`, and reaps it. Fails with
// "Otomasi sidik jari gagal (kode: {})" / "Otomasi login FRISTA gagal (kode: {})" when it ends
// with another exit code than 0 (a signal shows as its negative number), and with
// "Otomasi sidik jari dihentikan: tidak selesai dalam {} detik" / "Otomasi login FRISTA
// dihentikan: …" when it was ended at the bound.
std::expected<void, std::string> finish_drive(BiometricApp app, pid_t driver,
                                              std::chrono::seconds bound);

}  // namespace kps::biometric
