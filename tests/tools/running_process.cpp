#include "running_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "run_process.h"

namespace kps::tools {

RunningProcess::RunningProcess(const std::vector<std::string>& argv,
                               const std::map<std::string, std::string>& env,
                               const std::optional<std::string>& input) {
    std::vector<std::string> env_lines = environment_with(env);
    std::vector<char*> envp = c_strings(env_lines);
    std::vector<std::string> args = argv;
    std::vector<char*> argp = c_strings(args);

    int out_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    const int in = input ? filled_pipe(*input) : -1;
    if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    const int rc = posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (in >= 0) close(in);
    close(out_pipe[1]);
    if (rc != 0) {
        pid_ = -1;
        close(out_pipe[0]);
        return;
    }
    out_ = out_pipe[0];
}

RunningProcess::~RunningProcess() {
    if (pid_ > 0 && !exit_code_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
}

bool RunningProcess::read_more(std::chrono::milliseconds limit) {
    if (out_ < 0) return false;
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(limit.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
        close(out_);
        out_ = -1;
        return false;
    }
    pending_.append(buffer, static_cast<size_t>(n));
    for (size_t newline; (newline = pending_.find('\n')) != std::string::npos;) {
        lines_.push_back(pending_.substr(0, newline));
        pending_.erase(0, newline + 1);
    }
    return true;
}

std::optional<std::string> RunningProcess::wait_for_line(std::string_view prefix,
                                                         std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        for (; scanned_ < lines_.size(); ++scanned_) {
            if (lines_[scanned_].starts_with(prefix)) return lines_[scanned_++];
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (!read_more(left) && out_ < 0) return std::nullopt;
    }
}

std::optional<int> RunningProcess::wait_exit(std::chrono::milliseconds limit) {
    if (exit_code_ || pid_ <= 0) return exit_code_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exit_code_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Keep reading so a chatty program never blocks on a full pipe.
        if (!read_more(std::chrono::milliseconds(20))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace kps::tools
