// The user's documents folder as the XDG user-directories file names it, always absolute.
#pragma once

#include <filesystem>

namespace kps::platform {

// XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), with
// "$HOME" expanded; else ~/Documents. The home folder is $HOME, else the account's home.
std::filesystem::path documents_folder();

}  // namespace kps::platform
