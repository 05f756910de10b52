// Where a technician's stick shows up on this Linux build: the mounted volumes directly under
// /media/<user>/, /run/media/<user>/ and /mnt/, taken in that order and alphabetically within
// each, in place of the drive letters D: to Z: (at most 23 volumes).
#pragma once

#include <filesystem>
#include <vector>

namespace kps::config {

// The bases searched for volumes. KPS_VOLUME_ROOTS (folders separated by ":") replaces the
// built-in list, for machines that mount removable media elsewhere; set but empty, no
// volume is searched.
std::vector<std::filesystem::path> volume_bases();

// The volume roots in search order.
std::vector<std::filesystem::path> technician_volume_roots();

}  // namespace kps::config
