// A second player beside the program under test: a session of its own in
// the test process, signed in at the same stand-in service and joined to
// the server the program runs on this PC, found by the port its heartbeat
// gave the service. It does what another player would, by requests.
// Test code.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "client/session/session.h"
#include "eng/json.h"
#include "eng/log.h"
#include "tests/quas_standin/standin.h"

namespace uitest {

struct SecondClient {
    tln::Session session;

    // The port of the first server that sent the stand-in a heartbeat, 0
    // while none has.
    static int server_port(const tlntest::QuasStandin& standin)
    {
        for (const tlntest::StandinRequest& r : standin.requests_to("/v1/server/heartbeat")) {
            eng::json::Value body;
            if (eng::json::parse(r.body, body) && body.find("port").as_uint(0) != 0)
                return int(body.find("port").as_uint(0));
        }
        return 0;
    }
    void step()
    {
        const double now = eng::now();
        session.update(now);
        session.flush(now);
    }
    bool until(const std::function<bool()>& done, double seconds)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            step();
            if (done()) return true;
            eng::sleep_for(0.005);
        }
        return done();
    }
    // Signed in with `token` (an account the stand-in knows by that code
    // name), joined to 127.0.0.1:`port` and in the server's first channel.
    bool join(const tlntest::QuasStandin& standin, const std::string& token, const std::string& name,
              int port)
    {
        tln::Session& s = session;
        s.set_service(standin.base(), "");
        s.quas.token = token;
        s.signed_in = true;
        s.code_name = name;
        if (!s.connect("127.0.0.1:" + std::to_string(port), 0, "", eng::now())) return false;
        if (!until([&] { return s.state == tln::Session::joined && !s.channels.empty(); }, 20.0))
            return false;
        s.enter_channel(s.channels.front().id);
        return until([&] { return s.channel != 0; }, 10.0);
    }
};

// Steps a second player's session on a thread of its own for as long as it
// lives, while the test waits on the program: a player that says nothing
// for a long while is dropped by the server. The test touches the session
// again only after this has ended.
class KeptTalking {
public:
    explicit KeptTalking(SecondClient& client)
        : client_(client), thread_([this] {
              while (!stop_.load()) {
                  client_.step();
                  eng::sleep_for(0.005);
              }
          })
    {
    }
    KeptTalking(const KeptTalking&) = delete;
    KeptTalking& operator=(const KeptTalking&) = delete;
    ~KeptTalking()
    {
        stop_.store(true);
        thread_.join();
    }

private:
    SecondClient& client_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace uitest
