#include "platform/process_group.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace kps::platform {
namespace {

using namespace std::chrono_literals;

// Time a group gets to end on SIGTERM (releasing keys or a selection it holds) before SIGKILL.
constexpr auto kTermGrace = 1s;
constexpr auto kPollInterval = 10ms;

std::string os_error(int code) {
    return fmt::format("{} (os error {})", std::strerror(code), code);
}

std::vector<char*> c_strings(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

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
    ProgramExit exit;
    if (ended == pid && WIFEXITED(status)) exit.code = WEXITSTATUS(status);
    if (ended == pid && WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
    return exit;
}

}  // namespace

std::expected<pid_t, std::string> start_group_leader(const std::vector<std::string>& argv,
                                                     const std::vector<std::string>& env) {
    if (argv.empty()) return std::unexpected(os_error(EINVAL));
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> envp = c_strings(env);

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    // Its own group, so that ending it at the bound also ends whatever it started there.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    // The helper starts with no signal blocked and the default dispositions, whatever the
    // calling thread has set, so that it can always be asked to end.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int started =
        posix_spawn(&pid, args[0], &setup.actions, &setup.attributes, args.data(), envp.data());
    if (started != 0) return std::unexpected(os_error(started));
    return pid;
}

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
