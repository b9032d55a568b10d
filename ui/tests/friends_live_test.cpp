// The friends window over the program's lobby on This PC's server, pressed
// as the GUI receives the pointer: what the service refuses is told in a
// notification above the window, not only in the chat it hides.
#include <imgui.h>

#include <algorithm>

#include "ui/kit/classic/space.h"
#include "ui/social/friends.h"
#include "ui/tests/live_match_rig.h"

namespace {

struct FriendsLive : uitest::LiveMatch {
    void press(float cx, float cy)
    {
        ASSERT_TRUE(point_at(tln::ui::classic_to_screen(cx, cy)));
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        app->frame();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        app->frame();
    }
};

TEST_F(FriendsLive, AddFriendWithANameNobodyHasShowsTheWarningAboveTheWindow)
{
    tln::Session& s = app->session;
    ASSERT_TRUE(sign_in());
    app->join_server(app->server_list()[0], "");
    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::channels && !s.channels.empty(); }, 30));
    for (const tln::proto::ChannelInfo& c : s.channels)
        if (c.may_enter) {
            s.enter_channel(c.id);
            break;
        }
    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::lobby; }, 10));

    tln::open_friends(*app, 0, "");
    ASSERT_TRUE(modal_shown());
    app->ui->add_friend_name = "Nobody42";
    press(821, 137); // Add friend
    const std::string said = "No soldier is called Nobody42.";
    ASSERT_TRUE(frames_until([&] { return showing(said); }, 10));
    bool warning = false;
    for (int i = 0; i < TlnGui::GetNotificationCount(); ++i)
        if (const TlnGui::Notification* n = TlnGui::GetNotification(i))
            warning = warning || (n->text == said && n->kind == TlnGui::NotificationWarning);
    EXPECT_TRUE(warning);
    // The chat behind keeps its line as well.
    EXPECT_TRUE(std::any_of(s.lobby_chat.begin(), s.lobby_chat.end(),
                            [&](const tln::Session::ChatEntry& e) { return e.line.text == said; }));
    EXPECT_TRUE(app->ui->friends_open);

    // Without a dialog over the lobby its toasts stay lines of its chat.
    app->ui->friends_open = false;
    ASSERT_TRUE(frames_until([] { return ImGui::GetTopMostPopupModal() == nullptr; }));
    TlnGui::ClearNotifications();
    s.friend_action(tln::proto::FriendOp::add, "Nobody43");
    const std::string second = "No soldier is called Nobody43.";
    ASSERT_TRUE(frames_until([&] {
        return std::any_of(s.lobby_chat.begin(), s.lobby_chat.end(),
                           [&](const tln::Session::ChatEntry& e) { return e.line.text == second; });
    }));
    EXPECT_FALSE(showing(second));
}

} // namespace
