// A report filed on a server linked to the stand-in central service: told to
// the service only by a server the service lists with a tier, and kept on
// the server whatever the service answers.
#include <gtest/gtest.h>

#include <string>

#include "game/proto/framing.h"
#include "game/proto/staff.h"
#include "server/tests/linked_rig.h"

namespace tlns {
namespace {

using test::TestPlayer;
using tln::proto::Msg;

constexpr const char* path = "/v1/server/report-player";

class ReportsToTheService : public test::LinkedRig {
protected:
    void SetUp() override
    {
        test::LinkedRig::SetUp();
        start();
        ASSERT_NE(place(reporter, 1601, "ann"), nullptr);
        target = place(reported, 1602, "pvt");
        ASSERT_NE(target, nullptr);
    }
    tln::proto::StaffResult report(uint8_t reason, const std::string& note)
    {
        reporter.received.clear();
        reporter.send(tln::proto::encode_report_player({target->link_id, "", reason, note}), rig.t);
        tln::proto::StaffResult r;
        EXPECT_TRUE(rig.await(reporter, Msg::StaffResult));
        if (const eng::net::Bytes* m = reporter.find(Msg::StaffResult)) {
            EXPECT_TRUE(tln::proto::decode_staff_result(*m, r));
        }
        return r;
    }

    TestPlayer reporter, reported;
    Peer* target = nullptr;
};

TEST_F(ReportsToTheService, AnUnverifiedServerKeepsItsReportsToItself)
{
    server.tier = 0;
    EXPECT_EQ(report(0, "aim").text, "Reported pvt. Thank you: staff will review it.");
    settle();
    server.central.drain(2.0);
    EXPECT_EQ(standin.count(path), 0u);
    EXPECT_EQ(server.accounts.reports.size(), 1u);
}

TEST_F(ReportsToTheService, TheServiceIsToldAndWhatItAnswersChangesNothing)
{
    server.tier = 1;
    const struct {
        int status; // 0: no answer at all
        const char* body;
    } cases[] = {
        {200, R"({"ok":true})"},
        {403, R"({"error":"Not your server."})"},
        {503, R"({"error":"busy"})"},
        {0, ""},
    };
    size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        tlntest::StandinFault fault;
        fault.silent = c.status == 0;
        fault.status = c.status;
        fault.body = c.body;
        fault.content_type = "application/json";
        fault.times = 1;
        standin.set_fault(path, fault);
        const tln::proto::StaffResult r = report(2, "  spawn\x7f camping ");
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.text, "Reported pvt. Thank you: staff will review it.");
        ASSERT_TRUE(rig.run_until([&] { return standin.count(path) > asked; }));
        ++asked;
        settle();
        EXPECT_EQ(standin.requests_to(path).back().body,
                  R"({"reporter":1601,"target":1602,"reason":2,"note":"spawn camping"})");
        ASSERT_EQ(server.accounts.reports.size(), asked);
        const Report& filed = server.accounts.reports.back();
        EXPECT_EQ(filed.state, 0);
        EXPECT_EQ(filed.note, "spawn camping");
        EXPECT_EQ(reporter.received.size(), 1u); // the one answer, sent before the service's
        EXPECT_TRUE(reported.received.empty());
        server.accounts.reports.back().state = 2; // dismissed, for the next case's report
    }
    // Refused here: the service hears nothing.
    EXPECT_EQ(report(9, "x").text, "Pick a reason.");
    server.accounts.reports.back().state = 0;
    EXPECT_EQ(report(1, "x").text, "You already have a report open against pvt.");
    settle();
    EXPECT_EQ(standin.count(path), asked);
    EXPECT_EQ(server.accounts.reports.size(), asked);
    standin.stop(); // ends the request that was never answered
}

} // namespace
} // namespace tlns
