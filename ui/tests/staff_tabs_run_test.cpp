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
    // A shot of the screen, kept, once the panel has settled.
    eng::Image look(const char* name)
    {
        std::this_thread::sleep_for(700ms);
        eng::Image image;
        EXPECT_TRUE(keep_shot(name, &image));
        return image;
    }
};

TEST_F(StaffTabsRun, TheOwnersTabsByRealClicks)
{
    ASSERT_TRUE(on_channels()) << log();
    std::this_thread::sleep_for(1500ms); // the profile and the server's lists arrive
    key("F9");
    std::this_thread::sleep_for(500ms);

    // Accounts: nothing found yet, then the owner's own card.
    click(tab_x(1), tab_y);
    const eng::Image before = look("staff_run_accounts_empty");
    EXPECT_FALSE(classic_has(before, attention, 204, 214, 426, 390, 24));
    type_at(542, 167, "Vip");
    key("Return");
    std::this_thread::sleep_for(800ms);
    click(700, 660); // off the field, so the card's texts are not under a caret
    const eng::Image card = look("staff_run_accounts");
    // "Here": the owner's role in the attention colour; the card's rows light.
    EXPECT_TRUE(classic_has(card, attention, 204, 233, 426, 251, 24)) << log();
    EXPECT_TRUE(classic_has(card, light, 204, 214, 426, 232, 24));

    // Recordings: the list and its Watch button.
    click(tab_x(2), tab_y);
    look("staff_run_recordings");

    // Channels: This PC's channels listed; the first picked opens the editor.
    click(tab_x(3), tab_y);
    const eng::Image list = look("staff_run_channels_list");
    EXPECT_TRUE(classic_has(list, light, 139, 183, 375, 198, 24));
    EXPECT_FALSE(classic_has(list, light, 564, 184, 916, 204, 24));
    click(280, 198);
    const eng::Image editor = look("staff_run_channels");
    EXPECT_TRUE(classic_has(editor, light, 564, 184, 916, 204, 24)); // the name in its field

    // Games: the fixture's maps, every one played.
    click(tab_x(4), tab_y);
    const eng::Image games = look("staff_run_games");
    EXPECT_TRUE(classic_has(games, good, 850, 211, 897, 237, 24));
}

} // namespace
