// The SatuSehat identity-verification (KYC) page of the hospital's own web server, opened in
// the desktop's default browser outside the kiosk window.
#pragma once

#include <expected>
#include <string>

#include "config/app_config.h"

namespace kps::app {

// "http://{host}:{port}/{folder}/kyc/index.php?&nikagent={nik}". The settings cannot change
// what the address is: the host must be a plain host name or address and the port digits
// (else the "Gagal membuka browser: …" text naming the setting); the folder is escaped as a
// path and the agent's number as a query value.
std::expected<std::string, std::string> satusehat_address(const config::SatuSehatConfig& settings);

// Hands `address` to the desktop opener (xdg-open, as its one argument) and waits for the
// hand-over: until the opener ends, or for a few seconds when it runs the browser itself.
// Fails with "Gagal membuka browser: {}" and the opener's failure.
std::expected<void, std::string> open_in_browser(const std::string& address);

// The command: logs, builds the address from freshly loaded settings and opens it.
std::expected<void, std::string> launch_satusehat();

}  // namespace kps::app
