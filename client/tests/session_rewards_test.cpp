// Rewards, claims, reward boxes and the staff rewards editor against the
// stand-in central service: the bodies sent, and what every kind of reply
// leaves in the rewards state, the clock offset, the box result, the staff
// view and the notice and staff-result queues.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "client/tests/service_rig.h"
#include "game/service/json_read.h"
#include "game/service/rewards_documents.h"

using namespace tln;
using tlntest::Scripted;

namespace {

// Gives GET /v1/rewards a standing answer. A claim, a box or a staff save that the service accepts
// makes the session ask for the rewards state again, and this answer meets that second request. It
// has neither "now" nor "me", so the follow-up moves neither the clock offset nor the profile that
// a test is checking.
struct Rewards : tlntest::ServiceRig {
    void SetUp() override
    {
        ServiceRig::SetUp();
        answer("GET", "/v1/rewards", R"({"minutes":12,"signed_today":true})");
    }
    void expect_notices(const std::vector<Session::Notice>& expected)
    {
        // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only
        // this helper; the calling test goes on with its next check.
        ASSERT_EQ(session.notices.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(session.notices[i].kind, expected[i].kind);
            EXPECT_EQ(session.notices[i].text, expected[i].text);
        }
    }
};

// A state whose "now" is 3600 seconds past this machine's clock. The time is read when the table
// is built, a little before the reply is handled, so the resulting offset can fall slightly short
// of 3600.
std::string hour_ahead()
{
    return R"({"minutes":30,"now":)" + std::to_string(int64_t(std::time(nullptr)) + 3600) + "}";
}

// [SECTION] The rewards state

TEST_F(Rewards, StateRepliesReplaceTheStateAndSetTheClock)
{
    // The last three fields describe what the session holds after the row, not what the reply
    // says. A failed reply therefore repeats the values of the last good one.
    struct Case {
        const char* what;
        Scripted answer;
        uint16_t minutes; // of the state kept
        double arrived;
        int64_t offset; // expected, give or take a second for a moving clock
    };
    // The order matters, since all rows work on one session. The first four replace the minutes
    // but carry no usable "now", so the offset stays at -7. The fifth sets 30 minutes and an
    // offset of 3600. The last four fail and must leave all of that standing, including the
    // arrival time 104.0, although the clock runs on to 108.0.
    const std::vector<Case> cases = {
        {"\"now\" missing", tlntest::reply(R"({"minutes":5})"), 5, 100.0, -7},
        {"\"now\" 0", tlntest::reply(R"({"minutes":6,"now":0})"), 6, 101.0, -7},
        {"\"now\" negative", tlntest::reply(R"({"minutes":7,"now":-50})"), 7, 102.0, -7},
        {"\"now\" a string", tlntest::reply(R"({"minutes":8,"now":"soon"})"), 8, 103.0, -7},
        {"an hour ahead", tlntest::reply(hour_ahead()), 30, 104.0, 3600},
        {"refused", tlntest::refusal(403, "No."), 30, 104.0, 3600},
        {"the service down", tlntest::reply("{}", 503), 30, 104.0, 3600},
        {"a body that is no JSON", tlntest::reply("<html>"), 30, 104.0, 3600},
        {"no answer", tlntest::no_answer(), 30, 104.0, 3600},
    };
    // A start value other than 0, so that an offset left alone can be told from one reset to zero.
    session.clock_offset = -7;
    double time = 100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The session stamps a good state with this clock. It moves on by one second a row, so the
        // stamp tells which row's reply was kept.
        t = time;
        time += 1.0;
        script("GET", "/v1/rewards", c.answer);
        session.request_rewards();
        settle();
        ASSERT_TRUE(session.rewards);
        EXPECT_EQ(session.rewards->minutes, c.minutes);
        // Compared exactly, because the stamp is the rig's own time. The offset below depends on
        // the real clock and gets a second of tolerance.
        EXPECT_EQ(session.rewards_time, c.arrived);
        EXPECT_NEAR(double(session.clock_offset), double(c.offset), 1.0);
        // A failed state request stays quiet, unlike a failed claim, which shows a notice.
        EXPECT_TRUE(session.notices.empty());
    }
}

// Each reply carries a different SP value, 10, 11 and 12, so each check can be met only by the
// reply just scripted.
TEST_F(Rewards, GoodRepliesWithAProfileRefreshIt)
{
    // The box first: the rewards state it asks for again has no profile.
    script("POST", "/v1/rewards/box", tlntest::reply(R"({"me":{"id":77,"code_name":"Me","sp":10}})"));
    session.open_box(1);
    settle();
    EXPECT_EQ(session.sp, 10u);
    script("GET", "/v1/rewards", tlntest::reply(R"({"me":{"id":77,"code_name":"Me","sp":11}})"));
    session.request_rewards();
    settle();
    EXPECT_EQ(session.sp, 11u);
    // This reply has no config to show, yet its profile must still be read.
    script("GET", "/v1/staff/rewards", tlntest::reply(R"({"me":{"id":77,"code_name":"Me","sp":12}})"));
    session.staff_request_rewards();
    settle();
    EXPECT_EQ(session.sp, 12u);
}

// [SECTION] Claims

TEST_F(Rewards, ClaimsPostTheirKindAndShowTheReply)
{
    // An empty body means that there is none to compare, as when the service gives no answer.
    // state_asked tells whether the claim is followed by a new request for the rewards state.
    struct Case {
        const char* what;
        proto::ClaimKind kind;
        uint8_t index;
        Scripted answer;
        std::string body;
        std::vector<Session::Notice> notices;
        bool state_asked;
    };
    // A readable reply decides by "ok" and "text": true with a text gives a notice of kind 1,
    // false with a text kind 2, and no text means no notice. Even with "ok" false the state is
    // asked for again. An error status, an unreadable body or no answer gives a kind 2 notice and
    // no new request. A kind past the table is still sent, with an empty name.
    const std::vector<Case> cases = {
        {"sign-in paid", proto::ClaimKind::sign_in, 0,
         tlntest::reply(R"({"ok":true,"text":"+50 SP"})"), R"({"kind":"sign_in","index":0})",
         {{1, "+50 SP"}}, true},
        {"a quest not done", proto::ClaimKind::quest, 2,
         tlntest::reply(R"({"ok":false,"text":"Not done yet."})"), R"({"kind":"quest","index":2})",
         {{2, "Not done yet."}}, true},
        {"refused in silence", proto::ClaimKind::play, 1, tlntest::reply(R"({"ok":false})"),
         R"({"kind":"play","index":1})", {}, true},
        {"a kind past the table", proto::ClaimKind(4), 255, tlntest::reply(R"({"ok":false})"),
         R"({"kind":"","index":255})", {}, true},
        {"refused by the service", proto::ClaimKind::all, 0, tlntest::refusal(409, "Claimed."),
         R"({"kind":"all","index":0})", {{2, "Claimed."}}, false},
        {"the service down", proto::ClaimKind::all, 0, tlntest::reply("{}", 503),
         R"({"kind":"all","index":0})", {{2, tlntest::down_text}}, false},
        {"a body that is no JSON", proto::ClaimKind::all, 0, tlntest::reply("ok"),
         R"({"kind":"all","index":0})", {{2, tlntest::down_text}}, false},
        {"no answer", proto::ClaimKind::all, 0, tlntest::no_answer(), "",
         {{2, tlntest::unreachable_text}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.notices.clear();
        // Emptied so that a state held afterwards can only have come from the follow-up request of
        // this row.
        session.rewards.reset();
        standin.clear_requests();
        script("POST", "/v1/rewards/claim", c.answer);
        session.claim_reward(c.kind, c.index);
        settle();
        if (!c.body.empty()) {
            EXPECT_EQ(last_raw_body("/v1/rewards/claim"), c.body);
        }
        expect_notices(c.notices);
        // The claim's own POST goes to a longer path and is not counted here, so 1 means exactly
        // one follow-up.
        EXPECT_EQ(sent_to("/v1/rewards"), c.state_asked ? 1u : 0u);
        EXPECT_EQ(session.rewards.has_value(), c.state_asked);
    }
}

// The state asked for after the claim has no profile, so the 950 can only come from the claim's
// reply.
TEST_F(Rewards, AClaimsProfileIsRead)
{
    script("POST", "/v1/rewards/claim",
           tlntest::reply(R"({"ok":true,"me":{"id":77,"code_name":"Me","sp":950}})"));
    session.claim_reward(proto::ClaimKind::sign_in, 0);
    settle();
    EXPECT_EQ(session.sp, 950u);
}

// [SECTION] Boxes

TEST_F(Rewards, BoxRepliesBecomeTheBoxResultWithoutAToast)
{
    // The result is compared as a whole. Its first value is the box number, which no reply
    // contains: the session must fill it in from its own request, on failure too.
    struct Case {
        const char* what;
        uint8_t box;
        Scripted answer;
        OpenBoxReply result;
        bool state_asked;
    };
    // Members of the wrong type do not spoil a reply. "ok":1 counts as true, while "big", -5 and
    // [1] become 0 and the text 9 becomes empty. An item may be a weapon code or a plain number.
    // With an error status, only the error text is used: the 403 row names a prize and still
    // yields none.
    const std::vector<Case> cases = {
        {"a weapon won", 3,
         tlntest::reply(R"({"ok":true,"kind":2,"amount":7,"item":"A006","text":"A rifle!"})"),
         {3, true, 2, 7, json_weapon_id(eng::json::Value("A006")), "A rifle!"}, true},
        {"SP won, the item a number", 1,
         tlntest::reply(R"({"ok":true,"kind":1,"amount":500,"item":12})"), {1, true, 1, 500, 12, ""},
         true},
        {"refused in words", 4, tlntest::reply(R"({"ok":false,"text":"No box of that kind."})"),
         {4, false, 0, 0, 0, "No box of that kind."}, true},
        {"members of the wrong kind", 2,
         tlntest::reply(R"({"ok":1,"kind":"big","amount":-5,"item":[1],"text":9})"),
         {2, true, 0, 0, 0, ""}, true},
        {"no answer", 5, tlntest::no_answer(), {5, false, 0, 0, 0, tlntest::unreachable_text}, false},
        {"refused, with a prize in the body", 6,
         tlntest::reply(R"({"error":"Not yours.","ok":true,"kind":2,"amount":9})", 403),
         {6, false, 0, 0, 0, "Not yours."}, false},
        {"the service down", 7, tlntest::reply("{}", 503),
         {7, false, 0, 0, 0, tlntest::down_text}, false},
        {"a body that is no JSON", 8, tlntest::reply("<p>"), {8, false, 0, 0, 0, tlntest::down_text},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.rewards.reset();
        standin.clear_requests();
        script("POST", "/v1/rewards/box", c.answer);
        session.open_box(c.box);
        settle();
        if (!c.answer.unreachable) {
            EXPECT_EQ(last_raw_body("/v1/rewards/box"), R"({"box":)" + std::to_string(c.box) + "}");
        }
        // The result is not cleared between rows, but every row opens a different box number, so
        // one left over from the row before cannot match.
        ASSERT_TRUE(session.box_result);
        EXPECT_EQ(*session.box_result, c.result);
        EXPECT_EQ(sent_to("/v1/rewards"), c.state_asked ? 1u : 0u);
        // A box's text, even that of a failure, is kept in the box result and must not show up as
        // a notice too.
        EXPECT_TRUE(session.notices.empty());
    }
}

// [SECTION] The staff editor

TEST_F(Rewards, StaffViewAndSaveReplies)
{
    // Four quests a day differ from the 3 that an empty config gives in the last row, so the two
    // can be told apart.
    RewardsConfig stored;
    stored.quests_a_day = 4;
    stored.day_starts = 6;
    // The same text serves as the config in the view's reply and as the expected body of a save.
    const std::string config = RewardsConfig::to_json(stored).dump();
    const std::string saved_text = "The rewards and events are saved, on every server.";
    struct Case {
        const char* what;
        bool save;
        Scripted answer;
        bool view; // a staff view is held afterwards
        uint8_t quests_a_day;
        uint64_t service_now;
        double arrived;
        std::vector<proto::StaffResult> results;
        bool state_asked;
    };
    // The rows build on each other. The first two leave no view; the third sets it at time 12.0,
    // and it must survive the four after it. A save whose returned config cannot be read still
    // counts as saved, but keeps the old view. The last save returns an empty config and an
    // unusable "now", so the view becomes 3 quests and service time 0, stamped 17.0.
    const std::vector<Case> cases = {
        {"a view refused", false, tlntest::refusal(403, "Staff only."), false, 0, 0, 0.0,
         {{0, "Staff only."}}, false},
        {"a view whose config is no object", false, tlntest::reply(R"({"config":[],"now":5})"),
         false, 0, 0, 0.0, {}, false},
        {"a view", false, tlntest::reply(R"({"config":)" + config + R"(,"now":1700000000})"), true,
         4, 1700000000, 12.0, {}, false},
        {"a view with no JSON", false, tlntest::reply("<html>"), true, 4, 1700000000, 12.0,
         {{0, tlntest::down_text}}, false},
        {"a save whose reply cannot be read", true, tlntest::reply(R"({"ok":true,"config":7})"),
         true, 4, 1700000000, 12.0, {{1, saved_text}}, true},
        {"a save refused", true, tlntest::refusal(403, "Admins only."), true, 4, 1700000000, 12.0,
         {{0, "Admins only."}}, false},
        {"a save with no answer", true, tlntest::no_answer(), true, 4, 1700000000, 12.0,
         {{0, tlntest::unreachable_text}}, false},
        {"a save", true, tlntest::reply(R"({"config":{},"now":"x"})"), true, 3, 0, 17.0,
         {{1, saved_text}}, true},
    };
    double time = 10.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t = time;
        time += 1.0;
        session.staff_results.clear();
        standin.clear_requests();
        // Viewing and saving share one path and differ in the method, so the script has to match
        // the call made below.
        script(c.save ? "POST" : "GET", "/v1/staff/rewards", c.answer);
        if (c.save)
            session.staff_save_rewards(stored);
        else
            session.staff_request_rewards();
        settle();
        if (c.save && !c.answer.unreachable) {
            EXPECT_EQ(last_raw_body("/v1/staff/rewards"), R"({"config":)" + config + "}");
        }
        // Stops the test on a mismatch, since the checks below look inside the view.
        ASSERT_EQ(session.staff_rewards.has_value(), c.view);
        if (c.view) {
            EXPECT_EQ(session.staff_rewards->quests_a_day, c.quests_a_day);
            EXPECT_EQ(session.staff_rewards_now, c.service_now);
            EXPECT_EQ(session.staff_rewards_time, c.arrived);
        }
        EXPECT_EQ(std::vector<proto::StaffResult>(session.staff_results.begin(),
                                                  session.staff_results.end()),
                  c.results);
        EXPECT_EQ(sent_to("/v1/rewards"), c.state_asked ? 1u : 0u);
        // Staff outcomes, good or bad, go to the staff results and not to the player's notices.
        EXPECT_TRUE(session.notices.empty());
    }
}

} // namespace
