// The stand-in central service as a program, for scripts: serves on
// 127.0.0.1 (the port given with --port, else a free one), prints the port
// on one line, and runs until SIGTERM or SIGINT. The self-test's bad-input
// runs make a path misbehave:
//   --slow <path> <seconds>   answers the path that much later
//   --refuse <path> <status>  answers the path with that HTTP status
//   --silent <path>           never answers the path
// With --official every game server that beats its heart here is told it is
// an official one (the wear run's duffle bags). Its service shop sells the
// self-test fixture's duffle bag. As the local service scripts/run starts:
//   --accounts <file>  keeps the accounts made here in that file
//   --starter-kit      new accounts own the starter weapons and some SP
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/quas_standin/standin.h"

int main(int argc, char** argv)
{
    int port = 0;
    bool official = false;
    bool starter_kit = false;
    std::string accounts_file;
    std::vector<std::pair<std::string, tlntest::StandinFault>> faults;
    auto number = [](const char* text, double low, double high, double& out) {
        char* end = nullptr;
        out = std::strtod(text, &end);
        return end != text && *end == '\0' && out >= low && out <= high;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_path = i + 1 < argc && argv[i + 1][0] == '/';
        double value = 0;
        if (arg == "--port" && i + 1 < argc && number(argv[i + 1], 0, 65535, value)) {
            port = int(value);
            ++i;
        } else if (arg == "--slow" && has_path && i + 2 < argc && number(argv[i + 2], 0, 3600, value)) {
            tlntest::StandinFault fault;
            fault.delay = value;
            faults.emplace_back(argv[i + 1], fault);
            i += 2;
        } else if (arg == "--refuse" && has_path && i + 2 < argc && number(argv[i + 2], 100, 599, value)) {
            tlntest::StandinFault fault;
            fault.status = int(value);
            fault.body = "{\"error\": \"The service is refusing requests.\", \"code\": \"refused\"}";
            fault.content_type = "application/json";
            faults.emplace_back(argv[i + 1], fault);
            i += 2;
        } else if (arg == "--official") {
            official = true;
        } else if (arg == "--starter-kit") {
            starter_kit = true;
        } else if (arg == "--accounts" && i + 1 < argc && argv[i + 1][0] != '\0') {
            accounts_file = argv[++i];
        } else if (arg == "--silent" && has_path) {
            tlntest::StandinFault fault;
            fault.silent = true;
            faults.emplace_back(argv[i + 1], fault);
            ++i;
        } else {
            std::fprintf(stderr, "usage: quas_standin [--port N] [--slow PATH SECONDS] "
                                 "[--refuse PATH STATUS] [--silent PATH] [--official] "
                                 "[--accounts FILE] [--starter-kit]...\n");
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
    for (auto& [path, fault] : faults) standin.set_fault(path, std::move(fault));
    standin.seed_fixture_shop();
    standin.set_starter_kit(starter_kit);
    if (!accounts_file.empty()) {
        std::string error, notice;
        if (!standin.keep_accounts(accounts_file, &error, &notice)) {
            std::fprintf(stderr, "quas_standin: cannot use the accounts file %s: %s\n",
                         accounts_file.c_str(), error.c_str());
            return 1;
        }
        if (!notice.empty())
            std::fprintf(stderr, "quas_standin: the accounts file %s: %s\n", accounts_file.c_str(),
                         notice.c_str());
    }
    if (official) {
        eng::json::Value tier(eng::json::Kind::object);
        tier["tier"] = 2;
        standin.set_heartbeat_reply(tier);
    }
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
