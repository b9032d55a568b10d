// The friends window driven by real clicks: what each button sends, when it
// is enabled and what its help says, the two-press buttons, the requests
// and blocked lists, the whisper row and the social rows.
#include <array>
#include <string>
#include <vector>

#include "game/proto/framing.h"
#include "game/proto/lobby.h"
#include "ui/tests/friends_rig.h"

namespace {

using menutest::FriendsWindow;
using menutest::pal;
using tln::FriendEntry;

// The friend action buttons' middles.
constexpr float row_y = 591;
// Whisper, Join, Clan, Remove and Block share the row at row_y, so a press needs just one of these
// x values. They are window pixels: if the layout moves, the presses below land elsewhere, and the
// tests that expect nothing to be sent would still pass.
constexpr float whisper_x = 222, join_x = 348, clan_x = 474, remove_x = 678, block_x = 802;

// What one press on Join may set off. service_join is a request to the web service at
// /v1/join-friend; room_join and room_invite are lobby messages to the game server over the link;
// nowhere means that none of the three goes out.
enum class Goes { nowhere, service_join, room_join, room_invite };

// The one button changes its meaning with our own state: outside a room it joins the friend,
// inside a room it invites them. Each case sets both sides afresh, reads the help under the mouse,
// presses once and counts all three possible outcomes, so a press that sends two things at once
// fails as well.
TEST_F(FriendsWindow, JoinAndInviteFollowWhereTheFriendIs)
{
    struct Case {
        const char* what;
        FriendEntry f;
        bool in_room;
        uint64_t this_server; // 0: the server has not said its id
        // Checked whether the button is on or off. The offline friend on server 9 shows the same
        // help as the online one, yet the press sends nothing.
        const char* tooltip;
        Goes goes;
    };
    // The friend's server decides first. Server 9 against our 5 goes through the service, and so
    // does any server while ours is unknown. A friend whose own server reads 0 counts as here and
    // is joined directly. A friend in channel 3 while we are in 0 still reads "Into their waiting
    // room", but the join goes through the service.
    const std::vector<Case> cases = {
        {"online on another server, in no room", pal("Vex", 0, true, 0, false, 9, 0), false, 5,
         "On another server: you are asked before the game switches", Goes::service_join},
        {"on a server while ours is not known", pal("Vex", 0, true, 7, false, 5, 0), false, 0,
         "On another server: you are asked before the game switches", Goes::service_join},
        {"here in a room not open", pal("Vex", 0, true, 7, false, 5, 0), false, 5,
         "They are in no room you could join", Goes::nowhere},
        {"here in an open room, same channel", pal("Vex", 0, true, 7, true, 5, 0), false, 5,
         "Into their waiting room", Goes::room_join},
        {"here in an open room, server unknown to them", pal("Vex", 0, true, 7, true, 0, 0), false,
         5, "Into their waiting room", Goes::room_join},
        {"here in another channel", pal("Vex", 0, true, 7, true, 5, 3), false, 5,
         "Into their waiting room", Goes::service_join},
        {"offline on another server", pal("Vex", 0, false, 0, true, 9, 0), false, 5,
         "On another server: you are asked before the game switches", Goes::nowhere},
        {"in our room: free friend", pal("Vex", 0, true, 0), true, 5, "Ask them into your room",
         Goes::room_invite},
        {"in our room: friend away", pal("Vex", 0, false, 0), true, 5, "They are away",
         Goes::nowhere},
        {"in our room: friend busy", pal("Vex", 0, true, 4), true, 5, "They are in a room already",
         Goes::nowhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_friends({c.f});
        // An id of 0 in the table stands for having no server_info at all, so the record is
        // removed and not filled with a zero.
        if (c.this_server) {
            app.session.server_info.emplace();
            app.session.server_info->id = c.this_server;
        } else {
            app.session.server_info.reset();
        }
        app.session.channel = 0;
        // The room left by an earlier case has to go, or a later join case would show the invite
        // side of the button.
        if (c.in_room)
            app.session.room.emplace();
        else
            app.session.room.reset();
        app.ui->selected_friend = "Vex";
        open(0);
        EXPECT_EQ(help_at(join_x, row_y), c.tooltip);
        // The result is dropped on purpose. sent() hands over the requests that have arrived and
        // forgets them, so this empties the path before the press that is to be counted.
        sent("/v1/join-friend");
        // The same for the lobby side: what the server end has received so far must not count for
        // this case.
        link.received.clear();
        press(join_x, row_y);
        const std::vector<eng::json::Value> asked = sent("/v1/join-friend");
        std::vector<tln::proto::JoinRoom> joins;
        std::vector<std::string> invites;
        // The first byte of a message names its kind. It is compared before decoding, so other
        // traffic on the link is passed over and a message that fails to decode is not counted.
        for (const tln::proto::Bytes& m : link.received) {
            tln::proto::JoinRoom j;
            std::string name;
            if (m[0] == uint8_t(tln::proto::Msg::JoinRoom) && tln::proto::decode_join_room(m, j))
                joins.push_back(j);
            if (m[0] == uint8_t(tln::proto::Msg::RoomInvite) && tln::proto::decode_room_invite(m, name))
                invites.push_back(name);
        }
        EXPECT_EQ(asked.size(), c.goes == Goes::service_join ? 1u : 0u);
        if (!asked.empty()) { EXPECT_EQ(asked[0].find("code_name").as_string(), "Vex"); }
        // A fatal check, unlike the one on the service requests, which guards its index with a
        // test for empty instead.
        ASSERT_EQ(joins.size(), c.goes == Goes::room_join ? 1u : 0u);
        // Room 7 is the room the friend's entry names, so the join follows the entry and not any
        // room of ours.
        if (!joins.empty()) { EXPECT_EQ(joins[0], (tln::proto::JoinRoom{7, "", 0})); }
        ASSERT_EQ(invites.size(), c.goes == Goes::room_invite ? 1u : 0u);
        if (!invites.empty()) { EXPECT_EQ(invites[0], "Vex"); }
        // An invite leaves the friend's name in invited_at. The other outcomes must leave no
        // entry, or the window would take a friend for invited who was not.
        EXPECT_EQ(app.ui->invited_at.count("Vex"), c.goes == Goes::room_invite ? 1u : 0u);
        // A join closes the window; nothing else does.
        const bool joined = c.goes == Goes::service_join || c.goes == Goes::room_join;
        EXPECT_EQ(app.ui->friends_open, !joined);
        // Without this the entry made by the "free friend" case would still be there for the two
        // cases after it, which expect a count of 0.
        app.ui->invited_at.clear();
        // The flag is cleared by hand for the cases that leave the window open, and the step draws
        // one frame with it shut, so that the next open() starts from a closed window.
        app.ui->friends_open = false;
        step();
    }
}

TEST_F(FriendsWindow, WithoutASelectionEveryActionIsOff)
{
    set_friends({pal("Vex", 0), pal("Rook", 0, false)});
    // A name that is not on the list counts as no selection, as after the selected friend has been
    // removed.
    app.ui->selected_friend = "Nobody";
    open(0);
    EXPECT_EQ(help_at(join_x, row_y), "Pick a friend");
    // Each button is pressed twice because Remove and Block act on the second press. A single
    // press would send nothing even with a friend selected, and so prove nothing here.
    for (float x : {whisper_x, join_x, clan_x, remove_x, block_x}) {
        press(x, row_y);
        press(x, row_y);
    }
    EXPECT_TRUE(sent("/v1/friends").empty());
    EXPECT_TRUE(sent("/v1/join-friend").empty());
    EXPECT_TRUE(app.ui->whisper_to.empty());

    // A click on a row selects it at once; Whisper then addresses the row.
    select_row(1);
    // Row 1 is the second entry, who is offline. Whisper takes an offline friend as well.
    EXPECT_EQ(app.ui->selected_friend, "Rook");
    press(whisper_x, row_y);
    EXPECT_EQ(app.ui->whisper_to, "Rook");
}

// The first press on Remove or Block arms the button and a second one sends the request. The
// second counts if it hits the same button for the same friend within three seconds; otherwise it
// becomes a first press itself. The cases at 2.5 and 3.2 seconds stand on either side of the
// limit.
TEST_F(FriendsWindow, RemoveAndBlockActOnlyOnASecondPressWithinThreeSeconds)
{
    struct Case {
        const char* what;
        float first, second;   // the buttons pressed
        double pause;          // seconds between the presses
        bool other_friend;     // another friend selected between them
        const char* op;        // what the second press sends, null nothing
    };
    const std::vector<Case> cases = {
        {"remove twice", remove_x, remove_x, 1.0, false, "remove"},
        {"block twice", block_x, block_x, 2.5, false, "block"},
        {"remove after three seconds", remove_x, remove_x, 3.2, false, nullptr},
        {"remove on another friend", remove_x, remove_x, 0.5, true, nullptr},
        {"block disarms remove", remove_x, block_x, 0.5, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_friends({pal("Vex", 0), pal("Rook", 0)});
        app.ui->selected_friend = "Vex";
        // The value that means nothing is armed. The window puts it back itself after acting, as
        // checked below.
        app.ui->friends_armed = -10.0;
        open(0);
        press(c.first, row_y);
        EXPECT_TRUE(sent("/v1/friends").empty()) << "the first press only arms";
        // Time is moved on the fixture's own clock, so a pause of 3.2 seconds costs no waiting.
        clock += c.pause;
        // Changing the selection between the presses must drop the arming, or the second press
        // would remove Rook on the strength of a press meant for Vex.
        if (c.other_friend) select_row(1);
        press(c.second, row_y);
        const std::vector<eng::json::Value> bodies = sent("/v1/friends");
        if (c.op) {
            ASSERT_EQ(bodies.size(), 1u);
            EXPECT_EQ(bodies[0].find("op").as_string(), c.op);
            EXPECT_EQ(bodies[0].find("code_name").as_string(), "Vex");
            // Acting disarms the button, so a third press would have to arm again and a hurried
            // triple click cannot hit the next friend.
            EXPECT_EQ(app.ui->friends_armed, -10.0);
        } else {
            EXPECT_TRUE(bodies.empty());
            // The second press armed in its turn: a third one acts.
            press(c.second, row_y);
            // No pause is added before this press, so it falls inside the time the second one
            // opened. The count alone is checked since the target differs: Rook after the change
            // of selection, Block instead of Remove in the last case.
            EXPECT_EQ(sent("/v1/friends").size(), 1u);
        }
        app.ui->friends_open = false;
        step();
    }
}

// Three things must hold together: our clan is known, our rank is 2 or more, and the friend has no
// clan. Rank 1 fails on rank, "Wolves" fails on the friend's side despite rank 3, and the last
// case fails because the session holds no clan.
TEST_F(FriendsWindow, AskIntoClanNeedsARankThatMayInviteAndAFriendWithoutClan)
{
    struct Case {
        bool clan_known;
        uint8_t my_rank;
        const char* their_clan;
        bool sent;
    };
    const std::vector<Case> cases = {
        {true, 2, "", true},         {true, 4, "", true},   {true, 1, "", false},
        {true, 3, "Wolves", false},  {false, 4, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.my_rank) << " " << c.their_clan << " " << c.clan_known);
        FriendEntry f = pal("Vex", 0);
        f.clan = c.their_clan;
        set_friends({f});
        app.session.clan.reset();
        // With clan_known false the rank in the table is not stored anywhere; the 4 shows that no
        // rank is assumed for a clan not yet loaded.
        if (c.clan_known) {
            app.session.clan.emplace();
            app.session.clan->member = true;
            app.session.clan->name = "Owls";
            app.session.clan->my_rank = c.my_rank;
        }
        app.ui->selected_friend = "Vex";
        open(0);
        // The help gives the rule in the same words whether the button is on or off.
        EXPECT_EQ(help_at(clan_x, row_y), "Ask them into your clan (Lieutenant and up)");
        press(clan_x, row_y);
        EXPECT_EQ(sent("/v1/clan").size(), c.sent ? 1u : 0u);
        app.ui->friends_open = false;
        step();
    }
}

// Tab 1 holds two lists, those who ask us (state 1) and those we have asked (state 2); tab 2 holds
// the blocked (state 3). A button in a row must name the soldier of that row. One press is enough
// here, with no arming, even for "block".
TEST_F(FriendsWindow, RequestRowsAnswerTheirOwnSoldier)
{
    struct Case {
        int tab;
        float x, y; // the button's middle
        const char* op;
        const char* name;
    };
    // Rows 28 high from one below the list's top (188 asking, 410 asked,
    // 208 blocked); row buttons counted from the rows' right edge, which
    // stops short of the list's scroll column.
    constexpr float x1 = 862 - 19;
    // Worked through for "decline": x is 843 - 126 = 717 and y is 189 + 28 + 14 = 231, the middle
    // of the second row, which is Bo's. "cancel" lies at 800, 453, the second row of the lower
    // list, which is Dee's.
    const std::vector<Case> cases = {
        {1, x1 - 210, 189 + 14, "accept", "Ann"},
        {1, x1 - 126, 189 + 28 + 14, "decline", "Bo"},
        {1, x1 - 43, 189 + 14, "block", "Ann"},
        {1, x1 - 43, 411 + 28 + 14, "cancel", "Dee"},
        {2, x1 - 48, 209 + 14, "unblock", "Eve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // The states are mixed so that a row's number differs from the entry's place in the list.
        // Bo is entry 2 but row 1 of those asking, and Dee is entry 3 but row 1 of those asked. A
        // window that used the row number on the whole list would name Cy instead.
        set_friends({pal("Ann", 1), pal("Cy", 2), pal("Bo", 1), pal("Dee", 2), pal("Eve", 3),
                     pal("Vex", 0)});
        open(c.tab);
        press(c.x, c.y);
        const std::vector<eng::json::Value> bodies = sent("/v1/friends");
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0].find("op").as_string(), c.op);
        EXPECT_EQ(bodies[0].find("code_name").as_string(), c.name);
        app.ui->friends_open = false;
        step();
    }
}

TEST_F(FriendsWindow, TabLabelsCountWhatWaits)
{
    tln::Session& s = app.session;
    // Friends and mail not yet loaded give the bare names, with no "(0)".
    s.friends.reset();
    s.mail.reset();
    EXPECT_EQ(tln::friends_tab_labels(s),
              (std::array<std::string, 5>{"Friends", "Requests", "Blocked", "Inbox", "System"}));
    s.friends.emplace();
    // Requests counts state 1 alone, A and B. The request we sent ourselves, E in state 2, waits
    // for somebody else and is left out.
    s.friends->entries = {pal("A", 1), pal("B", 1), pal("C", 3), pal("D", 0), pal("E", 2)};
    s.mail.emplace();
    for (int i = 0; i < 4; ++i) {
        tln::MailItem m;
        // Item 1 is read, items 2 and 3 are unread, and item 4 is an unread system message. That
        // makes "Inbox (2)" and "System (1)": read mail is not counted, and system mail does not
        // count towards the inbox.
        m.id = uint32_t(i + 1);
        m.system = i == 3;
        m.read = i == 0;
        s.mail->items.push_back(m);
    }
    EXPECT_EQ(tln::friends_tab_labels(s), (std::array<std::string, 5>{"Friends", "Requests (2)",
                                                                       "Blocked (1)", "Inbox (2)",
                                                                       "System (1)"}));
}

TEST_F(FriendsWindow, AddFriendAndWhisperSendTrimmedNames)
{
    set_friends({pal("Vex", 0)});
    open(0);
    press(820, 137); // nothing typed: no request
    EXPECT_TRUE(sent("/v1/friends").empty());
    // The spaces around the name are taken off for the request. A sent name also empties the
    // field.
    app.ui->add_friend_name = "  Rook ";
    press(820, 137);
    std::vector<eng::json::Value> bodies = sent("/v1/friends");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].find("op").as_string(), "add");
    EXPECT_EQ(bodies[0].find("code_name").as_string(), "Rook");
    EXPECT_TRUE(app.ui->add_friend_name.empty());

    // Send stays off until both whisper fields hold text.
    app.ui->whisper_to = " Vex ";
    press(724, 640);
    EXPECT_TRUE(sent("/v1/whisper").empty());
    // The text holds a printf mark and the "##" that ImGui cuts off in labels. It has to reach the
    // service unchanged, so it must not pass through a format string or a label on the way.
    app.ui->whisper_text = "see you at %s ##x";
    press(724, 640);
    bodies = sent("/v1/whisper");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].find("to").as_string(), "Vex");
    EXPECT_EQ(bodies[0].find("text").as_string(), "see you at %s ##x");
    EXPECT_TRUE(app.ui->whisper_text.empty());
    // Trimming is done on the copy that is sent. The field keeps what was typed, and keeps the
    // addressee for a next whisper, while the text is cleared.
    EXPECT_EQ(app.ui->whisper_to, " Vex ");
}

// Both settings have three values, 0 to 2, and go round at the ends. Each request carries the two
// together, so the one not touched must be sent as it stands: pressing left on presence 0 sends 2
// along with the unchanged messages value 1.
TEST_F(FriendsWindow, SocialRowsStepRoundAndNeedTheService)
{
    struct Case {
        // What the session holds before the press. The 7 is beyond the last value: it is read as
        // 2, and the step to the right then gives 0.
        uint8_t presence, messages;
        float x;              // the arrow pressed
        uint8_t sent_presence, sent_messages;
    };
    // Side by side over 162..862: the "Others see" selector runs 242..479,
    // the "Messages from" one 591..862; arrows 14 wide at each end.
    const std::vector<Case> cases = {
        {0, 1, 249, 2, 1},  // left from the first wraps to the last
        {2, 1, 472, 0, 1},  // right from the last wraps to the first
        {7, 0, 472, 0, 0},  // out of range reads as the last
        {1, 2, 856, 1, 0},
        {1, 0, 597, 1, 2},
    };
    // The rows need no friends on the list to work.
    set_friends({});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.presence) << "/" << int(c.messages) << " at " << c.x);
        app.session.presence = c.presence;
        app.session.messages_from = c.messages;
        open(0);
        press(c.x, 199);
        const std::vector<eng::json::Value> bodies = sent("/v1/social/settings");
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0].find("presence").as_int(-1), c.sent_presence);
        EXPECT_EQ(bodies[0].find("messages_from").as_int(-1), c.sent_messages);
    }
    // The press of the first case again, now signed out: the selector must not send a setting that
    // no account would take.
    app.session.signed_in = false;
    press(249, 199);
    EXPECT_TRUE(sent("/v1/social/settings").empty());
}

TEST_F(FriendsWindow, UntilTheListArrivesEveryTabAsksTheServer)
{
    // No list at all, which differs from an empty one. A name is still selected, yet the buttons
    // must not act on it, since nothing confirms that this name is a friend.
    app.session.friends.reset();
    app.ui->selected_friend = "Vex";
    for (int tab = 0; tab < 5; ++tab) {
        open(tab);
        press(whisper_x, row_y);
        press(remove_x, row_y);
        press(remove_x, row_y);
    }
    EXPECT_TRUE(app.ui->whisper_to.empty());
    EXPECT_TRUE(sent("/v1/friends").empty());
    EXPECT_TRUE(app.ui->friends_open);
}

// Entries with awkward contents in a long list: the window must draw them and keep the names byte
// for byte. With i % 4 as the state, each state gets 2500 entries, so the friends, requests and
// blocked lists are all long.
TEST_F(FriendsWindow, ALargeHostileListDrawsAndSelects)
{
    std::vector<FriendEntry> entries;
    for (int i = 0; i < 10000; ++i) {
        FriendEntry f = pal("", uint8_t(i % 4), i % 3 == 0);
        // Control characters and a terminal escape come first, then a letter and the number, which
        // makes each name unique and lets a selection by name find one row.
        f.name = std::string("\x01\x1b[2J") + char('a' + i % 26) + std::to_string(i);
        f.where = "%s%n%s in ##room";
        // Both ends of the range: 0 for odd entries and the largest 64-bit value for even ones,
        // where adding to it or converting it to a signed time would overflow.
        f.last_seen = i % 2 ? 0 : ~0ull;
        f.clan = std::string(24, '\x07');
        entries.push_back(f);
    }
    set_friends(entries);
    for (int tab = 0; tab < 3; ++tab) open(tab);
    open(0);
    select_row(0);
    // Selection and whisper hold the raw name and not a cleaned form for display, since the name
    // is what picks the friend out of the list.
    EXPECT_EQ(app.ui->selected_friend, entries[0].name);
    press(whisper_x, row_y);
    EXPECT_EQ(app.ui->whisper_to, entries[0].name);
}

TEST_F(FriendsWindow, AnUnansweredRequestKeepsTheOldListAndFramesGoOn)
{
    const std::vector<FriendEntry> before = {pal("Vex", 0), pal("Ann", 1)};
    set_friends(before);
    tlntest::StandinFault fault;
    fault.silent = true;
    link.standin.set_fault("/v1/friends", fault);
    app.ui->selected_friend = "Vex";
    open(0);
    press(remove_x, row_y);
    press(remove_x, row_y);
    // Frames go on while the service keeps the request unanswered.
    const double end = eng::now() + 3.0;
    // Waits in real time, not on the fixture's clock, because the request travels over a real
    // link. The three seconds keep a request that was never sent from hanging the test; the size
    // check below then fails.
    while (link.standin.requests_to("/v1/friends").empty() && eng::now() < end) {
        link.step(app);
        step();
        eng::sleep_for(0.002);
    }
    // Sixty more frames with the answer still missing, in which the window must neither send again
    // nor stall.
    for (int i = 0; i < 60; ++i) {
        link.step(app);
        step();
    }
    EXPECT_EQ(link.standin.requests_to("/v1/friends").size(), 1u);
    // Vex stays on the list until the service confirms the removal; the window does not take the
    // row away in advance.
    EXPECT_EQ(app.session.friends->entries, before);
    EXPECT_TRUE(app.ui->friends_open);
}

TEST_F(FriendsWindow, PresenceDotsInTheirColours)
{
    set_friends({pal("Vex", 0, true)});
    open(0);
    // Green for online and grey for offline. Each state also checks that the other colour is
    // absent, so a colour used elsewhere in the window would make the test fail and not pass by
    // chance.
    EXPECT_TRUE(drawn(0xff48d060));
    EXPECT_FALSE(drawn(0xff565a5a));
    set_friends({pal("Vex", 0, false)});
    // The window stays open, so the new list has to show in the very next frame.
    step();
    EXPECT_FALSE(drawn(0xff48d060));
    EXPECT_TRUE(drawn(0xff565a5a));
}

TEST_F(FriendsWindow, EnterInAFieldSendsAsItsButtonDoes)
{
    // Key down and key up get a frame each, so that ImGui sees a full key stroke. The press
    // beforehand gives the field the keyboard.
    auto enter_in = [&](float cx, float cy) {
        press(cx, cy); // focus the field
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
        step();
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
        step();
    };
    set_friends({pal("Vex", 0)});
    open(0);
    // The text is put into the field's state before the click, so Enter has to send what was there
    // and not just what was typed since. The leading space goes, as it does with the button.
    app.ui->add_friend_name = " Rook";
    enter_in(683, 137);
    std::vector<eng::json::Value> bodies = sent("/v1/friends");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].find("code_name").as_string(), "Rook");

    app.ui->whisper_to = "Vex";
    app.ui->whisper_text = "on my way";
    // The middle of the whisper text field, to the left of Send at 724 in the same row.
    enter_in(511, 640);
    bodies = sent("/v1/whisper");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].find("text").as_string(), "on my way");
}

} // namespace
