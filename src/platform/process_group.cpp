#include "platform/process_group.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace kps::platform {
namespace {

using namespace std::chrono_literals;

// Time a group gets to end on SIGTERM (releasing keys or a selection it holds) before SIGKILL.
constexpr auto kTermGrace = 1s;
constexpr auto kPollInterval = 10ms;

// True once the leader has ended; it is left unreaped (a zombie keeps its pid, and so the
// group's id, from being reused while the group is still being ended).
bool has_ended(pid_t pid) {
    siginfo_t info{};
    while (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR) return true;  // not our child any more: nothing left to wait for
    }
    return info.si_pid == pid;
}

bool wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (has_ended(pid)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

ProgramExit reap(pid_t pid) {
    int status = 0;
    pid_t ended = 0;
    do {
        ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    return ended == pid ? ProgramExit::from_wait_status(status) : ProgramExit{};
}

}  // namespace

std::optional<ProgramExit> wait_or_end_group(pid_t pid, std::chrono::milliseconds limit) {
    if (wait_until(pid, std::chrono::steady_clock::now() + limit)) return reap(pid);
    kill(-pid, SIGTERM);
    wait_until(pid, std::chrono::steady_clock::now() + kTermGrace);
    // Whatever is left of the group, the leader included, while its id is still reserved.
    kill(-pid, SIGKILL);
    reap(pid);
    return std::nullopt;
}

}  // namespace kps::platform
