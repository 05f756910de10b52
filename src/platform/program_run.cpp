#include "platform/program_run.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace kps::platform {
namespace {

std::string os_error(int code) {
    return fmt::format("{} (os error {})", std::strerror(code), code);
}

// posix_spawn's C handles, released on every path.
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

// A pipe filled with the whole input before the program starts, its writing end closed: the
// program reads the bytes and then the end, and a program that ends early cannot make a write
// fail (or raise SIGPIPE) here. This process's reading end is closed when the setup ends.
struct InputPipe {
    int read_end = -1;
    InputPipe() = default;
    InputPipe(const InputPipe&) = delete;
    InputPipe& operator=(const InputPipe&) = delete;
    ~InputPipe() {
        if (read_end >= 0) close(read_end);
    }
    std::expected<void, std::string> fill(const std::string& bytes) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(os_error(errno));
        read_end = ends[0];
        fcntl(ends[1], F_SETFL, O_NONBLOCK);
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = write(ends[1], bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int error = n < 0 && errno != EAGAIN ? errno : EMSGSIZE;
                close(ends[1]);
                return std::unexpected(os_error(error));
            }
            written += static_cast<size_t>(n);
        }
        close(ends[1]);
        return {};
    }
};

}  // namespace

std::expected<pid_t, std::string> start_program(const std::vector<std::string>& argv,
                                                const ProgramOptions& options) {
    if (argv.empty()) return std::unexpected(os_error(EINVAL));
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    SpawnSetup setup;
    InputPipe input;
    if (options.input) {
        if (auto filled = input.fill(*options.input); !filled)
            return std::unexpected(filled.error());
        posix_spawn_file_actions_adddup2(&setup.actions, input.read_end, 0);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (!options.keep_output) {
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The program may outlive the wait (a browser started by the opener): it keeps none of
    // this process's other files, sockets or pipes open.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (!options.working_dir.empty()) {
        posix_spawn_file_actions_addchdir_np(&setup.actions, options.working_dir.c_str());
    }
    // The program starts with no signal blocked and the default dispositions, whatever the
    // calling thread has set, so that it can always be asked to end.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.own_session) flags |= POSIX_SPAWN_SETSID;
    if (options.own_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&setup.attributes, 0);
    }
    posix_spawnattr_setflags(&setup.attributes, flags);

    std::vector<char*> env;
    if (options.environment) {
        for (const std::string& entry : *options.environment) {
            env.push_back(const_cast<char*>(entry.c_str()));
        }
        env.push_back(nullptr);
    }
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, args.data(),
                                     options.environment ? env.data() : environ);
    if (started != 0) return std::unexpected(os_error(started));
    return pid;
}

ProgramExit ProgramExit::from_wait_status(int status) {
    ProgramExit exit;
    if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
    return exit;
}

std::expected<std::optional<ProgramExit>, std::string> run_program(
    const std::vector<std::string>& argv, std::chrono::milliseconds limit,
    const ProgramOptions& options) {
    auto started = start_program(argv, options);
    if (!started) return std::unexpected(started.error());
    const pid_t pid = *started;

    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) return std::unexpected(os_error(errno));
        if (std::chrono::steady_clock::now() >= deadline) {
            try {
                std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
            } catch (const std::system_error&) {
                // Without a reaper the child is collected when the kiosk ends; it still runs.
            }
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ProgramExit::from_wait_status(status);
}

}  // namespace kps::platform
