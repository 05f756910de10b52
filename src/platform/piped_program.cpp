#include "platform/piped_program.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace kps::platform {
namespace {

using namespace std::chrono_literals;

std::string os_error(int code) {
    return fmt::format("{} (os error {})", std::strerror(code), code);
}

// Milliseconds left until `deadline` for poll, at least 0.
int poll_wait(PipedProgram::Deadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000));
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end this process: the
// signal is blocked on this thread while it writes, and one that the write raised is taken
// back before it is unblocked.
class SigpipeHeld {
  public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
        sigset_t pending;
        sigpending(&pending);
        already_pending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;
    ~SigpipeHeld() {
        if (raised_ && !already_pending_) {
            const timespec now{};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    void raised() { raised_ = true; }

  private:
    sigset_t pipe_{};
    sigset_t before_{};
    bool already_pending_ = false;
    bool raised_ = false;
};

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

std::expected<PipedProgram, std::string> PipedProgram::start(
    const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    if (argv.empty()) return std::unexpected(os_error(EINVAL));
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return std::unexpected(os_error(errno));
    if (pipe2(output, O_CLOEXEC) != 0) {
        const int error = errno;
        close(input[0]);
        close(input[1]);
        return std::unexpected(os_error(error));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // No signal blocked and the default dispositions, whatever the calling thread has set, so
    // that the program can always be ended.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    if (started != 0) {
        close(input[1]);
        close(output[0]);
        return std::unexpected(os_error(started));
    }
    fcntl(input[1], F_SETFL, O_NONBLOCK);
    fcntl(output[0], F_SETFL, O_NONBLOCK);
    return PipedProgram(pid, input[1], output[0]);
}

PipedProgram::PipedProgram(PipedProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      input_(std::exchange(other.input_, -1)),
      output_(std::exchange(other.output_, -1)),
      pending_(std::move(other.pending_)) {}

PipedProgram& PipedProgram::operator=(PipedProgram&& other) noexcept {
    if (this != &other) {
        end(0ms);
        pid_ = std::exchange(other.pid_, -1);
        input_ = std::exchange(other.input_, -1);
        output_ = std::exchange(other.output_, -1);
        pending_ = std::move(other.pending_);
    }
    return *this;
}

PipedProgram::~PipedProgram() {
    end(0ms);
}

bool PipedProgram::write(std::string_view bytes, Deadline deadline) {
    if (input_ < 0) return false;
    SigpipeHeld held;
    while (!bytes.empty()) {
        const ssize_t written = ::write(input_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN) {
            if (errno == EPIPE) held.raised();
            return false;
        }
        pollfd ready{input_, POLLOUT, 0};
        if (poll(&ready, 1, poll_wait(deadline)) <= 0 &&
            std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> PipedProgram::read_line(Deadline deadline) {
    if (output_ < 0) return std::nullopt;
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        std::array<char, 4096> chunk;
        const ssize_t count = ::read(output_, chunk.data(), chunk.size());
        if (count > 0) {
            pending_.append(chunk.data(), static_cast<size_t>(count));
            continue;
        }
        if (count == 0) return std::nullopt;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        pollfd ready{output_, POLLIN, 0};
        poll(&ready, 1, poll_wait(deadline));
    }
}

void PipedProgram::end(std::chrono::milliseconds grace) {
    close_fd(input_);
    if (pid_ > 0) {
        const auto deadline = std::chrono::steady_clock::now() + grace;
        for (;;) {
            const pid_t ended = waitpid(pid_, nullptr, WNOHANG);
            if (ended < 0 && errno == EINTR) continue;
            if (ended != 0) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    pid_ = -1;
    close_fd(output_);
    pending_.clear();
}

}  // namespace kps::platform
