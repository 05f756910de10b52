#include "private_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "run_process.h"
#include "running_process.h"

namespace kps::db::testing {
namespace {

int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("private server: no free port");
    }
    const int port = ntohs(address.sin_port);
    close(fd);
    return port;
}

}  // namespace

PrivateServer::PrivateServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kps-private-db.XXXXXX");
    dir_ = mkdtemp(pattern.data());
    const auto installed = tools::run_process(
        {"mariadb-install-db", "--no-defaults", "--user=root", "--datadir=" + dir_ + "/data",
         "--skip-test-db", "--force", "--auth-root-authentication-method=socket"});
    if (installed.exit_code != 0) {
        throw std::runtime_error("private server: mariadb-install-db failed: " + installed.err);
    }
    port_ = free_port();
    start();
    const auto user = tools::run_process(
        {"mariadb", "--no-defaults", "-S", dir_ + "/sock", "-uroot", "-e",
         "CREATE USER 'kps'@'127.0.0.1' IDENTIFIED BY 'kps-test'; GRANT ALL ON *.* TO "
         "'kps'@'127.0.0.1' WITH GRANT OPTION;"});
    if (user.exit_code != 0) throw std::runtime_error("private server: " + user.err);
}

PrivateServer::~PrivateServer() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void PrivateServer::start() {
    if (pid_ > 0) return;
    const std::vector<std::string> args = {"mariadbd",
                                           "--no-defaults",
                                           "--user=root",
                                           "--datadir=" + dir_ + "/data",
                                           "--socket=" + dir_ + "/sock",
                                           "--pid-file=" + dir_ + "/pid",
                                           "--port=" + std::to_string(port_),
                                           "--bind-address=127.0.0.1",
                                           "--skip-name-resolve",
                                           "--innodb-buffer-pool-size=32M",
                                           "--innodb-flush-log-at-trx-commit=0",
                                           "--log-error=" + dir_ + "/error.log"};
    pid_ = fork();
    if (pid_ == 0) {
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("private server: fork failed");
    // Ready once it answers on its socket; a server that ended gives up at once.
    const auto deadline = std::chrono::steady_clock::now() + tools::kReadyLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("private server ended at start-up, see " + dir_ +
                                     "/error.log");
        }
        const auto ping = tools::run_process(
            {"mariadb", "--no-defaults", "-S", dir_ + "/sock", "-uroot", "-e", "SELECT 1"});
        if (ping.exit_code == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("private server did not answer within " +
                             std::to_string(tools::kReadyLimit.count()) + " s");
}

void PrivateServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

ConnectParams PrivateServer::params() const {
    return ConnectParams{.host = "127.0.0.1",
                         .port = static_cast<std::uint16_t>(port_),
                         .user = "kps",
                         .password = "kps-test",
                         .database = ""};
}

}  // namespace kps::db::testing
