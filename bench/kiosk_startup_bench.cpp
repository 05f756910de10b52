// Start-up cost of the kiosk program on its own Xvfb display:
//   first_paint   time from starting the process until the screen shows the painted page
//                 (more than two distinct colours where the empty view shows one),
//   rss_*_MB      resident memory 3 s later, idle on the home screen: the kiosk process, its
//                 web content and network processes, and their sum; pss_total_MB counts shared
//                 library pages once instead of once per process, anon_total_MB is the
//                 processes' own (anonymous) memory alone.
// Each iteration closes the window the way a window manager does and waits for the exit.
// Waits end on what they wait for; kReadyLimit only gives up on a hang. A start that never
// paints fails the run (exit status 1) with its cause: the kiosk's exit and last error line,
// or the bound that ran out.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "running_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Set when an iteration failed, so that the run ends with a failure status.
bool g_failed = false;

pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& extra_env,
            int keep_fd = -1, const std::string& stderr_path = "/dev/null") {
    // `extra_env` entries replace the inherited ones of the same name (a program reads the
    // first, so a DISPLAY of the caller's would otherwise win over the private one).
    const auto name_of = [](const std::string& line) { return line.substr(0, line.find('=')); };
    std::vector<std::string> env_lines;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string line = *e;
        const bool replaced = std::ranges::any_of(
            extra_env, [&](const std::string& extra) { return name_of(extra) == name_of(line); });
        if (!replaced) env_lines.push_back(line);
    }
    env_lines.insert(env_lines.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& line : env_lines) envp.push_back(line.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&actions, keep_fd, 3);
    pid_t pid = -1;
    posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A private Xvfb for the whole run.
struct Display {
    pid_t pid = -1;
    std::string name;
    ::Display* x = nullptr;

    Display() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                    {}, fds[1]);
        close(fds[1]);
        char number[16] = {};
        const ssize_t n = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (n <= 0) return;
        name = ":" + std::string(number, static_cast<size_t>(n - 1));
        x = XOpenDisplay(name.c_str());
    }
    ~Display() {
        if (x != nullptr) XCloseDisplay(x);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

size_t distinct_colours(::Display* x) {
    const Window root = DefaultRootWindow(x);
    XImage* image = XGetImage(x, root, 0, 0, 1280, 800, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    std::set<unsigned long> colours;
    for (int y = 0; y < 800 && colours.size() < 8; y += 4) {
        for (int x0 = 0; x0 < 1280 && colours.size() < 8; x0 += 4) {
            colours.insert(XGetPixel(image, x0, y));
        }
    }
    XDestroyImage(image);
    return colours.size();
}

std::map<std::string, long> status_fields(pid_t pid, const std::set<std::string>& names) {
    std::map<std::string, long> fields;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream parts(line);
        if (parts >> key >> value && names.contains(key)) fields[key] = value;
    }
    return fields;
}

long pss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("Pss:")) return std::atol(line.c_str() + 4);
    }
    return 0;
}

std::vector<pid_t> children(pid_t parent) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const auto close_paren = stat.rfind(')');
        if (close_paren == std::string::npos) continue;
        std::istringstream rest(stat.substr(close_paren + 2));
        char state;
        pid_t ppid;
        if (rest >> state >> ppid && ppid == parent) found.push_back(std::stoi(name));
    }
    return found;
}

std::string comm(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

Window find_window(::Display* x, const std::string& title) {
    Window root_return, parent_return, *kids = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root_return, &parent_return, &kids, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(x, kids[i], &name) && name != nullptr) {
                if (title == name) found = kids[i];
                XFree(name);
            }
        }
        if (kids != nullptr) XFree(kids);
    }
    return found;
}

void close_window(::Display* x, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
}

// The last non-empty line of a file, or an empty text.
std::string last_line(const fs::path& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

// Why a kiosk that has not painted gives up: its end (from waitpid's status) or the bound.
std::string no_paint_cause(std::optional<int> status, const fs::path& stderr_path) {
    std::string cause;
    if (!status) {
        cause = "the kiosk did not paint within " +
                std::to_string(kps::tools::kReadyLimit.count()) + " s";
    } else if (WIFEXITED(*status)) {
        cause = "the kiosk ended with exit code " + std::to_string(WEXITSTATUS(*status)) +
                " before it painted";
    } else {
        cause = "the kiosk was ended by signal " + std::to_string(WTERMSIG(*status)) +
                " before it painted";
    }
    const std::string said = last_line(stderr_path);
    if (!said.empty()) cause += "; its last error line: " + said;
    return cause;
}

void BM_KioskStartup(benchmark::State& state) {
    Display display;
    if (display.x == nullptr) {
        state.SkipWithError("cannot start Xvfb");
        return;
    }
    const fs::path home =
        fs::temp_directory_path() / ("kps-startup-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    const fs::path stderr_path = home / "kiosk-stderr.log";
    std::map<std::string, double> totals;
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t kiosk =
            spawn({KPS_KIOSK_PATH},
                  {"DISPLAY=" + display.name, "XDG_DATA_HOME=" + (home / "data").string(),
                   "XDG_CACHE_HOME=" + (home / "cache").string(), "NO_AT_BRIDGE=1"},
                  -1, stderr_path.string());
        bool painted = false;
        std::optional<int> ended;
        while (Clock::now() - start < kps::tools::kReadyLimit) {
            if (distinct_colours(display.x) > 2) {
                painted = true;
                break;
            }
            int status = 0;
            if (waitpid(kiosk, &status, WNOHANG) == kiosk) {
                ended = status;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto first_paint = Clock::now() - start;
        if (!painted) {
            if (!ended) {
                kill(kiosk, SIGKILL);
                waitpid(kiosk, nullptr, 0);
            }
            g_failed = true;
            state.SkipWithError(no_paint_cause(ended, stderr_path).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(first_paint).count());

        std::this_thread::sleep_for(std::chrono::seconds(3));
        double total = 0, pss = 0, anon = 0;
        for (const pid_t pid : [&] {
                 auto all = children(kiosk);
                 all.insert(all.begin(), kiosk);
                 return all;
             }()) {
            auto fields = status_fields(pid, {"VmRSS:", "RssAnon:"});
            const double rss = fields["VmRSS:"] / 1024.0;
            anon += fields["RssAnon:"] / 1024.0;
            const std::string name = comm(pid);
            const std::string key = pid == kiosk                          ? "rss_kiosk_MB"
                                    : name.starts_with("WebKitWebProces") ? "rss_web_MB"
                                    : name.starts_with("WebKitNetworkPr") ? "rss_network_MB"
                                                                          : "rss_other_MB";
            totals[key] += rss;
            total += rss;
            pss += pss_kb(pid) / 1024.0;
        }
        totals["rss_total_MB"] += total;
        totals["pss_total_MB"] += pss;
        totals["anon_total_MB"] += anon;

        const Window window = find_window(display.x, "KEROVANA PASIEN SULVAKI");
        if (window != 0) close_window(display.x, window);
        const auto closed = Clock::now();
        int status = 0;
        while (waitpid(kiosk, &status, WNOHANG) == 0) {
            if (Clock::now() - closed >= kps::tools::kReadyLimit) {
                kill(kiosk, SIGKILL);
                waitpid(kiosk, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    for (const auto& [name, sum] : totals) {
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    }
    fs::remove_all(home);
}
BENCHMARK(BM_KioskStartup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
