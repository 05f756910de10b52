// The file name of the program a process runs, read from /proc.
#pragma once

#include <sys/types.h>

#include <string>

namespace kps::platform {

// The last component of the process's executable path (with its extension, as on disk);
// empty when the process cannot be read (gone, or another user's). A program run under Wine
// shows the Windows executable: for a Wine loader the name is taken from the first word of
// the command line, where Wine puts the Windows program path, split at '/' and '\'.
std::string executable_name(pid_t pid);

}  // namespace kps::platform
