// A signed-in session against the stand-in central service over real HTTP,
// for the tests of the service requests: each case scripts the one reply
// the service gives (a status and a body, or no answer at all) and reads
// what the session was sent and what it kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/session/session.h"
#include "eng/log.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

// What the service answers one request: a status and a body, or, with
// `unreachable`, nothing (the session's address leads nowhere).
struct Scripted {
    int status = 200;
    std::string body;
    bool unreachable = false;
};

inline Scripted reply(std::string body, int status = 200)
{
    return {status, std::move(body), false};
}
inline Scripted refusal(int status, const std::string& error, const std::string& code = {})
{
    const StandinAnswer a = StandinAnswer::error(status, error, code);
    return {a.status, a.body, false};
}
inline Scripted no_answer()
{
    return {0, std::string(), true};
}

inline constexpr const char* unreachable_text =
    "Quillon's services cannot be reached; try again shortly.";
inline constexpr const char* down_text = "Quillon's services are down; try again shortly.";

struct ServiceRig : ::testing::Test {
    QuasStandin standin;
    tln::Session session;
    double t = 100.0;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        standin.add_account("token-me", {77, "Me", 0, 0, 0, 1, 0});
        session.set_service(standin.base(), "");
        session.quas.token = "token-me";
        session.signed_in = true;
        session.code_name = "Me";
        session.last_poll = t; // no poll until a test asks for one
    }
    // The next request to `path` gets this reply; the ones after it the
    // route's own.
    void script(const std::string& method, const std::string& path, const Scripted& s)
    {
        session.set_service(s.unreachable ? std::string("http://127.0.0.1:1") : standin.base(),
                            "");
        if (s.unreachable) return;
        standin.route(method, path, [s](const StandinRequest&) {
            StandinAnswer a;
            a.status = s.status;
            a.body = s.body;
            return a;
        });
    }
    // A path that always answers this document.
    void answer(const std::string& method, const std::string& path, const std::string& body)
    {
        standin.route(method, path, [body](const StandinRequest&) {
            StandinAnswer a;
            a.body = body;
            return a;
        });
    }
    // Updates until every request in flight, and every one their replies
    // made, is answered; the address is the stand-in's again afterwards.
    void settle()
    {
        const double end = eng::now() + 10.0;
        do {
            session.update(t);
            if (session.quas.busy_count() == 0) break;
            eng::sleep_for(0.002);
        } while (eng::now() < end);
        session.set_service(standin.base(), "");
    }
    std::string last_raw_body(const std::string& path) const
    {
        const auto sent = standin.requests_to(path);
        return sent.empty() ? std::string() : sent.back().body;
    }
    size_t sent_to(const std::string& path) const { return standin.count(path); }
};

} // namespace tlntest
