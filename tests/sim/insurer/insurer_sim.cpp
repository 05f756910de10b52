#include "insurer_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/http_client.h"
#include "common/log.h"

namespace kps::sim {
namespace {

[[noreturn]] void fail(std::string_view why) {
    common::log_err("insurer simulator: {}", why);
    std::abort();
}

std::string find_node() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/node";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    fail("node (Node.js) is not on PATH; install the nodejs package");
}

// Starts `argv` with its standard input and output on pipes, its standard error into
// `err_path` when one is given; the child dies with us.
pid_t spawn(const std::vector<std::string>& argv, int& in_fd, int& out_fd,
            const std::string& err_path = "") {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) fail("cannot create pipes");
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) fail("cannot fork");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        if (!err_path.empty()) {
            const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) dup2(err, STDERR_FILENO);
        }
        close(to_child[0]);
        close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        execv(args[0], args.data());
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_fd = to_child[1];
    out_fd = from_child[0];
    return pid;
}

// Reads until end of stream or, when `line_only`, the end of the first line: the program
// decides when that is, however slowly a loaded machine runs it. Only a program that hangs
// without a word is given up on, after two minutes.
std::string read_from(int fd, bool line_only) {
    std::string text;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 120000) <= 0) break;
        const ssize_t n = read(fd, buffer, line_only ? 1 : sizeof buffer);
        if (n <= 0) break;
        if (line_only && buffer[0] == '\n') break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

void write_file(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) fail("cannot write " + path);
}

}  // namespace

InsurerSim::InsurerSim(const Json& fixtures) {
    std::string pattern = std::filesystem::temp_directory_path() / "kps-insurer-sim.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot create a temporary folder");
    dir_ = pattern;
    write_file(dir_ + "/fixtures.json", common::dump_compact(fixtures));
    int in_fd = -1, out_fd = -1;
    pid_ = spawn({find_node(), std::string(KPS_INSURER_SIM_DIR) + "/server.js", "--fixtures",
                  dir_ + "/fixtures.json", "--journal", dir_ + "/journal.jsonl"},
                 in_fd, out_fd, dir_ + "/stderr.log");
    close(in_fd);
    const std::string line = read_from(out_fd, true);
    close(out_fd);
    if (!line.starts_with("listening ")) {
        std::ifstream err_in(dir_ + "/stderr.log");
        std::ostringstream err;
        err << err_in.rdbuf();
        fail("did not start (is `npm ci` done in tests/sim?), said: \"" + line +
             "\", on standard error: \"" + err.str() + "\"");
    }
    port_ = std::atoi(line.c_str() + 10);
}

InsurerSim::~InsurerSim() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string InsurerSim::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void InsurerSim::set_fixtures(const Json& fixtures) {
    common::HttpRequest request;
    request.method = "PUT";
    request.url = url("/__sim/fixtures");
    request.body = common::dump_compact(fixtures);
    auto response = common::http_send(request);
    if (!response || response->status != 200) fail("fixtures not accepted");
}

void InsurerSim::release(std::string_view name) {
    common::HttpRequest request;
    request.method = "POST";
    request.url = url("/__sim/release/" + std::string(name));
    request.body = "";
    auto response = common::http_send(request);
    if (!response || response->status != 200) fail("release not accepted");
}

bool InsurerSim::await_requests(std::string_view path, std::size_t count,
                                std::chrono::milliseconds limit) {
    std::string escaped;
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_') {
            escaped += static_cast<char>(c);
        } else {
            escaped += fmt::format("%{:02X}", c);
        }
    }
    common::HttpRequest request;
    request.url = url(fmt::format("/__sim/await?path={}&count={}", escaped, count));
    request.timeout = limit;
    auto response = common::http_send(request);
    return response && response->status == 200;
}

std::vector<Json> InsurerSim::journal() const {
    std::vector<Json> entries;
    std::ifstream in(dir_ + "/journal.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        if (auto entry = common::parse_json(line)) entries.push_back(std::move(*entry));
    }
    return entries;
}

std::string InsurerSim::encipher(std::string_view payload, std::string_view form,
                                 std::string_view cons_id, std::string_view secret_key,
                                 std::string_view timestamp) {
    int in_fd = -1, out_fd = -1;
    const pid_t pid =
        spawn({find_node(), std::string(KPS_INSURER_SIM_DIR) + "/cipher.js", std::string(form),
               std::string(cons_id), std::string(secret_key), std::string(timestamp)},
              in_fd, out_fd);
    std::string_view rest = payload;
    while (!rest.empty()) {
        const ssize_t n = write(in_fd, rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    close(in_fd);
    std::string out = read_from(out_fd, false);
    close(out_fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("cipher.js failed");
    return out;
}

}  // namespace kps::sim
