// Finding and ending running programs by the name of their executable, from /proc.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace kps::platform {

// A program's name as the desktop lists it: the executable's file name lower-cased, with a
// ".exe" ending dropped ("After.exe" and "after" are both "after").
std::string program_name(std::string_view executable);

// The program name of a running process; empty when it cannot be read.
std::string program_name_of(pid_t pid);

// The processes (other than this one) whose program name is `name` (lower case) and that run
// on this process's X server, however their DISPLAY spells it (x_server_of_display): a program
// started on another server (another desktop session of the computer) shows no window here
// and is none of this session's business. Without DISPLAY every process of that name counts.
std::vector<pid_t> processes_named(std::string_view name);

// Ends those processes at once (SIGKILL); a process that has gone meanwhile is skipped.
void kill_processes_named(std::string_view name);

}  // namespace kps::platform
