// The lobby page in the program itself, by real clicks on This PC's server
// with a second player beside it: that player's rooms listed by state (a
// room in a game grey in every column), a double click entering a waiting
// one; the friend panel's request in gold, Accept reaching the service, and
// its Friends button opening the window whose inbox marks an unread
// message. Shots of the lobby, the panel and the inbox are kept.
#include "ui/tests/menu_run.h"

#include "game/proto/room_settings.h"
#include "ui/tests/second_client.h"

namespace {

using uitest::SignedInRun;
using uitest::SecondClient;
using namespace std::chrono_literals;

// The fixture's lobby page: the room list's rows 21 high under a title bar
// from y 150, the side tabs, the friend panel's rows and buttons.
constexpr float room_x = 350, first_room_y = 181;
constexpr float friends_tab_x = 961, tabs_y = 162;
constexpr float panel_first_row_y = 215, panel_buttons_y = 452, accept_x = 743, friends_x = 947;
constexpr uint32_t grey = 0xff7a8080, gold = 0xff6ec4e0;

class LobbyRun : public SignedInRun {
protected:
    void SetUp() override
    {
        SignedInRun::SetUp();
        if (IsSkipped()) return;
        standin.add_account("bravo-token", {2002, "Bravo", 0, 0, 0, 1, 0});
        standin.add_account("charlie-token", {2003, "Charlie", 0, 0, 0, 1, 0});
    }
    // Another player on the program's server, in the first channel.
    bool joined(SecondClient& other, const char* token, const char* name)
    {
        int port = 0;
        wait_for([&] { return (port = SecondClient::server_port(standin)) != 0; }, 20.0);
        return port != 0 && other.join(standin, token, name, port);
    }
    static tln::proto::RoomSettings room_named(const char* name, uint8_t mode)
    {
        tln::proto::RoomSettings r;
        r.name = name;
        r.mode = mode;
        r.map = "shanghai";
        r.max_players = 8;
        r.normalise();
        return r;
    }
};

TEST_F(LobbyRun, AnotherPlayersRoomsShowByStateAndADoubleClickEntersAWaitingOne)
{
    ASSERT_TRUE(in_lobby()) << log();
    SecondClient bravo, charlie;
    ASSERT_TRUE(joined(bravo, "bravo-token", "Bravo"));
    ASSERT_TRUE(joined(charlie, "charlie-token", "Charlie"));
    bravo.session.create_room(room_named("Bravo's den", 2));
    ASSERT_TRUE(bravo.until([&] { return bravo.session.room.has_value(); }, 30.0));
    // Charlie's Training room is started and loaded: its bots need no other
    // player.
    charlie.session.create_room(room_named("Charlie's range", 7));
    ASSERT_TRUE(charlie.until([&] { return charlie.session.room.has_value(); }, 30.0));
    charlie.session.start_game();
    ASSERT_TRUE(charlie.until([&] { return charlie.session.match_load.has_value(); }, 30.0));
    charlie.session.send_load_done();
    // Row 1 (Bravo's den, waiting) and row 2 (Charlie's range, in a game).
    const float waiting_top = first_room_y - 10, playing_top = waiting_top + 21;
    // "On" in green (its thin glyphs never quite reach the colour).
    const auto greenish = [](int r, int g, int b) { return g > 140 && r < g - 60 && b < g - 60; };
    // Loaded, the room is in a game, and the lobby's state reaches the
    // program: both rows drawn, the second grey without a green "On". The
    // two players' sessions go on meanwhile.
    eng::Image image;
    EXPECT_TRUE(bravo.until(
        [&] {
            charlie.step();
            return shot(home.path + "/shots/rooms.png", &image) &&
                   classic_count(image, greenish, 620, waiting_top, 670, waiting_top + 21) > 3 &&
                   near_count(image, grey, 8, 30, playing_top, 670, playing_top + 21) > 40 &&
                   classic_count(image, greenish, 30, playing_top, 670, playing_top + 21) == 0;
        },
        30.0));
    ASSERT_TRUE(keep_shot("lobby_rooms"));
    // Anti-aliased light text passes through greys too: what tells the rows
    // apart is that a room in a game has no cell in a waiting room's
    // colours, "Free Join" included.
    struct Case {
        uint32_t colour;
        bool in_waiting, in_playing;
    };
    const Case cases[] = {
        {grey, true, true}, {0xffc2c8c8, true, false}, {0xffe8ecec, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        const int waiting = near_count(image, c.colour, 8, 30, waiting_top, 670, waiting_top + 21);
        const int playing = near_count(image, c.colour, 8, 30, playing_top, 670, playing_top + 21);
        if (c.in_waiting) {
            EXPECT_GT(waiting, 3);
        }
        if (c.in_playing) {
            EXPECT_GT(playing, 40);
        } else {
            EXPECT_EQ(playing, 0);
        }
    }
    EXPECT_GT(classic_count(image, greenish, 620, waiting_top, 670, waiting_top + 21), 3);
    EXPECT_EQ(classic_count(image, greenish, 30, playing_top, 670, playing_top + 21), 0);

    double_click(room_x, first_room_y);
    EXPECT_TRUE(wait_log("Screen: lobby -> room", 20)) << log();
    EXPECT_TRUE(bravo.until(
        [&] { return bravo.session.room && bravo.session.room->seats.size() == 2; }, 30.0));
}

TEST_F(LobbyRun, TheFriendPanelAcceptsARequestAndOpensTheInbox)
{
    eng::json::Value friends;
    ASSERT_TRUE(eng::json::parse(
        R"({"entries": [{"name": "Bravo", "state": 1, "online": true, "where": "Lobby"},
                        {"name": "Delta", "state": 0, "online": true, "where": "In the lobby"}]})",
        friends));
    standin.set_friends(friends);
    eng::json::Value mail;
    ASSERT_TRUE(eng::json::parse(
        R"({"items": [{"id": 7, "from": "Delta", "text": "see you there", "time": 1700000000,
                       "read": false}]})",
        mail));
    standin.set_mail(mail);
    ASSERT_TRUE(in_lobby()) << log();
    click(friends_tab_x, tabs_y);
    // The asking soldier's dot, the first row's, in gold.
    const auto asking = [&](const eng::Image& i) {
        return near_count(i, gold, 6, 697, panel_first_row_y - 5, 708, panel_first_row_y + 5) > 4;
    };
    eng::Image panel;
    EXPECT_TRUE(settled(panel, 690, 150, 1000, 470, asking));
    ASSERT_TRUE(keep_shot("lobby_friend_panel"));
    EXPECT_TRUE(asking(panel));

    ASSERT_TRUE(click_row(room_x + 410, panel_first_row_y, 690, 200, 1000, 230));
    click(accept_x, panel_buttons_y);
    ASSERT_TRUE(wait_for(
        [&] {
            for (const tlntest::StandinRequest& r : standin.requests_to("/v1/friends")) {
                eng::json::Value body;
                if (r.method == "POST" && eng::json::parse(r.body, body) &&
                    body.find("op").as_string("") == "accept" &&
                    body.find("code_name").as_string("") == "Bravo")
                    return true;
            }
            return false;
        },
        30.0));

    // The Friends window opens, then its Inbox tab.
    ASSERT_TRUE(click_draws(friends_x, panel_buttons_y, 100, 100, 1000, 700));
    click(457, 137);
    const auto unread = [&](const eng::Image& i) {
        return near_count(i, gold, 6, 166, 215, 177, 226) > 4; // the unread dot
    };
    eng::Image inbox;
    EXPECT_TRUE(settled(inbox, 100, 100, 1000, 700, unread));
    ASSERT_TRUE(keep_shot("lobby_inbox"));
    EXPECT_TRUE(unread(inbox));
}

TEST_F(LobbyRun, MakeARoomTintsAPlainMapByMoonlightAndTheOtherPlayerSeesTheRoom)
{
    ASSERT_TRUE(in_lobby()) << log();
    SecondClient bravo;
    ASSERT_TRUE(joined(bravo, "bravo-token", "Bravo"));
    {
        // The other player's session goes on while the program is driven:
        // the server drops a player that says nothing for long.
        uitest::KeptTalking talking(bravo);
        ASSERT_TRUE(click_draws(160, 492, 190, 110, 840, 655)); // Make a room: the modal up
        // Team Deathmatch, two steps on from Team Battle, is played on Shanghai,
        // whose picture the fixture has (pure red); each step's game type is
        // shown before the next click.
        ASSERT_TRUE(click_draws(819, 237, 490, 225, 826, 595));
        ASSERT_TRUE(click_draws(819, 237, 490, 225, 826, 595));
        ASSERT_TRUE(click_row(240, 448, 200, 385, 448, 590)); // Shanghai in the map list
        // The picture's middle: red as drawn by day, times the moonlight tint
        // 0xffb27660 by night.
        eng::Image day, night;
        EXPECT_TRUE(settled(day, 195, 150, 470, 340, [&](const eng::Image& i) {
            return classic_has(i, 0xff0000ff, 330, 240, 338, 248, 6);
        }));
        ASSERT_TRUE(keep_shot("make_room_day"));
        click(674, 335); // Night
        EXPECT_TRUE(settled(night, 195, 150, 470, 340, [&](const eng::Image& i) {
            return classic_has(i, 0xff000060, 330, 240, 338, 248, 6);
        }));
        ASSERT_TRUE(keep_shot("make_room_night"));
        EXPECT_TRUE(classic_has(day, 0xff0000ff, 330, 240, 338, 248, 6));
        EXPECT_TRUE(classic_has(night, 0xff000060, 330, 240, 338, 248, 6));
        EXPECT_FALSE(classic_has(night, 0xff0000ff, 330, 240, 338, 248, 40));

        click(470, 622); // Confirm
        ASSERT_TRUE(wait_log("Screen: lobby -> room", 20)) << log();
    }
    ASSERT_TRUE(bravo.until(
        [&] {
            for (const auto& [n, r] : bravo.session.rooms)
                if (r.name == "Vip's room" && r.night == 1 && r.mode == 1 && r.map == "shanghai")
                    return true;
            return false;
        },
        30.0))
        << [&] {
               std::string seen;
               for (const auto& [n, r] : bravo.session.rooms)
                   seen += r.name + " night " + std::to_string(r.night) + " mode " +
                           std::to_string(r.mode) + " map " + r.map + "; ";
               return seen;
           }();
}

} // namespace
