// The invite dialog and the received room invitation driven by clicks over
// a session joined to a loopback host: who is offered, what goes to the
// game server (RoomInvite, RoomInviteAnswer), the ten seconds a sent
// invitation holds its row, a full room, and the queue answered oldest
// first, each invitation once.
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/linked_app_rig.h"
#include "game/proto/framing.h"
#include "game/proto/lobby.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/social/invitations.h"
#include "ui/tests/bare_menu_rig.h"
#include "ui/tests/friends_rig.h"

namespace {

using menutest::pal;
using tln::FriendEntry;
using tln::proto::RoomInvited;

// Colours are packed as 0xAABBGGRR, so this one is red e0, green c4, blue 6e. Finding it in the
// drawn frame is the sign that a row is marked as invited.
constexpr uint32_t gold = 0xff6ec4e0;
// These go with an invitation whose playing flag is false and true; the last test expects the one
// and the absence of the other.
constexpr uint32_t waiting_green = 0xff48d060, under_way_orange = 0xff2692ec;
// The dialog's controls, middles in classic units.
constexpr float list_x = 500, invite_x = 375, invite_y = 514;
// The button for a typed name is pressed at field_y, level with the field, so it needs no height
// of its own.
constexpr float field_x = 509, field_y = 546, typed_invite_x = 669, close_x = 677, close_y = 588;
// The received invitation's.
constexpr float yes_x = 465, no_x = 558, answer_y = 456, box_x = 709, box_y = 274;

// Room 0 means standing in the lobby: invite_candidates offers Cid with room 0 and drops Dot with
// room 7.
tln::proto::LobbyUser soldier(uint32_t id, const char* name, uint16_t room = 0)
{
    tln::proto::LobbyUser u;
    u.id = id;
    u.name = name;
    u.room = room;
    return u;
}

// The room number is what tells invitations apart later, since the expected answers are written as
// a room and a yes or no, without the inviter.
RoomInvited invitation(uint16_t room, const char* inviter, uint8_t channel = 1, bool playing = false)
{
    RoomInvited r;
    r.room = room;
    r.inviter = inviter;
    r.title = "Come along";
    r.map = "missile";
    r.players = 3;
    r.max_players = 8;
    r.channel = channel;
    r.channel_name = "Other";
    r.playing = playing;
    return r;
}

// The player starts seated in room 4, which the invite dialog needs to stay open. Tests that want
// to see a received invitation reset that room first, because inside a room the queue is refused
// without being shown.
struct RoomInvitations : menutest::FriendsWindow {
    bool dialog = true; // else the received invitation is drawn

    void SetUp() override
    {
        FriendsWindow::SetUp();
        tln::Session& s = app.session;
        s.own_id = 1;
        s.channel = 1;
        s.lobby_users[1] = soldier(1, "Me");
        s.room.emplace();
        s.room->room = 4;
        s.room->settings.max_players = 8;
        seat("Me");
    }
    // Only the name is filled in, so leaving a seated soldier out of the candidates has to work by
    // name.
    void seat(const char* name)
    {
        tln::proto::SeatInfo seat;
        seat.name = name;
        app.session.room->seats.push_back(seat);
    }
    // The window is chosen before the frames run, because draw_window reads the flag while
    // drawing. The steps come before a test presses at fixed positions.
    void show_dialog()
    {
        dialog = true;
        app.ui->room_invite_open = true;
        for (int i = 0; i < 4; ++i) step();
    }
    void show_received()
    {
        dialog = false;
        for (int i = 0; i < 4; ++i) step();
    }
    void draw_window() override
    {
        if (dialog)
            tln::room_invite_dialog(app);
        else
            tln::room_invitation_modal(app);
    }
    // Rows are 26 units high from 208 down and 13 is half a row: row 0 is pressed at 221, row 1 at
    // 247.
    void pick_row(int row) { press(list_x, 208 + 26 * row + 13); }
    // The code names of the RoomInvite messages the server took, then forgets them.
    std::vector<std::string> invites()
    {
        // The link is settled before reading, so that an empty result means nothing was sent, not
        // that a message is still on its way.
        link.settle(app);
        std::vector<std::string> out;
        for (const tln::proto::Bytes& m : link.received) {
            std::string name;
            if (m[0] == uint8_t(tln::proto::Msg::RoomInvite) && tln::proto::decode_room_invite(m, name))
                out.push_back(name);
        }
        // This drops messages of other kinds too: an answer received before this call can't be
        // read by answers() afterwards.
        link.received.clear();
        return out;
    }
    std::vector<tln::proto::RoomInviteAnswer> answers()
    {
        link.settle(app);
        std::vector<tln::proto::RoomInviteAnswer> out;
        for (const tln::proto::Bytes& m : link.received) {
            tln::proto::RoomInviteAnswer a;
            if (m[0] == uint8_t(tln::proto::Msg::RoomInviteAnswer) &&
                tln::proto::decode_room_invite_answer(m, a))
                out.push_back(a);
        }
        link.received.clear();
        return out;
    }
};

using Answer = tln::proto::RoomInviteAnswer;

TEST_F(RoomInvitations, FreeFriendsComeFirstThenLobbySoldiersEachOnce)
{
    struct Case {
        const char* what;
        std::vector<FriendEntry> friends;
        std::vector<tln::proto::LobbyUser> lobby;
        std::vector<std::string> names;
        // Runs parallel to names: entry i tells whether names[i] is expected to be flagged as a
        // friend.
        std::vector<bool> friendly;
    };
    const std::vector<Case> cases = {
        {"a free friend before an earlier lobby soldier",
         {pal("Vex", 0)}, {soldier(2, "Ann"), soldier(9, "Vex")}, {"Vex", "Ann"}, {true, false}},
        {"a friend in a room, offline, asking or blocked is no candidate",
         {pal("Busy", 0, true, 3), pal("Away", 0, false), pal("Asks", 1), pal("Bad", 3)},
         {}, {}, {}},
        {"the player and lobby soldiers in rooms are left out",
         {}, {soldier(5, "Cid"), soldier(3, "Dot", 7)}, {"Cid"}, {false}},
        {"someone seated in this room is left out",
         {pal("Sam", 0)}, {soldier(6, "Sam")}, {}, {}},
    };
    // Sam stays seated through all the cases, though only the last one names him.
    seat("Sam");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_friends(c.friends);
        tln::Session& s = app.session;
        s.lobby_users.clear();
        s.lobby_users[1] = soldier(1, "Me");
        for (const auto& u : c.lobby) s.lobby_users[u.id] = u;
        // In the first case Vex is both a friend and lobby soldier 9. He comes out once, flagged
        // as a friend, ahead of Ann although her id 2 is lower.
        const std::vector<tln::InviteCandidate> got = tln::invite_candidates(s);
        std::vector<std::string> names;
        std::vector<bool> friendly;
        for (const auto& g : got) {
            names.push_back(g.name);
            friendly.push_back(g.is_friend);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(friendly, c.friendly);
    }
}

TEST_F(RoomInvitations, ARowInvitedHoldsTenSecondsWhileTheCodeNameFieldAsksAgainAtOnce)
{
    app.session.lobby_users[2] = soldier(2, "Ann");
    show_dialog();
    EXPECT_EQ(help_at(invite_x, invite_y), "Pick a soldier");
    press(invite_x, invite_y);
    EXPECT_TRUE(invites().empty());

    pick_row(0);
    EXPECT_EQ(app.ui->invite_selected, "Ann");
    // Picking alone draws no gold, so the gold found further down comes from the invitation.
    EXPECT_FALSE(drawn(gold));
    press(invite_x, invite_y);
    EXPECT_EQ(invites(), std::vector<std::string>{"Ann"});
    step();
    EXPECT_TRUE(drawn(gold)); // "invited"
    // Ann is still selected, but her row is held, so the same press that worked before sends
    // nothing.
    press(invite_x, invite_y);
    EXPECT_TRUE(invites().empty());

    // The field trims, is not held by the ten seconds, and is emptied.
    app.ui->invite_code_name = " Ann ";
    press(typed_invite_x, field_y);
    EXPECT_EQ(invites(), std::vector<std::string>{"Ann"});
    EXPECT_TRUE(app.ui->invite_code_name.empty());
    press(typed_invite_x, field_y);
    EXPECT_TRUE(invites().empty());

    // Half a second past the hold. The selection outlives it: the next press invites Ann without
    // picking her again.
    clock += 10.5;
    step();
    EXPECT_FALSE(drawn(gold));
    press(invite_x, invite_y);
    EXPECT_EQ(invites(), std::vector<std::string>{"Ann"});
}

TEST_F(RoomInvitations, EnterInTheFieldAndADoubleClickInvite)
{
    app.session.lobby_users[2] = soldier(2, "Ann");
    show_dialog();
    app.ui->invite_code_name = "Faraway";
    // The click gives the field the keyboard focus; without it the Enter below would not reach it.
    press(field_x, field_y);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
    step();
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
    step();
    EXPECT_EQ(invites(), std::vector<std::string>{"Faraway"});

    const ImVec2 p = tln::ui::classic_to_screen(list_x, 208 + 13);
    ImGui::GetIO().AddMousePosEvent(p.x, p.y);
    step();
    // Press and release get a frame each, and both clicks fall on the middle of row 0. The pair
    // must yield one invitation, not one per click.
    for (int i = 0; i < 2; ++i) {
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        step();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        step();
    }
    EXPECT_EQ(invites(), std::vector<std::string>{"Ann"});
}

TEST_F(RoomInvitations, AFullRoomInvitesNobody)
{
    app.session.lobby_users[2] = soldier(2, "Ann");
    // Me and Bo fill both places. The limit is tested against the number of seats, so the second
    // seat is needed.
    app.session.room->settings.max_players = 2;
    seat("Bo");
    show_dialog();
    pick_row(0);
    EXPECT_EQ(help_at(invite_x, invite_y), "The room is full");
    press(invite_x, invite_y);
    app.ui->invite_code_name = "Faraway";
    press(typed_invite_x, field_y);
    EXPECT_TRUE(invites().empty());
    // A refused name stays in the field, while a sent one is emptied out of it.
    EXPECT_EQ(app.ui->invite_code_name, "Faraway");
}

TEST_F(RoomInvitations, TheDialogClosesByItsButtonAndWhenTheRoomIsLeft)
{
    show_dialog();
    ASSERT_TRUE(shown("Invite"));
    press(close_x, close_y);
    EXPECT_FALSE(app.ui->room_invite_open);
    EXPECT_FALSE(shown("Invite"));

    show_dialog();
    ASSERT_TRUE(app.ui->room_invite_open);
    // Nothing here touches the flag: the dialog itself clears it when it is next drawn without a
    // room, hence the step.
    app.session.room.reset();
    step();
    EXPECT_FALSE(app.ui->room_invite_open);
}

TEST_F(RoomInvitations, TheOldestIsAnsweredFirstAndEachOnlyOnce)
{
    struct Case {
        const char* what;
        float x, y;
        std::vector<Answer> first;   // after the press on the first invitation
        size_t left;                 // invitations still queued
    };
    // An answer is a room and 1 for yes or 0 for no. With 21 and 22 queued, yes sends {21, 1} and
    // then {22, 0}, leaving none; either way of refusing sends {21, 0} and leaves 22.
    const std::vector<Case> cases = {
        {"no refuses it and shows the next", no_x, answer_y, {{21, 0}}, 1},
        {"the close box refuses it", box_x, box_y, {{21, 0}}, 1},
        {"yes accepts it and refuses the next unseen", yes_x, answer_y, {{21, 1}, {22, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.session.room.reset();
        app.session.room_invitations = {invitation(21, "Ann"), invitation(22, "Bo")};
        show_received();
        ASSERT_TRUE(shown("Room invitation"));
        press(c.x, c.y);
        const std::vector<Answer> got = answers();
        ASSERT_EQ(got.size(), c.first.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.first[i]) << i;
        // A fatal check, because front() on an empty queue would be undefined.
        ASSERT_EQ(app.session.room_invitations.size(), c.left);
        if (c.left) {
            EXPECT_EQ(app.session.room_invitations.front().room, 22);
            press(no_x, answer_y);
            EXPECT_EQ(answers(), (std::vector<Answer>{{22, 0}}));
        }
        // Further frames with an empty queue must neither send an answer again nor bring the
        // window back.
        for (int i = 0; i < 3; ++i) step();
        EXPECT_TRUE(app.session.room_invitations.empty());
        EXPECT_TRUE(answers().empty());
        EXPECT_FALSE(shown("Room invitation"));
    }
}

TEST_F(RoomInvitations, InARoomEveryQueuedInvitationIsRefusedUnseen)
{
    for (uint16_t r = 1; r <= 100; ++r) app.session.room_invitations.push_back(invitation(r, "Ann"));
    show_received();
    EXPECT_FALSE(shown("Room invitation"));
    EXPECT_TRUE(app.session.room_invitations.empty());
    const std::vector<Answer> got = answers();
    // The size must hold before the loop indexes the answers: room r is expected at r - 1, so room
    // 1 at 0 and room 100 at 99, in queue order.
    ASSERT_EQ(got.size(), 100u);
    for (uint16_t r = 1; r <= 100; ++r) EXPECT_EQ(got[r - 1], (Answer{r, 0}));
}

TEST_F(RoomInvitations, TheRoomsStateShowsInItsColour)
{
    app.session.room.reset();
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing);
        app.session.room_invitations = {invitation(21, "Ann", 1, playing)};
        show_received();
        EXPECT_EQ(drawn(waiting_green), !playing);
        EXPECT_EQ(drawn(under_way_orange), playing);
        press(no_x, answer_y);
    }
}

} // namespace
