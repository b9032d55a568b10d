// The clans window in a clan, driven by real clicks: the member actions by
// the rank rules, the armed buttons, the Owner's and the others' bottom
// button, the emblem and open/close buttons, the notice, applications,
// asking a soldier in, the record's texts and clans too large to show.
#include <algorithm>
#include <string>
#include <vector>

#include "client/ui_state.h"
#include "eng/text.h"
#include "ui/tests/clans_rig.h"

namespace {

using menutest::ClansWindow;
using menutest::clan_member;
using menutest::ops_of;
using menutest::own_clan_state;
using Strings = std::vector<std::string>;

// Drives the clans window by putting a ClanState into the session, opening the window and clicking
// at fixed classic points, then compares the requests that reached the service. These are the x
// positions of the buttons and the code name field in the member action row, whose y is
// ClansWindow::actions_y. Reading sent() empties the record, so tests call it once before the
// presses that matter to drop earlier requests, and once after. ops_of() sorts, so expected lists
// must be in sorted order too. Buttons that arm need two presses before anything is sent.
constexpr float promote_x = 202, demote_x = 292, remove_x = 390, owner_x = 501, field_x = 693,
                ask_x = 821;
// One button at the foot of the window, which disbands for the Owner and leaves for everybody
// else.
constexpr float bottom_x = 235, bottom_y = 646;

// The table follows from the two ranks, with those above 4 taken as 4. Promoting needs the
// target's new rank to stay below the player's: a Lieutenant (2) makes a Recruit (0) a Member (1),
// but cannot raise a Member to 2. Demoting needs a target below the player and above Recruit.
// Removing needs a player of rank 2 or more and a target below.
TEST_F(ClansWindow, MemberActionsFollowTheRankRules)
{
    // Rows of own_clan_state: 0 Me, 1 Rec, 2 Mem, 3 Lieu, 4 Co, 5 Alpha.
    struct Case {
        const char* what;
        uint8_t my_rank;
        int row;
        uint8_t target_rank; // written over the row's rank
        bool promote, demote, remove;
        const char* promote_help;
    };
    const std::vector<Case> cases = {
        {"Lieutenant on a Recruit", 2, 1, 0, true, false, true, "Make Rec a Member"},
        {"Lieutenant on a Member", 2, 2, 1, false, true, true,
         "You promote up to the rank below your own"},
        {"Lieutenant on a Lieutenant", 2, 3, 2, false, false, false,
         "You promote up to the rank below your own"},
        {"Co-Owner on a Member", 3, 2, 1, true, true, true, "Make Mem a Lieutenant"},
        {"Co-Owner on a Lieutenant", 3, 3, 2, false, true, true,
         "You promote up to the rank below your own"},
        {"Owner on a Lieutenant", 4, 3, 2, true, true, true, "Make Lieu a Co-Owner"},
        {"Owner on a Co-Owner", 4, 4, 3, false, true, true,
         "You promote up to the rank below your own"},
        {"Member on a Recruit", 1, 1, 0, false, false, false,
         "You promote up to the rank below your own"},
        {"the player's own row", 4, 0, 4, false, false, false,
         "You promote up to the rank below your own"},
        {"rank 9 acts as the Owner", 9, 4, 3, false, true, true,
         "You promote up to the rank below your own"},
        {"a target of rank 9 is an Owner", 4, 1, 9, false, false, false,
         "You promote up to the rank below your own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tln::proto::ClanState state = own_clan_state(c.my_rank);
        // Overwrites the rank in the row, so a case can put a rank such as 9 on a member whose
        // name says otherwise.
        state.members[size_t(c.row)].rank = c.target_rank;
        app.session.clan = state;
        // The pick is kept by name and outlives the case; cleared, the check after the press
        // proves that this press made it.
        app.ui->clan_selected_member.clear();
        app.ui->clans_tab = 0;
        open();
        press(300, ClansWindow::member_y(c.row));
        ASSERT_EQ(app.ui->clan_selected_member, state.members[size_t(c.row)].name);
        EXPECT_EQ(help_at(promote_x, ClansWindow::actions_y), c.promote_help);
        // Drops what opening the window may have sent, so the comparison sees the four presses
        // below alone.
        sent();
        press(promote_x, ClansWindow::actions_y);
        press(demote_x, ClansWindow::actions_y);
        // Remove is pressed twice because the first press just arms it; promote and demote act at
        // once.
        press(remove_x, ClansWindow::actions_y);
        press(remove_x, ClansWindow::actions_y);
        const std::string name = state.members[size_t(c.row)].name;
        // Each entry ends in a colon because these requests carry no text: a Recruit made a Member
        // reads "promote:Rec:".
        Strings want;
        if (c.promote) want.push_back("promote:" + name + ":");
        if (c.demote) want.push_back("demote:" + name + ":");
        if (c.remove) want.push_back("kick:" + name + ":");
        // The entries were added promote first, while ops_of() gives demote, kick, promote.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(ops_of(sent()), want);
    }
}

TEST_F(ClansWindow, NoTargetDisablesEveryMemberActionWithItsRefusal)
{
    // An Owner may do the most, so with this rank a refusal can come just from nobody being
    // picked.
    app.session.clan = own_clan_state(4);
    open();
    struct Case {
        float x;
        const char* help;
    };
    const std::vector<Case> cases = {
        {promote_x, "You promote up to the rank below your own"},
        {demote_x, "You demote those below your own rank"},
        {remove_x, "Lieutenants and above remove those below their own rank"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(help_at(c.x, ClansWindow::actions_y), c.help);
        press(c.x, ClansWindow::actions_y);
    }
    // Twice, since handing the clan over takes two presses; a single one would send nothing even
    // with a target.
    press(owner_x, ClansWindow::actions_y);
    press(owner_x, ClansWindow::actions_y);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ClansWindow, RemoveArmsOnTheFirstPressAndActsOnASecondWithinThreeSeconds)
{
    app.session.clan = own_clan_state(4);
    open();
    press(300, ClansWindow::member_y(1));
    press(remove_x, ClansWindow::actions_y);
    EXPECT_TRUE(sent().empty());
    // Arming keeps the action and the name it was meant for. A second press counts when both still
    // match, which is what guards against removing somebody picked in between.
    EXPECT_EQ(app.ui->clan_armed_action, tln::armed_remove);
    EXPECT_EQ(app.ui->clan_armed_target, "Rec");

    // Armed for Rec, pressed for Mem: Mem's button arms, nothing goes.
    press(300, ClansWindow::member_y(2));
    press(remove_x, ClansWindow::actions_y);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(app.ui->clan_armed_target, "Mem");
    press(remove_x, ClansWindow::actions_y);
    EXPECT_EQ(ops_of(sent()), Strings{"kick:Mem:"});
    // Acting also disarms: the three seconds after -10.0 are over before a clock that starts at
    // zero, so a further press arms again.
    EXPECT_EQ(app.ui->clans_armed, -10.0);

    // A second press after 3 s arms again.
    press(remove_x, ClansWindow::actions_y);
    // Just past the limit of three seconds. Mem is still picked, as nothing here has taken the row
    // out of the list.
    clock += 3.1;
    press(remove_x, ClansWindow::actions_y);
    EXPECT_TRUE(sent().empty());
    // The late press armed the button anew, so this one, right after it, is the one that sends.
    press(remove_x, ClansWindow::actions_y);
    EXPECT_EQ(ops_of(sent()), Strings{"kick:Mem:"});
}

TEST_F(ClansWindow, TheOwnerDisbandsAndHandsOverAndEveryoneElseLeaves)
{
    struct Case {
        uint8_t rank;
        const char* bottom_help;
        const char* owner_help; // the Make Owner spot, with Mem picked
        // In the sorted order of ops_of(), not of the presses: the clan is handed over first
        // below, yet "disband" comes before "transfer".
        Strings sent;
    };
    // For ranks 3 and 0 the owner help is empty and the presses on that spot send nothing, so the
    // list holds the leave alone.
    const std::vector<Case> cases = {
        {4,
         "Every member is let go and the clan is gone. To leave it standing, hand it over first "
         "(Members, Make Owner)",
         "Hand the clan to them: you become a Co-Owner", Strings{"disband::", "transfer:Mem:"}},
        {3, "", "", Strings{"leave::"}},
        {0, "", "", Strings{"leave::"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rank));
        app.session.clan = own_clan_state(c.rank);
        open();
        // Picks Mem, the target that handing over needs.
        press(300, ClansWindow::member_y(2));
        EXPECT_EQ(help_at(bottom_x, bottom_y), c.bottom_help);
        EXPECT_EQ(help_at(owner_x, ClansWindow::actions_y), c.owner_help);
        sent();
        press(owner_x, ClansWindow::actions_y);
        press(owner_x, ClansWindow::actions_y);
        // The bottom button arms as well, so leaving and disbanding both take two presses.
        press(bottom_x, bottom_y);
        press(bottom_x, bottom_y);
        EXPECT_EQ(ops_of(sent()), c.sent);
    }
}

TEST_F(ClansWindow, EmblemAndOpenButtonsNeedACoOwner)
{
    struct Case {
        uint8_t rank;
        bool open;
        bool shown;
        // The button asks for the opposite of the present state: a closed clan sends "open", an
        // open one "closed".
        const char* text; // what set_open asks for
    };
    const std::vector<Case> cases = {
        {4, false, true, "open"}, {3, true, true, "closed"}, {2, false, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rank));
        tln::proto::ClanState state = own_clan_state(c.rank);
        state.open = c.open;
        // One layer, so that the comparison with the maker's working copy cannot pass on a mark
        // that has none.
        state.mark.layers = {tln::EmblemLayer{}};
        app.session.clan = state;
        // The maker stays open from the case before; left so, the Lieutenant's case would find it
        // open without having pressed anything.
        app.ui->emblem_open = false;
        open();
        // The open or close button; the emblem button is pressed second because it takes the clans
        // window off the screen.
        press(789, 165);
        EXPECT_EQ(ops_of(sent()),
                  c.shown ? Strings{std::string("set_open::") + c.text} : Strings{});
        press(789, 139);
        EXPECT_EQ(app.ui->emblem_open, c.shown);
        if (c.shown) {
            // The maker is told that it works for the clan and starts from the clan's present
            // mark.
            EXPECT_TRUE(app.ui->emblem_for_clan);
            EXPECT_EQ(app.ui->emblem_work, state.mark);
            // The maker shows alone: the window's popup has closed, the
            // flag stays for its return.
            step();
            EXPECT_FALSE(drawn_window("Clan"));
            EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
            EXPECT_TRUE(app.ui->clans_open);
        }
    }
}

TEST_F(ClansWindow, TheNoticeIsEditedSavedOrLeft)
{
    tln::proto::ClanState state = own_clan_state(3);
    state.notice = "Old";
    app.session.clan = state;
    open();
    // Edit and Cancel share this spot: the first press starts editing, the next one there gives it
    // up without sending.
    press(833, 247); // Edit
    ASSERT_TRUE(app.ui->clan_notice_editing);
    EXPECT_EQ(app.ui->clan_notice_text, "Old");
    press(833, 247); // Cancel
    EXPECT_FALSE(app.ui->clan_notice_editing);
    EXPECT_TRUE(sent().empty());

    press(833, 247);
    // The click puts the cursor in the field, and the typed text lands after "Old".
    press(500, 247);
    type(" and new");
    key(ImGuiKey_Enter);
    EXPECT_FALSE(app.ui->clan_notice_editing);
    EXPECT_EQ(ops_of(sent()), Strings{"notice::Old and new"});

    press(833, 247);
    // Saving sends even when nothing was changed. The field starts from "Old" again and not from
    // the text sent a moment ago, because it is filled from the session's clan.
    press(765, 247); // Save, unchanged
    EXPECT_EQ(ops_of(sent()), Strings{"notice::Old"});

    // A Lieutenant has no Edit: the notice line reaches the window's edge.
    app.session.clan->my_rank = 2;
    // The same spot that was Edit for a Co-Owner must now do nothing.
    press(833, 247);
    EXPECT_FALSE(app.ui->clan_notice_editing);
}

TEST_F(ClansWindow, ApplicationsAreAnsweredByOfficersOnly)
{
    tln::proto::ClanState state = own_clan_state(2);
    tln::ClanApplicant a, b;
    a.name = "Ann";
    b.name = "Bob";
    b.time = 0;
    // Ann is in the first row and Bob in the second, which decides whom the presses below answer.
    state.applicants = {a, b};
    struct Case {
        uint8_t rank;
        Strings sent;
    };
    // A Lieutenant is the lowest rank that may answer, a Member the highest that may not, so the
    // two cases stand on either side of the limit.
    const std::vector<Case> cases = {{2, Strings{"accept:Bob:", "decline:Ann:"}}, {1, Strings{}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rank));
        state.my_rank = c.rank;
        app.session.clan = state;
        // The tab is kept between openings; starting from Members makes the press on Applications
        // do the switching in both cases.
        app.ui->clans_tab = 0;
        open();
        press(362, 283); // the Applications tab
        ASSERT_EQ(app.ui->clans_tab, 1);
        // Rows of 28 from y 351; Accept at x1 - 172 .. x1 - 92, x1 = 845.
        press(713, 351 + 28 + 14);
        // Decline, in the first row. For the Member the same two presses must send nothing.
        press(800, 351 + 14);
        EXPECT_EQ(ops_of(sent()), c.sent);
    }
}

// For a Member the button is still there with its refusal as help, but a press on it sends
// nothing.
TEST_F(ClansWindow, AskInSendsTheTrimmedCodeNameAndEmptiesTheField)
{
    struct Case {
        uint8_t rank;
        bool sends;
        const char* help;
    };
    const std::vector<Case> cases = {{2, true, "Ask this soldier into the clan"},
                                     {1, false, "Lieutenants and above ask soldiers in"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rank));
        app.session.clan = own_clan_state(c.rank);
        // Typing adds to what the field holds, so it has to start out empty.
        app.ui->clan_invite_text.clear();
        open();
        press(field_x, ClansWindow::actions_y);
        // The spaces around the name are there to be cut: the service must get "Vex".
        type("  Vex ");
        EXPECT_EQ(help_at(ask_x, ClansWindow::actions_y), c.help);
        sent();
        press(ask_x, ClansWindow::actions_y);
        // Kept in a variable, since a second call to sent() would find the record empty.
        const std::vector<eng::json::Value> bodies = sent();
        if (c.sends) {
            // Fatal, because the lines after it index the first body.
            ASSERT_EQ(bodies.size(), 1u);
            EXPECT_EQ(bodies[0].find("op").as_string(), "invite");
            EXPECT_EQ(bodies[0].find("code_name").as_string(), "Vex");
            EXPECT_TRUE(app.ui->clan_invite_text.empty());
        } else {
            EXPECT_TRUE(bodies.empty());
        }
    }
}

// A clan member has tabs 0 to 3, somebody outside has 3 and 4. A tab the view lacks becomes 0
// inside a clan and 3 outside; tab 3 is valid in both and stays when the player joins or leaves.
TEST_F(ClansWindow, TabsOfOneViewAreCorrectedInTheOther)
{
    struct Case {
        bool member;
        int tab, want;
    };
    const std::vector<Case> cases = {{true, 4, 0}, {true, 3, 3}, {true, 2, 2},
                                     {false, 2, 3}, {false, 0, 3}, {false, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        if (c.member)
            app.session.clan = own_clan_state(1);
        else
            app.session.clan = tln::proto::ClanState{};
        app.ui->clans_tab = c.tab;
        // The correction is made while the window is drawn, so it can be checked after some frames
        // and not before.
        open();
        EXPECT_EQ(app.ui->clans_tab, c.want);
    }
}

// Calls the text function directly, without drawing. Having fought is judged by wins, losses and
// draws, not by points: 500 points with no battle still read as none fought, while a single draw
// gives the full record. Commas begin at the fourth digit, so 999 has none and 1234567 becomes
// 1,234,567.
TEST_F(ClansWindow, TheRecordReadsTheBattlesWithPointsInGroupsOfThree)
{
    struct Case {
        uint32_t wins, losses, draws, points;
        uint16_t rank;
        const char* text;
        uint32_t colour;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 500, 2, "None fought yet: meet another clan in a Clan War channel",
         tln::clan_grey},
        {3, 1, 2, 1234567, 7, "3 won, 1 lost, 2 drawn   Clan Point 1,234,567   Clan Rank 7",
         tln::clan_gold},
        {0, 0, 1, 999, 0, "0 won, 0 lost, 1 drawn   Clan Point 999   Clan Rank 0", tln::clan_gold},
        {UINT32_MAX, UINT32_MAX, UINT32_MAX, 0, 1,
         "4294967295 won, 4294967295 lost, 4294967295 drawn   Clan Point 0   Clan Rank 1",
         tln::clan_gold},
    };
    for (const Case& c : cases) {
        tln::proto::ClanState s;
        s.wins = c.wins;
        s.losses = c.losses;
        s.draws = c.draws;
        s.points = c.points;
        s.rank = c.rank;
        const tln::ClanText t = tln::clan_battles_text(s);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.colour, c.colour);
    }
}

// Ranks from a server may be higher than 4; 9 and 255 must give the Owner's gold and not run past
// the known ranks.
TEST_F(ClansWindow, RankColoursAndTheOwnersGoldAboveFour)
{
    const std::vector<std::pair<int, uint32_t>> cases = {
        {0, 0xffc8cece}, {1, 0xffe2e6e6}, {2, 0xffa8e278}, {3, 0xff50e4ca},
        {4, 0xff6ec4e0}, {9, 0xff6ec4e0}, {255, 0xff6ec4e0}};
    for (const auto& [rank, colour] : cases) EXPECT_EQ(tln::clan_rank_colour(rank), colour) << rank;

    // The player's own row and the Lieutenant's rank are drawn in theirs.
    app.session.clan = own_clan_state(0);
    open();
    EXPECT_TRUE(drawn(0xff5edde0));
    EXPECT_TRUE(drawn(0xffa8e278));
}

TEST_F(ClansWindow, HugeClansDrawOnlyWhatShows)
{
    tln::proto::ClanState state = own_clan_state(9);
    // Rank 9 for the player and below for each member, so that nobody in the clan stands under
    // anybody else.
    state.members.clear();
    for (int i = 0; i < 200; ++i)
        state.members.push_back(clan_member(eng::format("M%d", int(i)).c_str(), 9, i % 2, 0));
    // The player comes last, after the 200 others, far below the rows that show when the list
    // opens.
    state.members.push_back(clan_member("Me", 9, true, 0));
    std::string control;
    // The bytes 1 to 31, newline and tab among them; zero is left out. Three copies make 93 bytes
    // for each log entry.
    for (int c = 1; c < 32; ++c) control.push_back(char(c));
    for (int i = 0; i < 10000; ++i) state.log.push_back({0, control + control + control});
    for (int i = 0; i < 500; ++i) {
        tln::ClanApplicant a;
        a.name = eng::format("A%d", int(i));
        state.applicants.push_back(a);
    }
    app.session.clan = state;
    // Tabs 0 to 2 are those that just a clan member has, and the long lists are on them.
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        app.ui->clans_tab = tab;
        open();
        size_t vertices = 0;
        // ImGui keeps this data until the next frame begins, so it still describes the last frame
        // that open() drew.
        const ImDrawData* d = ImGui::GetDrawData();
        for (int l = 0; l < d->CmdListsCount; ++l) vertices += size_t(d->CmdLists[l]->VtxBuffer.Size);
        // ImGui spends four vertices on a glyph, so this is room for fewer than 15000 glyphs.
        // Drawing the 10000 log entries in full would go far beyond it if their characters showed.
        EXPECT_LT(vertices, 60000u);
    }
    // Every member of rank 9 counts as an Owner: nobody may be removed.
    app.ui->clans_tab = 0;
    open();
    // Row 3 is M3, an ordinary entry of the long list.
    press(300, ClansWindow::member_y(3));
    press(remove_x, ClansWindow::actions_y);
    press(remove_x, ClansWindow::actions_y);
    EXPECT_TRUE(sent().empty());
}

} // namespace
