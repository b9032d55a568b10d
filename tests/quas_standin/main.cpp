// The stand-in central service as a program, for scripts: serves on
// 127.0.0.1 (the port given with --port, else a free one), prints the port
// on one line, and runs until SIGTERM or SIGINT.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/quas_standin/standin.h"

int main(int argc, char** argv)
{
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: quas_standin [--port N]\n");
            return 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocked before the serving threads start, so they inherit the mask and
    // only sigwait below sees the signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tlntest::QuasStandin standin;
    if (!standin.start(port)) {
        std::fprintf(stderr, "quas_standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("%d\n", standin.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&signals, &sig);
    standin.stop();
    return 0;
}
