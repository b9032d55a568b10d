// The soldier menu: which entries show and which are enabled for each
// relation, room and clan rank, and what each one sends or opens.
#include "ui/menus/soldier_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/linked_app_rig.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

// The sweep in `entries` knows an entry by its label here, so one that is drawn but not listed is
// passed over and never appears in a test's result. A new menu entry, or a changed label, has to
// be put here too.
constexpr const char* every_entry[] = {"ID card",
                                       "Whisper",
                                       "Add friend",
                                       "Remove friend",
                                       "Accept friend request",
                                       "Take back friend request",
                                       "Invite to room",
                                       "Ask into clan",
                                       "Unblock",
                                       "Block",
                                       "Report..."};

// Joins a session to the loopback host and draws nothing but the soldier menu. Tests write
// friends, room and clan straight into the session, open the menu by name, then find its rows by
// sweeping the mouse, so no test depends on where a row lies.
struct SoldierMenu : menutest::BareMenuRig {
    menutest::LinkedApp link;
    std::function<void()> draw = [this] { tln::soldier_menu(app); };

    void SetUp() override
    {
        BareMenuRig::SetUp();
        link.join(app);
        // ImGui opens a popup at the mouse unless told otherwise, so the pointer gets a definite
        // point before the menu is first drawn.
        ImGui::GetIO().AddMousePosEvent(300, 200);
    }
    // Appends to the friend list and creates the list if the session holds none. Repeated calls
    // pile up entries, and their order counts when two have the same name.
    void befriend(uint8_t state, const char* name = "Vex")
    {
        tln::FriendEntry e;
        e.name = name;
        e.state = state;
        if (!app.session.friends) app.session.friends.emplace();
        app.session.friends->entries.push_back(e);
    }
    // Replaces the player's room with one whose seats hold these names in order.
    void in_room(std::vector<const char*> names)
    {
        tln::proto::RoomState room;
        room.room = 4;
        for (const char* n : names) {
            tln::proto::SeatInfo seat;
            seat.name = n;
            room.seats.push_back(seat);
        }
        app.session.room = room;
    }
    // Replaces the whole clan document, with the player as a member of the given rank.
    void in_clan(uint8_t rank)
    {
        tln::proto::ClanState clan;
        clan.member = true;
        clan.name = "Wolves";
        clan.my_rank = rank;
        app.session.clan = clan;
    }
    // The menu's popup window while it is open (popups are named by the
    // GUI, not by their id).
    ImGuiWindow* menu()
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        // With AnyPopupId the name is not hashed, so the check needs no current window and works
        // between frames. The test for an empty stack guards `back()`.
        if (!ImGui::IsPopupOpen("##soldier", ImGuiPopupFlags_AnyPopupId) || g.OpenPopupStack.empty())
            return nullptr;
        ImGuiWindow* w = g.OpenPopupStack.back().Window;
        // A popup that was asked for but not yet begun has no window, and one that is no longer
        // drawn keeps an inactive window. Both count as closed.
        return w && w->Active ? w : nullptr;
    }
    // Sweeps the mouse down the menu: every entry shown and whether it takes
    // a click; with `choose`, clicks that entry and stops.
    std::map<std::string, bool> entries(const char* choose = nullptr)
    {
        std::map<std::string, bool> out;
        frame(draw);
        // ImGui fits an auto-sized window to the contents of the frame before, so the rectangle is
        // read only after a second frame.
        frame(draw);
        ImGuiWindow* w = menu();
        if (!w) return out;
        std::map<ImGuiID, std::string> labels;
        // Repeats the hash ImGui uses for an item directly in a window, label seeded with the
        // window's id. Entries drawn under a pushed id would not be found.
        for (const char* e : every_entry) labels[ImHashStr(e, 0, w->ID)] = e;
        const ImRect r = w->Rect();
        // Steps of 4 pixels touch a row several times, which only writes the same key again. A row
        // less than 4 pixels high could be missed.
        for (float y = r.Min.y + 1; y < r.Max.y; y += 4) {
            ImGui::GetIO().AddMousePosEvent(r.Min.x + 20, y);
            frame(draw);
            ImGuiContext& g = *ImGui::GetCurrentContext();
            auto it = labels.find(g.HoveredId);
            // Padding and separators leave no known id under the mouse.
            if (it == labels.end()) continue;
            // ImGui still reports a disabled item as hovered, which is how greyed entries get into
            // the map with false.
            out[it->second] = !g.HoveredIdIsDisabled;
            if (choose && it->second == choose) {
                // Press and release need a frame each to count as a click. The third frame draws
                // the menu after the choice, so `menu` can see that it closed.
                ImGui::GetIO().AddMouseButtonEvent(0, true);
                frame(draw);
                ImGui::GetIO().AddMouseButtonEvent(0, false);
                frame(draw);
                frame(draw);
                break;
            }
        }
        return out;
    }
};

// Compares the whole map, so an entry that should be hidden fails a case just as a missing one
// does.
TEST_F(SoldierMenu, EntriesFollowTheRelationTheRoomAndTheClanRank)
{
    struct Case {
        const char* what;
        int relation; // -1 no list, 4 a stranger in the list, else the state
        bool room;
        bool seated;
        int clan_rank; // -1 no clan document
        const char* soldier_clan;
        // With 0 the menu has no "Report..." entry, as the case known only by name expects.
        uint32_t id;
        std::map<std::string, bool> expected;
    };
    const std::vector<Case> cases = {
        {"a stranger while the list is not held", -1, false, false, -1, "", 12,
         {{"ID card", true}, {"Whisper", true}, {"Add friend", true}, {"Block", true},
          {"Report...", true}}},
        {"a friend in a room beside the player", 0, true, true, 1, "", 12,
         {{"ID card", true}, {"Whisper", true}, {"Remove friend", true}, {"Invite to room", false},
          {"Block", true}, {"Report...", true}}},
        {"asks to be a friend, known only by name", 1, true, false, 2, "", 0,
         {{"ID card", true}, {"Whisper", true}, {"Accept friend request", true},
          {"Invite to room", true}, {"Ask into clan", true}, {"Block", true}}},
        {"asked by the player, already in a clan", 2, false, false, 3, "Bears", 5,
         {{"ID card", true}, {"Whisper", true}, {"Take back friend request", true},
          {"Ask into clan", false}, {"Block", true}, {"Report...", true}}},
        {"blocked, in a room, an officer inviting", 3, true, false, 2, "", 5,
         {{"ID card", true}, {"Whisper", true}, {"Ask into clan", true}, {"Unblock", true},
          {"Report...", true}}},
        {"a stranger in the list", 4, false, false, 0, "", 5,
         {{"ID card", true}, {"Whisper", true}, {"Add friend", true}, {"Block", true},
          {"Report...", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The helpers only add or replace, so without these resets a case that wants no list, room
        // or clan would inherit the last one's.
        app.session.friends.reset();
        app.session.room.reset();
        app.session.clan.reset();
        // For relation 4 the list holds "vex" and "Other", so "Vex" matches neither and "Add
        // friend" shows. For 3 it holds "vex", "Vex" as a friend, then "Vex" blocked, and
        // "Unblock" shows.
        if (c.relation >= 0) {
            befriend(0, "vex"); // another name by one letter's case
            if (c.relation == 3) befriend(0, "Vex"); // the last entry of the name holds
            befriend(c.relation == 4 ? 0 : uint8_t(c.relation), c.relation == 4 ? "Other" : "Vex");
        }
        if (c.room) in_room(c.seated ? std::vector<const char*>{"Me", "Vex"} : std::vector<const char*>{"Me"});
        if (c.clan_rank >= 0) in_clan(uint8_t(c.clan_rank));
        tln::open_soldier_menu(app, c.id, "Vex", c.soldier_clan);
        EXPECT_EQ(entries(), c.expected);
        // Closes every popup without moving the focus, and the frame after it lets the next case
        // open its menu afresh.
        ImGui::ClosePopupToLevel(0, false);
        frame(draw);
    }
}

TEST_F(SoldierMenu, EachEntrySendsItsRequestOrOpensItsWindow)
{
    // A room without Vex and clan rank 2 are what enable "Invite to room" and "Ask into clan".
    in_room({"Me"});
    in_clan(2);
    auto choose = [&](const char* entry) {
        tln::open_soldier_menu(app, 9, "Vex", "");
        // A failed ASSERT leaves only this lambda, and the test goes on with the next entry.
        ASSERT_TRUE(entries(entry).count(entry)) << entry;
        link.settle(app);
        EXPECT_FALSE(menu()) << entry; // a chosen entry closes the menu
    };
    choose("Add friend");
    choose("Block");
    choose("Ask into clan");
    std::vector<std::string> ops;
    for (const tlntest::StandinRequest& r : link.standin.requests_to("/v1/friends"))
        ops.push_back(r.json().find("op").as_string() + " " + r.json().find("code_name").as_string());
    EXPECT_EQ(ops, (std::vector<std::string>{"add Vex", "block Vex"}));
    const std::vector<tlntest::StandinRequest> clan = link.standin.requests_to("/v1/clan");
    ASSERT_EQ(clan.size(), 1u);
    EXPECT_EQ(clan[0].json().find("op").as_string(), "invite");
    EXPECT_EQ(clan[0].json().find("code_name").as_string(), "Vex");

    choose("Invite to room");
    std::vector<std::string> invited;
    // The host receives other messages as well; those that do not decode as a room invite are
    // skipped.
    for (const tln::proto::Bytes& m : link.received) {
        std::string name;
        if (tln::proto::decode_room_invite(m, name)) invited.push_back(name);
    }
    EXPECT_EQ(invited, std::vector<std::string>{"Vex"});

    // Set to 0 first, so that the 1 below can only come from the choice.
    app.ui->chat_mode = 0;
    choose("Whisper");
    EXPECT_EQ(app.ui->chat_mode, 1);
    EXPECT_EQ(app.ui->chat_text, "Vex ");

    choose("Report...");
    EXPECT_TRUE(app.ui->report_open);
    EXPECT_EQ(app.ui->report_soldier, 9u);
    EXPECT_EQ(app.ui->report_code_name, "Vex");

    // Drops the earlier requests, so the count below covers this choice alone.
    link.standin.clear_requests();
    choose("ID card");
    EXPECT_TRUE(app.ui->id_card_open);
    EXPECT_EQ(app.ui->id_card_name, "Vex");
    EXPECT_EQ(link.standin.requests_to("/v1/idcard").size(), 1u);
}

TEST_F(SoldierMenu, TheOwnNameOpensTheOwnCardAndAnEmptyNameNothing)
{
    tln::open_soldier_menu(app, 3, "", "");
    EXPECT_FALSE(app.ui->soldier_menu_open);
    EXPECT_FALSE(app.ui->id_card_open);
    // A tab other than the first, to show that opening the own card goes back to tab 0.
    app.ui->id_card_tab = 2;
    tln::open_soldier_menu(app, 3, "Me", "");
    EXPECT_FALSE(app.ui->soldier_menu_open);
    EXPECT_TRUE(app.ui->id_card_open);
    EXPECT_EQ(app.ui->id_card_name, "Me");
    EXPECT_EQ(app.ui->id_card_tab, 0);
    frame(draw);
    EXPECT_FALSE(menu());
    // A name that only differs in case is another soldier.
    tln::open_soldier_menu(app, 3, "ME", "");
    EXPECT_TRUE(app.ui->soldier_menu_open);
    frame(draw);
    frame(draw);
    EXPECT_TRUE(menu());
}

} // namespace
