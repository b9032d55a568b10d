// The staff panel's account, recording, channel and games tabs in the
// program itself, by real clicks, for the owner of This PC's server: a find
// by typing fills the card, a channel picked opens the editor, and the
// other tabs show their lists. A shot of each is kept.
#include "ui/tests/menu_run.h"


namespace {

using uitest::SignedInRun;
using namespace std::chrono_literals;

// An owner without a global role sees six tabs of 102 from x 106: Reports,
// Accounts, Recordings, Channels, Games and Shop.
constexpr float tab_y = 129;
float tab_x(int place)
{
    return 106 + 102.0f * float(place) + 49;
}

// 0xAABBGGRR as the pictures are read.
constexpr uint32_t attention = 0xFF46BEF0, light = 0xFFE8ECEC, good = 0xFF46DCAA;

class StaffTabsRun : public SignedInRun {
protected:
    void SetUp() override
    {
        SignedInRun::SetUp();
        if (IsSkipped()) return;
        // The service names the player the owner of This PC's server.
        eng::json::Value beat;
        beat["tier"] = 0;
        beat["owner"] = 2001;
        standin.set_heartbeat_reply(beat);
    }
    // A shot of the screen, kept, once it shows what `ready` looks for, or
    // the last one after 30 s: a loaded machine draws few frames a second.
    eng::Image look(const char* name, const std::function<bool(const eng::Image&)>& ready)
    {
        eng::Image image;
        const auto end = std::chrono::steady_clock::now() + 30s;
        do {
            std::this_thread::sleep_for(300ms);
            image = eng::Image{};
            EXPECT_TRUE(keep_shot(name, &image));
        } while (!ready(image) && std::chrono::steady_clock::now() < end);
        return image;
    }
    // The tab bar under the tab at `place`, and under no other.
    std::function<bool(const eng::Image&)> on_tab(int place)
    {
        return [this, place](const eng::Image& i) {
            for (int other = 0; other < 6; ++other) {
                const float x = 106 + 102.0f * float(other);
                if (classic_has(i, good, x + 10, 142, x + 90, 144, 24) != (other == place))
                    return false;
            }
            return true;
        };
    }
};

TEST_F(StaffTabsRun, TheOwnersTabsByRealClicks)
{
    ASSERT_TRUE(on_channels()) << log();
    ASSERT_TRUE(wait_for([&] { return standin.count("/v1/server/heartbeat") >= 1; }, 30.0));
    // The panel opens once the server has named the player its owner: F9
    // again while it has not.
    bool open = false;
    for (int press = 0; press < 3 && !open; ++press) {
        key("F9");
        open = on_tab(0)(look("staff_run_reports", on_tab(0)));
    }
    ASSERT_TRUE(open);

    // Accounts: nothing found yet, then the owner's own card.
    click(tab_x(1), tab_y);
    const eng::Image before = look("staff_run_accounts_empty", on_tab(1));
    EXPECT_TRUE(on_tab(1)(before));
    EXPECT_FALSE(classic_has(before, attention, 204, 214, 426, 390, 24));
    type_at(542, 167, "Vip");
    key("Return");
    click(700, 660); // off the field, so the card's texts are not under a caret
    const eng::Image card = look("staff_run_accounts", [&](const eng::Image& i) {
        return classic_has(i, attention, 204, 233, 426, 251, 24);
    });
    // "Here": the owner's role in the attention colour; the card's rows light.
    EXPECT_TRUE(classic_has(card, attention, 204, 233, 426, 251, 24)) << log();
    EXPECT_TRUE(classic_has(card, light, 204, 214, 426, 232, 24));

    // Recordings: the list and its Watch button.
    click(tab_x(2), tab_y);
    EXPECT_TRUE(on_tab(2)(look("staff_run_recordings", on_tab(2))));

    // Channels: This PC's channels listed; the first picked opens the editor.
    click(tab_x(3), tab_y);
    const auto listed = [&](const eng::Image& i) {
        return on_tab(3)(i) && classic_has(i, light, 139, 183, 375, 198, 24);
    };
    const eng::Image list = look("staff_run_channels_list", listed);
    EXPECT_TRUE(listed(list));
    // The row is clicked once the list stands still under it.
    eng::Image still_list;
    EXPECT_TRUE(settled(still_list, 106, 150, 1000, 420, listed));
    EXPECT_FALSE(classic_has(list, light, 564, 184, 916, 204, 24));
    ASSERT_TRUE(click_row(280, 198, 130, 180, 540, 215));
    const auto editing = [&](const eng::Image& i) {
        return classic_has(i, light, 564, 184, 916, 204, 24); // the name in its field
    };
    EXPECT_TRUE(editing(look("staff_run_channels", editing)));

    // Games: the fixture's maps, every one played.
    click(tab_x(4), tab_y);
    const auto played = [&](const eng::Image& i) {
        return on_tab(4)(i) && classic_has(i, good, 850, 211, 897, 237, 24);
    };
    EXPECT_TRUE(played(look("staff_run_games", played)));
}

} // namespace
