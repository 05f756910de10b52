// queue-sim [--port N] [--port-file PATH]: the simulated admission-queue server as a program,
// for browser tests and trying the kiosk by hand. Writes its port to PATH once it listens and
// serves until it is terminated.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "queue_simulator.h"

int main(int argc, char** argv) {
    int port = 0;
    std::string port_file;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--port") {
            port = std::atoi(argv[i + 1]);
        } else if (flag == "--port-file") {
            port_file = argv[i + 1];
        }
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    kps::sim::QueueSimulator sim(port);
    std::printf("queue-sim listening on %s\n", sim.base_url().c_str());
    std::fflush(stdout);
    if (!port_file.empty()) std::ofstream(port_file) << sim.port() << "\n";
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
