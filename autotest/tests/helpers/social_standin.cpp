// The stand-in central service for the self-test's social scenario, with
// its social fixture seeded and the companion playing the second fixture
// account beside the self-test. Used as the quas_standin program is: serves
// on 127.0.0.1 (the port given with --port, else a free one), prints the
// port on one line, and runs until SIGTERM or SIGINT. The companion joins
// the first game server that sends the service a heartbeat and plays for
// at most --seconds (default 300); the service serves on after it.
//
//   autotest_social_standin [--port N] [--user CODE_NAME] [--seconds S]
//                           [--dev-routes]
//
// --user is the self-test's code name (its own "--user"), "Autotest" when
// not given; --dev-routes, which scripts/autotest passes, adds the
// development paths, as quas_standin's does.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "autotest/tests/companion.h"
#include "eng/log.h"
#include "game/service/self_test_fixture.h"
#include "tests/quas_standin/standin.h"
#include "ui/tests/second_client.h"

int main(int argc, char** argv)
{
    int port = 0;
    double seconds = 300.0;
    std::string user = tln::autotest::fixture_own_code_name;
    bool dev_routes = false;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (std::strcmp(argv[i], "--port") == 0 && value) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--user") == 0 && value) {
            user = argv[++i];
        } else if (std::strcmp(argv[i], "--seconds") == 0 && value) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--dev-routes") == 0) {
            dev_routes = true;
        } else {
            std::fprintf(stderr, "usage: autotest_social_standin [--port N] [--user CODE_NAME] "
                                 "[--seconds S] [--dev-routes]\n");
            return 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocked before any thread starts, so only sigwait below sees them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tlntest::QuasStandin standin;
    standin.seed_social_fixture(user);
    if (dev_routes) standin.enable_dev_routes();
    if (!standin.start(port)) {
        std::fprintf(stderr, "autotest_social_standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("%d\n", standin.port());
    std::fflush(stdout);

    std::atomic<bool> stopping{false};
    std::thread companion_thread([&] {
        attest::Companion::Settings settings;
        settings.service = standin.base();
        settings.token = tlntest::QuasStandin::fixture_token(tln::autotest::fixture_second_account);
        settings.code_name = tln::autotest::fixture_second_account;
        settings.self_test = user;
        settings.lifetime = seconds;
        attest::Companion companion(settings);
        while (!stopping.load()) {
            const int server = companion.connected ? 0 : uitest::SecondClient::server_port(standin);
            if (!companion.step(eng::now(), server)) break;
            eng::sleep_for(0.01);
        }
        std::fprintf(stderr, "autotest_social_standin: the companion stopped: %s\n",
                     companion.stopped.empty() ? "the service is ending" : companion.stopped.c_str());
    });

    int sig = 0;
    sigwait(&signals, &sig);
    stopping.store(true);
    companion_thread.join();
    standin.stop();
    return 0;
}
