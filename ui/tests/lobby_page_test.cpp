// The lobby page: the room rows' texts and colours, the search by name or
// number, entering (a locked room asks first), quick join, making a room in
// a plain and a Clan War channel, the two switches, the side tabs with the
// soldiers, the room details and the friend panel, Back, and rows from the
// largest lobby the protocol carries.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/app.h"
#include "eng/files.h"
#include "eng/json.h"
#include "game/proto/lobby.h"
#include "game/rules/modes.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/toasts.h"
#include "ui/menus/lobby.h"
#include "ui/social/friend_panel.h"
#include "ui/tests/friends_rig.h"
#include "ui/tests/menu_page_rig.h"

namespace {

using tln::proto::Msg;
using tln::proto::RoomSummary;

// Packed as ImGui's default 32-bit colours, alpha in the top byte and red in the lowest: orange,
// 0xff2692ec, is red 0xec, green 0x92, blue 0x26. Read as ARGB it would come out blue.
constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t soft = 0xffc2c8c8;
constexpr uint32_t light = 0xffe8ecec;
constexpr uint32_t green = 0xff48d060;
constexpr uint32_t orange = 0xff2692ec;

// A waiting, unlocked room with 3 of 8 players and the host "Host". The expected cells below spell
// these values out ("3/8", "Host"), so changing one here breaks the row tables.
RoomSummary room(uint16_t number, const char* name, uint8_t mode = 0, uint8_t playing = 0)
{
    RoomSummary r;
    r.number = number;
    r.name = name;
    r.mode = mode;
    r.playing = playing;
    r.map = "shanghai";
    r.host = "Host";
    r.players = 3;
    r.max_players = 8;
    return r;
}

// Keyed by room number as the session keeps its rooms, so iteration runs in ascending number
// whatever the order of the list. Two rooms with one number leave the later one.
std::map<uint16_t, RoomSummary> rooms_of(std::vector<RoomSummary> list)
{
    std::map<uint16_t, RoomSummary> out;
    for (RoomSummary& r : list) out[r.number] = r;
    return out;
}

TEST(LobbyRoomRows, CellsAndColoursByState)
{
    // The room's own name must not show: a clan match is titled by its clans, "Wolves vs any clan"
    // while the second name is empty and "Wolves vs Bears" once it is set.
    RoomSummary clan = room(7, "ignored", 1);
    clan.clan_match = 1;
    clan.clan_names[0] = "Wolves";
    // A copy of the clan room, so it needs its own number; with 7 twice the map would hold one
    // room fewer than there are cases and the size check would stop the test.
    RoomSummary clan_both = clan;
    clan_both.number = 8;
    clan_both.mode = 0;
    clan_both.clan_names[1] = "Bears";
    RoomSummary locked = room(3, "Locked one", 2);
    locked.locked = 1;
    locked.no_sniper = 1;
    locked.join_in_progress = 1;
    // Mode 200 is expected to read "PIRATE MODE" without the no-sniper suffix, although the flag
    // is set, and the playing value 9 to read "GAMING" like 2.
    RoomSummary odd = room(12, "Odd mode", 200, 9);
    odd.no_sniper = 1;
    RoomSummary sniper_free = room(4, "No snipers", 3);
    sniper_free.no_sniper = 1; // Sniper Mode has no such form
    struct Case {
        RoomSummary in;
        std::vector<const char*> texts;
        // The colour of cells 0, 1, 5 and 6, then of cells 2 to 4, then of cell 7. A room already
        // loading or playing is grey in all three; a waiting one has green or orange in the last,
        // for joining in progress on or off.
        uint32_t plain, bright, free_join;
    };
    // Keep the cases in ascending room number (1, 3, 4, 5, 6, 7, 8, 12): row i is compared with
    // case i, and the rows come out in the order of the map.
    const std::vector<Case> cases = {
        {room(1, "Open one"),
         {"1", "TEAM BATTLE", "Open one", "Host", "3/8", "Open", "WAITING", "Off"}, soft, light, orange},
        {locked,
         {"3", "SINGLE BATTLE (NO SNIPER)", "Locked one", "Host", "3/8", "Locked", "WAITING", "On"},
         soft, light, green},
        {sniper_free,
         {"4", "SNIPER MODE", "No snipers", "Host", "3/8", "Open", "WAITING", "Off"}, soft, light, orange},
        {room(5, "Loading", 8, 1),
         {"5", "TEAM SLAYER", "Loading", "Host", "3/8", "Open", "LOADING", "Off"}, grey, grey, grey},
        {room(6, "In a game", 7, 2),
         {"6", "TRAINING", "In a game", "Host", "3/8", "Open", "GAMING", "Off"}, grey, grey, grey},
        {clan,
         {"7", "CLAN DEATHMATCH", "Wolves vs any clan", "Host", "3/8", "Open", "WAITING", "Off"}, soft,
         light, orange},
        {clan_both,
         {"8", "CLAN BATTLE", "Wolves vs Bears", "Host", "3/8", "Open", "WAITING", "Off"}, soft, light,
         orange},
        {odd, {"12", "PIRATE MODE", "Odd mode", "Host", "3/8", "Open", "GAMING", "Off"}, grey, grey, grey},
    };
    std::vector<RoomSummary> list;
    for (const Case& c : cases) list.push_back(c.in);
    std::vector<tln::ui::ListRow> rows;
    tln::lobby_room_rows(rooms_of(list), "", rows);
    ASSERT_EQ(rows.size(), cases.size());
    // The map orders by number, as the cases are.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.in.name);
        const tln::ui::ListRow& r = rows[i];
        EXPECT_EQ(r.id, c.in.number);
        // An assertion rather than an expectation, because the loops after it index all eight
        // cells.
        ASSERT_EQ(r.cells.size(), 8u);
        for (size_t k = 0; k < 8; ++k) EXPECT_EQ(r.cells[k].text, c.texts[k]) << k;
        for (size_t k : {0u, 1u, 5u, 6u}) EXPECT_EQ(r.cells[k].colour, c.plain) << k;
        for (size_t k : {2u, 3u, 4u}) EXPECT_EQ(r.cells[k].colour, c.bright) << k;
        EXPECT_EQ(r.cells[7].colour, c.free_join);
        // Only the host's column, cell 3, has alignment 0; the other seven have 1.
        for (size_t k = 0; k < 8; ++k) EXPECT_EQ(r.cells[k].align, k == 3 ? 0 : 1) << k;
        EXPECT_TRUE(r.cells[2].bold);
    }
}

TEST(LobbyRoomRows, SearchByNameCaseBlindOrByTheWholeNumber)
{
    const auto rooms = rooms_of({room(1, "Sniper Alley"), room(12, "Room 42 ONLY"), room(42, "Night OPS"),
                                 room(142, "sniper heaven"), room(300, "x")});
    struct Case {
        const char* search;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        {"", {1, 12, 42, 142, 300}},
        {"SNIPER", {1, 142}},
        {"42", {12, 42}},   // the number 42 and a name holding it; 142 is no match
        {"1", {1}},         // no name holds "1"
        {"300", {300}},
        {"ops", {42}},
        {"042", {}},        // the number written in decimal, exactly
        {"zz", {}},
    };
    // Reused for each search without being cleared, so the call has to replace the old rows; if it
    // appended, the second search would already list seven ids instead of two.
    std::vector<tln::ui::ListRow> rows;
    for (const Case& c : cases) {
        tln::lobby_room_rows(rooms, c.search, rows);
        std::vector<int> ids;
        for (const tln::ui::ListRow& r : rows) ids.push_back(r.id);
        EXPECT_EQ(ids, c.ids) << c.search;
    }
}

TEST(LobbyRoomRows, TheLargestLobbyWithHostileNamesIsListedWhole)
{
    std::map<uint16_t, RoomSummary> rooms;
    for (size_t i = 0; i < tln::proto::lobby_rooms_max; ++i) {
        // Numbers are handed out downwards from 65535, so the rows can match only if they follow
        // the map's order and not the order of insertion. The mode runs through the byte values,
        // known modes or not.
        RoomSummary r = room(uint16_t(65535 - i), "", uint8_t(i % 256), uint8_t(i % 3));
        // "##" begins the hidden part of an ImGui label and %s and %n are printf conversions, so a
        // name used as a label or a format string would go wrong here. The filler bytes lie in 1
        // to 30 and are never zero.
        r.name = i % 2 ? std::string(32, '#') : "##page_lobby%s%n\n" + std::string(14, char(1 + i % 30));
        r.players = 255; // above any room's limit
        r.max_players = 16;
        rooms[r.number] = r;
    }
    std::vector<tln::ui::ListRow> rows;
    tln::lobby_room_rows(rooms, "", rows);
    ASSERT_EQ(rows.size(), tln::proto::lobby_rooms_max);
    // Walks the map in step with the rows. The size assertion above keeps it from being
    // dereferenced past the end.
    auto it = rooms.begin();
    for (const tln::ui::ListRow& r : rows) {
        EXPECT_EQ(r.id, it->first);
        EXPECT_EQ(r.cells[2].text, it->second.name);
        EXPECT_EQ(r.cells[4].text, "255/16");
        ++it;
    }
    // Differs from the names in case only. The names with an even i hold it, those with an odd i
    // are 32 '#' and do not, which leaves half of the rooms.
    tln::lobby_room_rows(rooms, "##PAGE_LOBBY%S", rows);
    EXPECT_EQ(rows.size(), tln::proto::lobby_rooms_max / 2);
}

// The fixture's "Page2": the room list (30, 150)-(670, 470) with a title
// bar, Enter 19, Make 20, search field 21, Search 22, Quick join 28, the
// switches 40 and 41 under it; the side tabs 0..3 over (690, 180)-(1000,
// 470), where the soldiers list, the room details and the friend panel
// take turns; Back 24.
struct LobbyPage : menutest::MenuPageRig {
    // The switches write the settings to disk, so each test gets a folder of its own; SetUp points
    // the settings path into it and TearDown takes the path away again.
    engtest::TempFolder settings_folder{"lobby-settings"};
    std::vector<std::string> toasts;
    std::string help;

    void SetUp() override
    {
        MenuPageRig::SetUp();
        tln::lobby_search_text().clear(); // kept from any page drawn before
        tln::Settings::set_path(settings_folder.path + "/settings.cfg");
        // Both sinks reach into this fixture, one through the captured pointer and one through the
        // address of help. They outlive the test unless TearDown resets them, and would then point
        // at a destroyed object.
        tln::ui::set_toast_sink([this](int, const std::string& text) { toasts.push_back(text); });
        tln::ui::set_status_sink(&help);
        app.screen = tln::Screen::lobby;
        app.session.channel = 2;
        app.session.channel_name = "Rookies";
        app.session.own_id = 500;
        // The text is emptied before each draw, so help holds what the latest frame reported and
        // not what an earlier hover left behind.
        draw = [this] {
            help.clear();
            tln::lobby_page(app);
        };
        // Three rows in this order: row 0 is room 1, open; row 1 is room 2, locked by the next
        // statement; row 2 is room 5, already playing. The click tests count on these positions.
        app.session.rooms = rooms_of({room(1, "Open one"), room(2, "Locked one", 2), room(5, "Busy", 1, 2)});
        app.session.rooms[2].locked = 1;
        run(3);
    }
    void TearDown() override
    {
        // The sinks go first, so that nothing done by the base class's teardown can still write
        // into this object.
        tln::ui::set_status_sink(nullptr);
        tln::ui::set_toast_sink(nullptr);
        tln::Settings::set_path("");
        MenuPageRig::TearDown();
    }
    // The middle of a row under a title bar of one row.
    static ImVec2 room_row(int n) { return ImVec2(350, 150 + 21 * (n + 1) + 10); }
    // The same 21-pixel rows as in the room list, with the box starting at y 180: row 0 is centred
    // on 180 + 21 + 10 = 211.
    static ImVec2 side_row(int n) { return ImVec2(760, 180 + 21 * (n + 1) + 10); }
    // The tabs are 78 pixels apart: tab 0 is hit at x 727 and tab 3 at 727 + 234 = 961.
    static ImVec2 tab(int t) { return ImVec2(727 + 78 * t, 162); }
    // Picks the room joins out of everything the link has received by trying to decode each
    // message. The result is cumulative, so a test that joins more than once compares running
    // totals or clears link.received first.
    std::vector<tln::proto::JoinRoom> joins() const
    {
        std::vector<tln::proto::JoinRoom> out;
        for (const tln::proto::Bytes& m : link.received) {
            tln::proto::JoinRoom j;
            if (tln::proto::decode_join_room(m, j)) out.push_back(j);
        }
        return out;
    }
    // ImGui numbers the right mouse button 1. The two frames afterwards let a popup that was asked
    // for on the click open and be drawn.
    void right_click_at(float x, float y)
    {
        move_to(x, y);
        press(1);
        run(2);
    }
    // Hovers without clicking and gives back the status text of the last frame drawn, empty when
    // nothing under the pointer reports one.
    std::string help_at(float x, float y)
    {
        move_to(x, y);
        return help;
    }
};

TEST_F(LobbyPage, AClickPicksTheRoomAndShowsItsDetailsEvenOverTheFriendPanel)
{
    // Starts on the friend panel to show that a pick in the room list switches to the details, tab
    // 2, even from there. Row 2 is the third listed room, number 5.
    app.ui->lobby_tab = 3;
    click_at(room_row(2).x, room_row(2).y);
    EXPECT_EQ(app.ui->room_selected, 5);
    EXPECT_EQ(app.ui->lobby_tab, 2);
    EXPECT_TRUE(joins().empty()); // a single click only picks
    click_at(tab(0).x, tab(0).y);
    EXPECT_EQ(app.ui->lobby_tab, 0);
    click_at(tab(3).x, tab(3).y);
    EXPECT_EQ(app.ui->lobby_tab, 3);
}

TEST_F(LobbyPage, ALockedRoomAsksForThePasswordAndAnOpenOneIsJoinedAtOnce)
{
    // A double click on the locked room 2: no join may leave before a password is given, and
    // password_room has to remember which room the question is about.
    click_at(room_row(1).x, room_row(1).y, true);
    link.settle(app);
    EXPECT_TRUE(joins().empty());
    EXPECT_TRUE(app.ui->room_password_open);
    EXPECT_EQ(app.ui->password_room, 2);
    EXPECT_TRUE(shown("Room password"));
    // The modal covers the page; it is closed to go on.
    app.ui->room_password_open = false;
    run(30);

    click_at(room_row(0).x, room_row(0).y, true);
    link.settle(app);
    ASSERT_EQ(joins().size(), 1u);
    EXPECT_EQ(joins()[0].room, 1);
    EXPECT_EQ(joins()[0].password, "");
    EXPECT_EQ(joins()[0].watch, 0);
    EXPECT_EQ(app.screen, tln::Screen::lobby); // only asked for
}

TEST_F(LobbyPage, EnterNeedsAPickedRoomStillListed)
{
    struct Case {
        int selected;
        size_t joins;
    };
    // -1 looks up room 0, which is not there; 70000 is past every number.
    const std::vector<Case> cases = {{-1, 0}, {3, 0}, {70000, 0}, {5, 1}};
    // The expected running total, since joins() keeps the earlier messages. The first three cases
    // add nothing and the fourth adds one, for room 5, which may be asked for although it is
    // already playing.
    size_t sent = 0;
    for (const Case& c : cases) {
        app.ui->room_selected = c.selected;
        run(20);
        click_at(70, 492);
        link.settle(app);
        sent += c.joins;
        EXPECT_EQ(joins().size(), sent) << c.selected;
    }
    EXPECT_EQ(joins().back().room, 5);
    // The server dropped the picked room.
    app.session.rooms.erase(5);
    run(20);
    click_at(70, 492);
    link.settle(app);
    EXPECT_EQ(joins().size(), sent);
}

TEST_F(LobbyPage, QuickJoinSearchAndTheEmptyListText)
{
    click_at(510, 492);
    link.settle(app);
    EXPECT_EQ(link.count(Msg::QuickJoin), 1u);

    // The click gives the field the keyboard before anything is typed. "BUSY" matches "Busy"
    // without regard to case, and Search then picks that room.
    click_at(300, 492);
    type("BUSY");
    click_at(430, 492);
    EXPECT_EQ(app.ui->room_selected, 5);
    // Kept across visits.
    app.go(tln::Screen::channels);
    app.go(tln::Screen::lobby);
    // With the pick cleared, only the kept search text can bring room 5 back.
    app.ui->room_selected = -1;
    run(3);
    click_at(430, 492);
    EXPECT_EQ(app.ui->room_selected, 5);
    // Nothing listed: Search picks nothing.
    click_at(300, 492);
    // Whether the letters replace the kept text or are added to it, no room name contains the
    // result, so the list is empty and the pick of room 1 has to survive.
    type("zz");
    app.ui->room_selected = 1;
    click_at(430, 492);
    EXPECT_EQ(app.ui->room_selected, 1);
}

TEST_F(LobbyPage, TheInvitationsSwitchSavesTellsTheServiceAndSaysSo)
{
    // Forgets the requests made before the click, so that the count of one below belongs to the
    // switch alone.
    link.standin.clear_requests();
    click_at(585, 492);
    link.settle(app);
    EXPECT_FALSE(app.settings.room_invites);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "Invitations to rooms are blocked.");
    const auto sent = link.standin.requests_to("/v1/social/settings");
    ASSERT_EQ(sent.size(), 1u);
    eng::json::Value body;
    ASSERT_TRUE(eng::json::parse(sent[0].body, body));
    // The fallback is true, so a body without the field fails the test just as one that says true
    // would.
    EXPECT_FALSE(body.find("invites").as_bool(true));
    // A file that cannot be read becomes an empty text, in which the line is not found, so a save
    // that never happened fails here too.
    EXPECT_NE(eng::fs::read_text(settings_folder.path + "/settings.cfg").value_or("").find("room_invites = false"),
              std::string::npos);

    run(20);
    click_at(585, 492);
    link.settle(app);
    EXPECT_TRUE(app.settings.room_invites);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1], "Other soldiers may invite you to their rooms.");
}

TEST_F(LobbyPage, TheMusicSwitchSavesWithoutAWord)
{
    // No settling of the link is needed: the setting, the file and the absence of a toast are all
    // checked on this side straight after the click.
    click_at(645, 492);
    EXPECT_FALSE(app.settings.lobby_music);
    EXPECT_NE(eng::fs::read_text(settings_folder.path + "/settings.cfg").value_or("").find("lobby_music = false"),
              std::string::npos);
    EXPECT_TRUE(toasts.empty());
    run(20);
    click_at(645, 492);
    EXPECT_TRUE(app.settings.lobby_music);
}

TEST_F(LobbyPage, MakeARoomNamesItAfterThePlayerOrTheClanAtHome)
{
    app.session.code_name = "Rex";
    app.session.profile.name = "Rex";
    app.session.profile.clan = "Wolves";
    // Both carry number 2, the channel the fixture is in, and differ in kind: 3 is the Clan War
    // channel. A list holding both therefore shows which entry is taken.
    tln::proto::ChannelInfo plain, war;
    plain.id = 2;
    plain.kind = 0;
    war.id = 2;
    war.kind = 3;
    struct Case {
        std::vector<tln::proto::ChannelInfo> channels; // the last entry of the number decides
        uint8_t kept_mode;
        const char* map;
        bool picked_by_hand;
        const char* name;
        uint8_t mode, clan, night;
    };
    const std::vector<Case> cases = {
        {{plain}, 2, "shanghai", true, "Rex's room", 2, 0, 0},
        {{war, plain}, 2, "villagehorror", false, "Rex's room", 2, 0, 1},
        {{plain, war}, 2, "shanghai", true, "Wolves at home", 0, 1, 0},
        {{war}, 1, "villagehorror", true, "Wolves at home", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.session.channels = c.channels;
        // A reference to the application's own settings, so the checks after the call read what
        // prepare_new_room wrote into them.
        tln::proto::RoomSettings& r = app.ui->make_room;
        r.mode = c.kept_mode;
        r.map = c.map;
        r.goal = 77;
        r.time_limit = 17;
        r.password = "kept";
        // Starting from the wrong value proves that night is set from the map, even where the time
        // of day had been picked by hand: villagehorror must turn 0 into 1 and shanghai 1 into 0.
        r.night = c.night ? 0 : 1; // the opposite of what the map gives
        app.ui->daytime_picked = c.picked_by_hand;
        tln::prepare_new_room(app);
        EXPECT_TRUE(app.ui->make_room_open);
        EXPECT_FALSE(app.ui->daytime_picked);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.password, "");
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.clan_match, c.clan);
        EXPECT_EQ(r.night, c.night);
        // Goal and time limit survive unless the mode had to change. That is the third case alone,
        // where the kept mode 2 becomes 0 in the clan channel, so the defaults of mode 0 replace
        // 77 and 17.
        const bool reset = c.mode != c.kept_mode;
        EXPECT_EQ(r.goal, reset ? tln::mode_info(0).goal_default : 77);
        EXPECT_EQ(r.time_limit, reset ? tln::mode_info(0).time_default : 17);
        app.ui->make_room_open = false;
    }
}

TEST_F(LobbyPage, MakeARoomOpensTheModalWhoseConfirmSendsTheRoom)
{
    // "missile" is added before "canyon", so choosing the first map by insertion order would not
    // give the expected "canyon".
    for (const char* name : {"missile", "canyon"}) {
        tln::MapModes& map = app.map_modes.emplace_back();
        map.name = map.types.name = name;
        // One spawn for each side, set on both maps alike, so that neither is preferred for its
        // spawns.
        map.types.red_spawns = map.types.blue_spawns = 1;
    }
    app.ui->make_room = tln::proto::RoomSettings{};
    app.ui->make_room.mode = 1; // Team Battle asks for mission maps
    // With no map kept, the modal has to choose one itself within the frames run after it opens.
    app.ui->make_room.map.clear();
    app.session.code_name = "Rex";
    app.session.profile.name = "Rex";
    click_at(160, 492);
    EXPECT_TRUE(app.ui->make_room_open);
    EXPECT_TRUE(shown("Make Room"));
    run(10);
    ASSERT_EQ(app.ui->make_room.map, "canyon"); // the first by title
    EXPECT_EQ(help_at(470, 622), "Make the room");
    click_at(470, 622); // confirm_1
    link.settle(app);
    EXPECT_FALSE(app.ui->make_room_open);
    EXPECT_EQ(link.count(Msg::CreateRoom), 1u);
    EXPECT_EQ(app.ui->make_room.name, "Rex's room");
}

TEST_F(LobbyPage, SoldiersByTabWhisperOnADoubleClickAndTheMenuOnARightClick)
{
    auto soldier = [](uint32_t id, const char* name, uint16_t in_room) {
        tln::proto::LobbyUser u;
        u.id = id;
        u.name = name;
        u.room = in_room;
        u.clan = "Bears";
        return u;
    };
    // Room 0 means in the lobby. Tab 0 lists all three by ascending id, so row 1 is Roomer; tab 1
    // leaves Roomer out and row 1 becomes Last.
    app.session.lobby_users = {{500, soldier(500, "Me", 0)}, {600, soldier(600, "Roomer", 5)},
                               {0xffffffffu, soldier(0xffffffffu, "Last", 0)}};
    app.ui->lobby_tab = 1; // in the lobby only: Me and Last
    run(3);
    click_at(side_row(1).x, side_row(1).y, true);
    // Chat mode 1 is the whisper, and the name is followed by a space so that the message can be
    // typed straight after it.
    EXPECT_EQ(app.ui->chat_mode, 1);
    EXPECT_EQ(app.ui->chat_text, "Last ");
    // The field has the keyboard and writes back what it holds: it gives
    // it up, as a click elsewhere would, before the line is cleared here.
    run(3);
    // Makes sure that the active item is the text field; otherwise clearing the active id would
    // prove nothing and the field could write "Last " back over the cleared line.
    EXPECT_EQ(ImGui::GetActiveID(), ImGui::GetCurrentContext()->InputTextState.ID);
    ImGui::ClearActiveID();
    app.ui->chat_mode = 0;
    app.ui->chat_text.clear();
    run(20);
    click_at(side_row(0).x, side_row(0).y, true); // the own row
    EXPECT_EQ(app.ui->chat_mode, 0);
    EXPECT_EQ(app.ui->chat_text, "");

    app.ui->lobby_tab = 0;
    run(20);
    right_click_at(side_row(1).x, side_row(1).y);
    EXPECT_EQ(app.ui->soldier_menu_name, "Roomer");
    EXPECT_EQ(app.ui->soldier_menu_soldier, 600u);
    EXPECT_EQ(app.ui->soldier_menu_clan, "Bears");
    EXPECT_FALSE(app.ui->soldier_menu_open); // taken by the menu, which is up
    // soldier_menu_open is a one-time request that drawing the menu resets, so whether the menu is
    // up is read from ImGui's popup stack.
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
}

TEST_F(LobbyPage, BackLeavesTheChannelForTheChannelPage)
{
    click_at(740, 708);
    link.settle(app);
    EXPECT_EQ(link.count(Msg::LeaveChannel), 1u);
    EXPECT_EQ(app.screen, tln::Screen::channels);
}

TEST_F(LobbyPage, ButtonsSayWhatTheyDo)
{
    struct Case {
        float x, y;
        const char* help;
    };
    const std::vector<Case> cases = {
        {70, 492, "Enter the room"}, {160, 492, "Make a room"},        {430, 492, "Search rooms"},
        {510, 492, "Quick join"},    {740, 708, "Back to the channels"},
    };
    for (const Case& c : cases) EXPECT_EQ(help_at(c.x, c.y), c.help);
}

TEST_F(LobbyPage, TheLargestLobbyWithHostileNamesDrawsOnEveryTabAndClicksFindTheirRows)
{
    app.session.rooms.clear();
    for (size_t i = 0; i < tln::proto::lobby_rooms_max; ++i) {
        // Numbers run upwards from 1 here, so row n is room n + 1 and the click on row 1 further
        // down must pick room 2, although the odd-numbered entries all share one name.
        RoomSummary r = room(uint16_t(i + 1), "", uint8_t(i % 256), uint8_t(i % 3));
        r.name = i % 2 ? "##page_lobby" : "%s%n\n" + std::string(20, char(1 + i % 30));
        r.host = "##2";
        // Bytes 0x80 to 0xbf are UTF-8 continuation bytes with no lead byte, so the map name is
        // never valid UTF-8.
        r.map = std::string(32, char(0x80 + i % 64));
        r.players = 255;
        r.clan_match = uint8_t(i % 5 == 0);
        r.clan_names[0] = "%s";
        app.session.rooms[r.number] = r;
    }
    app.session.lobby_users.clear();
    for (uint32_t i = 0; i < tln::proto::lobby_users_max; ++i) {
        tln::proto::LobbyUser u;
        // Ids count down from the largest 32-bit value, so the last user added has the lowest id
        // and comes first in the list.
        u.id = 0xffffffffu - i;
        u.name = i % 2 ? "##14" : std::string(16, char(1 + i % 30));
        u.xp = 0xffffffffu - i;
        u.room = uint16_t(i % 3 ? 0 : 0xffff);
        u.clan = "%n";
        u.name_colour = uint8_t(i); // past the palette too
        app.session.lobby_users[u.id] = u;
    }
    // 7 and -3 are not tabs. The loop has no expectations of its own; it passes when every tab
    // value draws without a crash or a failed check.
    for (int tab : {0, 1, 2, 3, 7, -3}) {
        SCOPED_TRACE(tab);
        app.ui->lobby_tab = tab;
        app.ui->room_selected = 1;
        run(3);
    }
    app.ui->lobby_tab = 0;
    run(20);
    click_at(room_row(1).x, room_row(1).y);
    EXPECT_EQ(app.ui->room_selected, 2);
    app.ui->lobby_tab = 0; // the click showed the room's details
    run(3);
    right_click_at(side_row(1).x, side_row(1).y);
    // Ascending id: the second row is the second-lowest id.
    EXPECT_EQ(app.ui->soldier_menu_soldier, 0xffffffffu - (tln::proto::lobby_users_max - 2));
}

// The friend panel on tab 3: its list box (690, 180)-(1000, 470), rows 24
// high from y 202, and the three buttons from y 440 to 464.
struct FriendPanel : LobbyPage {
    void SetUp() override
    {
        LobbyPage::SetUp();
        app.ui->lobby_tab = 3;
        // Engaged but empty, which is the state after an empty friend list and inbox have arrived.
        // Disengaged friends mean the list is still awaited, as one test below sets up.
        app.session.friends.emplace();
        app.session.mail.emplace();
        run(3);
    }
    // Rows are 24 high here and not 21: row 0 is centred on 202 + 12 = 214, row 1 on 238.
    static ImVec2 row(int n) { return ImVec2(760, 202 + 24 * n + 12); }
    static constexpr float button_y = 452, whisper_x = 743, join_x = 845, friends_x = 947;
    // Gives the bodies that reached the path since the previous call and not all of them: the
    // accept and the decline below go to the same path and each is expected alone.
    std::vector<eng::json::Value> sent(const char* path) { return link.service_bodies(app, path); }
};

using menutest::pal;

TEST_F(FriendPanel, OnlyFriendsAndThoseAskingAreListedAndARequestTurnsTheButtons)
{
    // The second argument is the state: 0 a friend, 1 someone asking, 2 someone asked, 3 blocked.
    // States 0 and 1 are listed in their original order, so Pal is row 0 and Asker row 1.
    app.session.friends->entries = {pal("Asked", 2), pal("Pal", 0), pal("Blocked", 3), pal("Asker", 1)};
    run(3);
    click_at(row(1).x, row(1).y, true); // Asker; a double click on a request starts no whisper
    EXPECT_EQ(app.ui->selected_friend, "Asker");
    EXPECT_EQ(app.ui->chat_mode, 0);
    EXPECT_EQ(help_at(whisper_x, button_y), "Be friends");
    click_at(whisper_x, button_y);
    auto accepted = sent("/v1/friends");
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].find("op").as_string(""), "accept");
    EXPECT_EQ(accepted[0].find("code_name").as_string(""), "Asker");
    run(20);
    click_at(join_x, button_y);
    auto declined = sent("/v1/friends");
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0].find("op").as_string(""), "decline");

    // Only two rows: a click below them picks nothing new.
    run(20);
    click_at(row(2).x, row(2).y);
    EXPECT_EQ(app.ui->selected_friend, "Asker");
    click_at(row(0).x, row(0).y, true); // a friend: the whisper starts
    EXPECT_EQ(app.ui->selected_friend, "Pal");
    EXPECT_EQ(app.ui->chat_mode, 1);
    EXPECT_EQ(app.ui->chat_text, "Pal ");
}

TEST_F(FriendPanel, JoinByWhereTheFriendIs)
{
    app.session.server_info.emplace();
    // Together with channel 2 from the base fixture this is the player's own place. A friend on
    // server 9 in channel 2 is joined by a room join; one in channel 3, or on server 11, goes
    // through the service.
    app.session.server_info->id = 9;
    struct Case {
        tln::FriendEntry f;
        bool in_room;
        const char* help;
        const char* service_join; // a join through the service, else a room join or none
        int room_join;            // -1 none
    };
    const std::vector<Case> cases = {
        {pal("Here", 0, true, 4, true, 9, 2), false, "Into their room, beside them", nullptr, 4},
        {pal("Other channel", 0, true, 4, true, 9, 3), false, "Into their room, beside them",
         "Other channel", -1},
        {pal("Elsewhere", 0, true, 0, false, 11), false,
         "Switch servers to join them (you are asked first)", "Elsewhere", -1},
        {pal("Unjoinable", 0, true, 4, false, 9), false, "Into their room, beside them", nullptr, -1},
        {pal("Away", 0, false, 4, true, 9), false, "Into their room, beside them", nullptr, -1},
        {pal("Here", 0, true, 4, true, 9, 2), true, "Leave your room first", nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f.name);
        app.session.friends->entries = {c.f};
        if (c.in_room)
            app.session.room.emplace();
        else
            app.session.room.reset();
        app.ui->selected_friend = c.f.name;
        run(20);
        // joins() would otherwise still count the room join of the first case in the cases after
        // it.
        link.received.clear();
        EXPECT_EQ(help_at(join_x, button_y), c.help);
        click_at(join_x, button_y);
        const auto asked = sent("/v1/join-friend");
        if (c.service_join) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].find("code_name").as_string(""), c.service_join);
        } else {
            EXPECT_TRUE(asked.empty());
        }
        if (c.room_join >= 0) {
            ASSERT_EQ(joins().size(), 1u);
            EXPECT_EQ(joins()[0].room, c.room_join);
            EXPECT_EQ(joins()[0].password, "");
        } else {
            EXPECT_TRUE(joins().empty());
        }
    }
}

TEST_F(FriendPanel, TheThirdButtonCountsRequestsAndUnreadMailAndOpensTheWindow)
{
    tln::MailItem unread, read;
    // The label adds those asking to the unread mail: two requests and one unread item give 3. A
    // sum of zero drops the brackets, and two unread items count as two even with the same id.
    unread.id = 1;
    read.id = 2;
    read.read = true;
    struct Case {
        std::vector<tln::FriendEntry> friends;
        std::vector<tln::MailItem> mail;
        const char* label;
    };
    const std::vector<Case> cases = {
        {{pal("A", 1), pal("B", 1), pal("C", 0)}, {unread, read}, "Friends (3)"},
        {{pal("C", 0), pal("D", 2), pal("E", 3)}, {read}, "Friends"},
        {{}, {unread, unread}, "Friends (2)"},
    };
    for (const Case& c : cases) {
        app.session.friends->entries = c.friends;
        app.session.mail->items = c.mail;
        EXPECT_EQ(tln::friends_button_label(app.session), c.label);
    }
    run(3);
    EXPECT_EQ(help_at(friends_x, button_y), "Your friends, requests, whom you block, and your inbox");
    click_at(friends_x, button_y);
    EXPECT_TRUE(app.ui->friends_open);
}

TEST_F(FriendPanel, BeforeTheListArrivesItSaysSoAndNothingActs)
{
    app.session.friends.reset();
    // A name left selected while there is no list: the panel must treat it as no pick, so neither
    // button may whisper or join.
    app.ui->selected_friend = "Ghost";
    run(3);
    EXPECT_EQ(help_at(join_x, button_y), "Pick a friend");
    click_at(whisper_x, button_y);
    click_at(join_x, button_y);
    EXPECT_EQ(app.ui->chat_mode, 0);
    EXPECT_TRUE(sent("/v1/join-friend").empty());
    EXPECT_TRUE(joins().empty());
}

TEST_F(FriendPanel, AnUnansweredRequestKeepsTheOldListAndFramesGoOn)
{
    app.session.friends->entries = {pal("Asker", 1), pal("Pal", 0)};
    link.standin.set_fault("/v1/friends", {0.0, true, 0, "", "text/html", -1});
    run(3);
    click_at(row(0).x, row(0).y);
    click_at(whisper_x, button_y); // Accept, never answered
    for (int i = 0; i < 60; ++i) run();
    // The list may change only on an answer. Were Asker turned into a friend at the click, the
    // state would already be 0 and the button would offer a whisper.
    ASSERT_EQ(app.session.friends->entries.size(), 2u);
    EXPECT_EQ(app.session.friends->entries[0].state, 1);
    EXPECT_EQ(help_at(whisper_x, button_y), "Be friends"); // still a request, still drawn
    link.standin.clear_faults();
}

TEST_F(FriendPanel, TenThousandHostileEntriesDrawAndTheFirstRowIsTheFirstEntry)
{
    std::vector<tln::FriendEntry> many;
    for (int i = 0; i < 10000; ++i) {
        // States repeat 0, 1, 2, 3, so half of the entries are listed. Entry 0 is a friend, which
        // is why the first row's button offers a whisper and not an acceptance.
        tln::FriendEntry f = pal("", uint8_t(i % 4), i % 3 != 0);
        f.name = std::string(16, char(1 + i % 31)); // control bytes, line breaks among them
        if (i == 0) f.name = "##9950%s";
        f.where = "%s%n%s";
        f.last_seen = i % 2 ? 0 : 0xffffffffffffffffull; // unknown, or far in the future
        many.push_back(f);
    }
    app.session.friends->entries = many;
    run(3);
    click_at(row(0).x, row(0).y);
    EXPECT_EQ(app.ui->selected_friend, "##9950%s");
    run(3);
    EXPECT_EQ(help_at(whisper_x, button_y), "Whisper them (left in their inbox if they are away)");
}

TEST_F(FriendPanel, ASelectionHereIsTheFriendsWindowsSelection)
{
    app.session.friends->entries = {pal("One", 0), pal("Two", 0)};
    run(3);
    click_at(row(1).x, row(1).y);
    EXPECT_EQ(app.ui->selected_friend, "Two");
    run(20);
    // The button starts the same whisper as a double click on the row, working from
    // selected_friend alone.
    click_at(whisper_x, button_y);
    EXPECT_EQ(app.ui->chat_mode, 1);
    EXPECT_EQ(app.ui->chat_text, "Two ");
}

} // namespace
