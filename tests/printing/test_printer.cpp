#include "test_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "run_process.h"

namespace kps::testing {

std::string cups_server() {
    const char* server = std::getenv("CUPS_SERVER");
    if (server == nullptr || *server == '\0') {
        std::fprintf(stderr,
                     "CUPS_SERVER is not set: run the tests through scripts/test, which starts "
                     "the private cupsd (scripts/services/cups.sh)\n");
        std::abort();
    }
    return server;
}

std::string run_cups_tool(const std::vector<std::string>& argv) {
    const auto r = tools::run_process(argv, {{"CUPS_SERVER", cups_server()}});
    if (r.exit_code == 0) return "";
    return r.err.empty() ? "exit code " + std::to_string(r.exit_code) : r.err;
}

TestPrinter::TestPrinter(const std::string& name) : name_(name + "-" + std::to_string(getpid())) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const std::string reason = std::strerror(errno);
        if (listener_ >= 0) close(listener_);
        throw std::runtime_error("test printer: cannot listen on 127.0.0.1: " + reason);
    }
    port_ = ntohs(address.sin_port);
    // The queue is registered before the listener thread starts: a failure here throws with
    // lpadmin's own words while nothing needs joining (the listener's backlog keeps any
    // connection until the thread runs).
    const std::string failure = run_cups_tool(
        {"lpadmin", "-p", name_, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port_)});
    if (!failure.empty()) {
        close(listener_);
        throw std::runtime_error("lpadmin -p " + name_ + ": " + failure);
    }
    thread_ = std::thread([this] { serve(); });
}

TestPrinter::~TestPrinter() {
    run_cups_tool({"lpadmin", "-x", name_});
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
    close(listener_);
}

void TestPrinter::serve() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0) continue;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::string job;
        char buffer[4096];
        ssize_t n;
        while ((n = read(connection, buffer, sizeof buffer)) > 0) {
            job.append(buffer, static_cast<size_t>(n));
        }
        close(connection);
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        arrived_.notify_all();
    }
}

std::optional<std::string> TestPrinter::next_job(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, limit, [this] { return !jobs_.empty(); })) return std::nullopt;
    std::string job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}

}  // namespace kps::testing
