// Room invitations between two players on This PC's server, the program's
// windows pressed as the GUI receives the pointer: the invite dialog's
// code name row brings a second player in on their yes, and the second
// player's invitation, shown over the program's lobby, takes the program
// into their room on its yes.
#include <imgui.h>

#include "game/proto/room_settings.h"
#include "ui/kit/classic/space.h"
#include "ui/tests/live_match_rig.h"
#include "ui/tests/second_client.h"

namespace {

using uitest::SecondClient;

// Two players share each test: the program itself, whose windows are pressed, and a SecondClient
// as Bravo, driven through its session calls. Neither side hears the other unless it is stepped,
// so a wait that needs Bravo to send or receive goes through both_until, while frames_until alone
// serves the program's own steps.
struct RoomInvitationsLive : uitest::LiveMatch {
    void SetUp() override
    {
        LiveMatch::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // tested again here before the account is added.
        if (IsSkipped() || HasFatalFailure()) return;
        standin.add_account("bravo-token", {2002, "Bravo", 0, 0, 0, 1, 0});
    }
    // Takes classic coordinates. Press and release go into separate frames, so the widget sees the
    // button down and then up.
    void press(float cx, float cy)
    {
        ASSERT_TRUE(point_at(tln::ui::classic_to_screen(cx, cy)));
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        app->frame();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        app->frame();
    }
    bool bravo_joined(SecondClient& bravo)
    {
        int port = 0;
        frames_until([&] { return (port = SecondClient::server_port(standin)) != 0; }, 20.0);
        return port != 0 && bravo.join(standin, "bravo-token", "Bravo", port);
    }
    // Both sides stepped until the condition holds.
    bool both_until(SecondClient& other, const std::function<bool()>& done, double seconds = 10.0)
    {
        // The condition doubles as the second client's turn: it is stepped before each check, so
        // done() sees what that step brought in.
        return frames_until([&] {
            other.step();
            return done();
        }, seconds);
    }
    static tln::proto::RoomSettings room_named(const char* name)
    {
        tln::proto::RoomSettings r;
        r.name = name;
        r.mode = 2;
        r.map = "shanghai";
        r.max_players = 8;
        r.normalise();
        return r;
    }
};

TEST_F(RoomInvitationsLive, TheCodeNameRowBringsTheSecondPlayerInOnTheirYes)
{
    tln::Session& s = app->session;
    ASSERT_TRUE(into_room(app->server_list()[0], room_named("Viper's den")));
    SecondClient bravo;
    ASSERT_TRUE(bravo_joined(bravo));

    // The flag and the name are set directly; only the Invite button is pressed with the pointer.
    app->ui->room_invite_open = true;
    app->ui->invite_code_name = "Bravo";
    ASSERT_TRUE(modal_shown());
    press(669, 546); // the code name row's Invite
    EXPECT_TRUE(app->ui->invite_code_name.empty());
    ASSERT_TRUE(both_until(bravo, [&] { return !bravo.session.room_invitations.empty(); }));
    // A copy, so that the room number stays valid whatever answering does to the list.
    const tln::proto::RoomInvited got = bravo.session.room_invitations.front();
    EXPECT_EQ(got.inviter, "Viper");
    EXPECT_EQ(got.title, "Viper's den");
    EXPECT_EQ(got.room, s.room->room);

    bravo.session.answer_room_invite(got.room, true);
    EXPECT_TRUE(both_until(bravo, [&] { return s.room && s.room->seats.size() == 2; }));
    EXPECT_TRUE(bravo.session.room.has_value());
}

TEST_F(RoomInvitationsLive, AnInvitationOverTheLobbyTakesTheProgramIntoTheRoomOnYes)
{
    tln::Session& s = app->session;
    ASSERT_TRUE(sign_in());
    app->join_server(app->server_list()[0], "");
    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::channels && !s.channels.empty(); }, 30));
    SecondClient bravo;
    ASSERT_TRUE(bravo_joined(bravo));
    // The channel number comes from Bravo's session, so Bravo has to have joined first.
    s.enter_channel(bravo.session.channel);
    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::lobby; }, 10));

    bravo.session.create_room(room_named("Bravo's den"));
    ASSERT_TRUE(both_until(bravo, [&] { return bravo.session.room.has_value(); }));
    bravo.session.room_invite("Viper");
    ASSERT_TRUE(both_until(bravo, [&] { return !s.room_invitations.empty(); }));
    ASSERT_TRUE(modal_shown());
    EXPECT_EQ(s.room_invitations.front().inviter, "Bravo");

    press(465, 456); // yes
    // No waiting here: the invitation is gone within the press's own two frames, before the room
    // is waited for.
    EXPECT_TRUE(s.room_invitations.empty());
    ASSERT_TRUE(both_until(bravo, [&] { return app->screen == tln::Screen::room && s.room.has_value(); }));
    EXPECT_EQ(s.room->room, bravo.session.room->room);
}

} // namespace
