// The stand-in central service as a program, for scripts: serves on
// 127.0.0.1 (the port given with --port, else a free one), prints the port
// on one line, and runs until SIGTERM or SIGINT. The self-test's bad-input
// runs make a path misbehave:
//   --slow <path> <seconds>   answers the path that much later
//   --refuse <path> <status>  answers the path with that HTTP status
//   --silent <path>           never answers the path
// With --official every game server that beats its heart here is told it is
// an official one (the wear run's duffle bags). Its service shop sells the
// self-test fixture's duffle bag. The tests and the self-test add:
//   --dev-routes       the development paths (/v1/dev/...), which take no
//                      token, and the built-in account of the token
//                      "standin-token"; scripts/run never passes it
// As the local service scripts/run starts:
//   --accounts <file>  keeps the accounts made here in that file, one service
//                      per file (local_service.h): while another service
//                      holds it, says so and ends with status 3; writes its
//                      address beside it. Refused (status 1) unless its
//                      folder is the user's own with no permission for
//                      anyone else, and its files the user's own
//   --users <file>     with --accounts: stops by itself, as if terminated,
//                      once no process holds a shared lock on that file
//   --starter-kit      new accounts own the starter weapons and some SP
// What the player must hear of (an accounts entry set aside) goes to stderr
// before the port, on lines beginning "quas_standin: notice: ", which
// scripts/run shows; the other lines there are for the log.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "tests/quas_standin/local_service.h"
#include "tests/quas_standin/standin.h"

namespace {

// How often a service watching its users looks whether any are left.
constexpr long users_look_ns = 250'000'000;

} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    bool official = false;
    bool starter_kit = false;
    bool dev_routes = false;
    std::string accounts_file, users_file;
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
        } else if (arg == "--users" && i + 1 < argc && argv[i + 1][0] != '\0') {
            users_file = argv[++i];
        } else if (arg == "--dev-routes") {
            dev_routes = true;
        } else if (arg == "--silent" && has_path) {
            tlntest::StandinFault fault;
            fault.silent = true;
            faults.emplace_back(argv[i + 1], fault);
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: quas_standin [--port N] [--slow PATH SECONDS] "
                         "[--refuse PATH STATUS] [--silent PATH] [--official] "
                         "[--dev-routes] [--accounts FILE [--users FILE]] [--starter-kit]...\n");
            return 2;
        }
    }
    if (!users_file.empty() && accounts_file.empty()) {
        std::fprintf(stderr, "quas_standin: --users goes with --accounts\n");
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocked before the serving threads start, so they inherit the mask and
    // only the wait below sees the signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The lock before anything reads or writes the accounts file or its
    // neighbours, so a second service changes nothing of the first's.
    if (!accounts_file.empty()) {
        std::string error = tlntest::folder_refusal(accounts_file);
        if (error.empty()) error = tlntest::file_refusal(accounts_file, true);
        if (!error.empty()) {
            std::fprintf(stderr, "quas_standin: cannot use the accounts file %s: %s\n",
                         accounts_file.c_str(), error.c_str());
            return 1;
        }
        const tlntest::AccountsLock lock = tlntest::lock_accounts(accounts_file, &error);
        if (lock == tlntest::AccountsLock::held) {
            std::fprintf(
                stderr,
                "quas_standin: another local service is using the accounts file %s "
                "(its address is in %s): use that one, or stop it before starting another\n",
                accounts_file.c_str(), tlntest::accounts_address_path(accounts_file).c_str());
            return 3;
        }
        if (lock == tlntest::AccountsLock::failed) {
            std::fprintf(stderr, "quas_standin: cannot lock the accounts file %s: %s\n",
                         accounts_file.c_str(), error.c_str());
            return 1;
        }
    }
    tlntest::UsersWatch users;
    if (!users_file.empty()) {
        std::string error;
        if (!users.open(users_file, &error)) {
            std::fprintf(stderr, "quas_standin: %s\n", error.c_str());
            return 1;
        }
    }

    tlntest::QuasStandin standin;
    for (auto& [path, fault] : faults) standin.set_fault(path, std::move(fault));
    standin.seed_fixture_shop();
    standin.set_starter_kit(starter_kit);
    if (dev_routes)
        standin.enable_dev_routes();
    else
        standin.drop_builtin_account();
    if (!accounts_file.empty()) {
        std::string error, notice;
        if (!standin.keep_accounts(accounts_file, &error, &notice)) {
            std::fprintf(stderr, "quas_standin: cannot use the accounts file %s: %s\n",
                         accounts_file.c_str(), error.c_str());
            return 1;
        }
        if (!notice.empty())
            std::fprintf(stderr, "quas_standin: notice: the accounts file %s: %s\n",
                         accounts_file.c_str(), notice.c_str());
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
    if (!accounts_file.empty()) {
        if (!tlntest::write_address(accounts_file, standin.port())) {
            std::fprintf(stderr, "quas_standin: cannot write %s\n",
                         tlntest::accounts_address_path(accounts_file).c_str());
            return 1;
        }
        std::fprintf(stderr,
                     "quas_standin: serving on http://127.0.0.1:%d with the accounts file %s\n",
                     standin.port(), accounts_file.c_str());
    }
    std::printf("%d\n", standin.port());
    std::fflush(stdout);
    const timespec look{0, users_look_ns};
    for (;;) {
        const int sig = sigtimedwait(&signals, nullptr, users_file.empty() ? nullptr : &look);
        if (sig == SIGTERM || sig == SIGINT) break;
        if (!users_file.empty() && users.unused()) {
            std::fprintf(stderr, "quas_standin: nothing uses the service any more: stopping\n");
            break;
        }
    }
    // Gone first, so nobody finds a service that is stopping.
    if (!accounts_file.empty()) tlntest::remove_address(accounts_file);
    standin.stop();
    return 0;
}
