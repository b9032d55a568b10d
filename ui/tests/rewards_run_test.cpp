// The Rewards window in the program itself, by real clicks, for a player on
// This PC's server: the lobby bar's button asks the stand-in service for the
// rewards, the week is drawn with today's bar, today's sign-in is claimed,
// and the boxes button leads to the shop. A shot of each tab is kept.
#include "ui/tests/menu_run.h"

#include <ctime>

namespace {

using uitest::SignedInRun;
using tlntest::StandinAnswer;
using tlntest::StandinRequest;
using namespace std::chrono_literals;

constexpr uint32_t done = 0xFF50E4CA;

float card_x(int day)
{
    return 162 + 101.143f * float(day);
}

class RewardsRun : public SignedInRun {
protected:
    void SetUp() override
    {
        SignedInRun::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        standin.route("GET", "/v1/rewards", [](const StandinRequest&) {
            eng::json::Value doc;
            const long long t = std::time(nullptr);
            const std::string now = std::to_string(t), day_ends = std::to_string(t + 5000);
            EXPECT_TRUE(eng::json::parse(
                R"({"now": )" + now + R"(, "day_ends": )" + day_ends + R"(, "week_at": 3,
                    "signed_today": false, "minutes": 75,
                    "week": [{"sp": 100}, {"sp": 200}, {"sp": 300}, {"sp": 400},
                             {"sp": 500}, {"sp": 600}, {"sp": 2000, "box": 4}],
                    "play": [{"minutes": 30, "sp": 300}, {"minutes": 60, "sp": 600},
                             {"minutes": 120, "sp": 1200, "box": 0}], "play_claimed": 1,
                    "quests": [{"def": {"goal": 0, "target": 10, "sp": 500}, "progress": 4},
                               {"def": {"goal": 2, "target": 1, "sp": 800, "xp": 200},
                                "progress": 1, "claimed": true}],
                    "all_quests_sp": 1500, "all_quests_box": 4,
                    "boxes": [0, 1, 0, 0, 2],
                    "events": [{"id": 1, "name": "Winter Nights", "banner": "Snow on every map",
                                "theme": 1, "running": true, "from": 1, "to": 4102444800,
                                "sp_pct": 150, "sign_in_sp": 500}]})",
                doc));
            return StandinAnswer::json(200, doc);
        });
        standin.route("POST", "/v1/rewards/claim", [](const StandinRequest&) {
            eng::json::Value doc(eng::json::Kind::object);
            doc["ok"] = true;
            doc["text"] = "Today's 400 SP are yours.";
            return StandinAnswer::json(200, doc);
        });
    }
    // The rewards window standing still once it shows what `ready` looks
    // for; a shot of it kept.
    eng::Image look(const char* name, const std::function<bool(const eng::Image&)>& ready)
    {
        eng::Image image;
        EXPECT_TRUE(settled(image, 145, 100, 880, 665, ready)) << name;
        EXPECT_TRUE(keep_shot(name));
        return image;
    }
};

TEST_F(RewardsRun, TheWeekTheClaimAndTheWayToTheBoxesByRealClicks)
{
    ASSERT_TRUE(on_channels() && channels_listed()) << log();
    // The bar's "Rewards" for a player without a staff level.
    ASSERT_TRUE(click(296, 30));
    ASSERT_TRUE(wait_for([&] { return standin.count("/v1/rewards") >= 1; }, 30.0)) << log();

    const eng::Image today = look("rewards_run_today", [&](const eng::Image& i) {
        return classic_has(i, done, card_x(3) + 10, 220, card_x(3) + 80, 222, 24);
    });
    // Today is the fourth day, not yet collected: its bar, none on the first.
    EXPECT_TRUE(classic_has(today, done, card_x(3) + 10, 220, card_x(3) + 80, 222, 24));
    EXPECT_FALSE(classic_has(today, done, card_x(0) + 10, 220, card_x(0) + 80, 222, 24));

    standin.clear_requests();
    click(262, 332); // "Collect today's"
    ASSERT_TRUE(wait_for([&] { return standin.count("/v1/rewards/claim") == 1; }, 30.0)) << log();
    const std::vector<StandinRequest> claims = standin.requests_to("/v1/rewards/claim");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].json().find("kind").as_string(), "sign_in");
    // The reply asks for the state again.
    EXPECT_TRUE(wait_for([&] { return standin.count("/v1/rewards") >= 1; }, 30.0));

    // The Quests and Events tabs, each drawn in the window before the next
    // click.
    ASSERT_TRUE(click_draws(320, 145, 150, 125, 875, 660));
    keep_shot("rewards_run_quests");
    ASSERT_TRUE(click_draws(430, 145, 150, 125, 875, 660));
    keep_shot("rewards_run_events");

    click(759, 145); // "Open your boxes (3)"
    EXPECT_TRUE(wait_log("Screen: channels -> shop")) << log();
}

} // namespace
