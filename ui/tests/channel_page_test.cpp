// The channel page: the rows' load bands and colours, the case-blind search
// kept across visits, entering by button and by double click (never a
// closed channel), Refresh, Back, and the waiting text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app.h"
#include "ui/menus/channels.h"
#include "ui/tests/menu_page_rig.h"

namespace {

using tln::proto::ChannelInfo;
using tln::proto::Msg;

// Builds one list entry. The defaults make an open channel of kind 0 without limit text, so a case
// spells out just what it is about. The id is the channel's own number, which differs from its
// place in the list.
ChannelInfo channel(uint8_t id, const char* name, int16_t players, int16_t capacity,
                    bool open = true, uint8_t kind = 0, const char* limits = "")
{
    ChannelInfo c;
    c.id = id;
    c.name = name;
    c.players = players;
    c.capacity = capacity;
    c.may_enter = open ? 1 : 0;
    c.kind = kind;
    c.limit_text = limits;
    return c;
}

// Shared by the name and the player count of a closed channel; its load band keeps the band's
// usual colour.
constexpr uint32_t grey = 0xff7a8080;

TEST(ChannelRows, LoadBandKindColourAndClosedGrey)
{
    struct Case {
        ChannelInfo in;
        const char* band;
        uint32_t band_colour;
        uint32_t name_colour;
        const char* players;
        uint32_t players_colour;
    };
    // The loads sit on the edges of the bands: 91 of 100 is Full but 90 is still Busy, 61 is Busy
    // but 60 is Normal, and 30 is already Smooth. A capacity of 0 must not be divided by and
    // counts as Smooth. Kinds 5, 7 and 255 share one fallback colour.
    const std::vector<Case> cases = {
        {channel(1, "Free", 91, 100), "Full", 0xff3c50e6, 0xff5edde0, "91 / 100", 0xffc2c8c8},
        {channel(2, "Ninety", 90, 100, true, 1), "Busy", 0xff2692ec, 0xff78c8ec, "90 / 100",
         0xffc2c8c8},
        {channel(3, "Sixty", 60, 100, true, 2), "Normal", 0xff48d060, 0xffffc882, "60 / 100",
         0xffc2c8c8},
        {channel(4, "Thirty", 30, 100, true, 3), "Smooth", 0xff48d060, 0xff4860ec, "30 / 100",
         0xffc2c8c8},
        {channel(5, "Busy", 61, 100, true, 4), "Busy", 0xff2692ec, 0xff46aaec, "61 / 100",
         0xffc2c8c8},
        {channel(6, "Zero", 5, 0, true, 5), "Smooth", 0xff48d060, 0xffe8ecec, "5 / 0", 0xffc2c8c8},
        {channel(7, "Kind 7", 0, 10, true, 7), "Smooth", 0xff48d060, 0xffe8ecec, "0 / 10",
         0xffc2c8c8},
        {channel(8, "Kind 255", 1, 1, true, 255), "Full", 0xff3c50e6, 0xffe8ecec, "1 / 1",
         0xffc2c8c8},
        {channel(9, "Clan War", 99, 100, false, 4), "Full", grey, grey, "99 / 100", grey},
        // Counts below zero are none.
        {channel(10, "Odd", -5, -1), "Smooth", 0xff48d060, 0xff5edde0, "0 / 0", 0xffc2c8c8},
        {channel(11, "Odd 2", 7, -3), "Smooth", 0xff48d060, 0xff5edde0, "7 / 0", 0xffc2c8c8},
        {channel(12, "%s%n ##x", 32767, 32767), "Full", 0xff3c50e6, 0xff5edde0, "32767 / 32767",
         0xffc2c8c8},
    };
    std::vector<ChannelInfo> list;
    for (const Case& c : cases) list.push_back(c.in);
    std::vector<tln::ui::ListRow> rows;
    tln::channel_rows(list, "", rows);
    // Fatal, because the loop below indexes the rows by the number of cases.
    ASSERT_EQ(rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].in.name);
        const tln::ui::ListRow& r = rows[i];
        // A row carries the channel's place in the list, not its number: channel 1 has row id 0.
        EXPECT_EQ(r.id, int(i));
        ASSERT_EQ(r.cells.size(), 3u);
        EXPECT_EQ(r.cells[0].text, cases[i].band);
        EXPECT_EQ(r.cells[0].colour, cases[i].band_colour);
        EXPECT_EQ(r.cells[0].align, 1);
        // The name must come out byte for byte, so "%s%n ##x" is neither taken as a format nor cut
        // at the "##" that ImGui treats as the start of a hidden label.
        EXPECT_EQ(r.cells[1].text, cases[i].in.name);
        EXPECT_EQ(r.cells[1].colour, cases[i].name_colour);
        EXPECT_TRUE(r.cells[1].bold);
        EXPECT_EQ(r.cells[1].align, 0);
        EXPECT_EQ(r.cells[2].text, cases[i].players);
        EXPECT_EQ(r.cells[2].colour, cases[i].players_colour);
        EXPECT_EQ(r.cells[2].align, 1);
    }
}

TEST(ChannelRows, TheSearchIsCaseBlindAndKeepsTheListsIndexes)
{
    const std::vector<ChannelInfo> list = {channel(1, "Rookie Camp", 0, 10),
                                           channel(2, "Veterans", 0, 10),
                                           channel(3, "ROOKIE night", 0, 10),
                                           channel(4, "rook", 0, 10)};
    struct Case {
        const char* search;
        std::vector<int> ids;
    };
    // The search matches anywhere in a name, spaces included: "e n" is found inside "ROOKIE night"
    // and in no other name here.
    const std::vector<Case> cases = {
        {"", {0, 1, 2, 3}}, {"ROOKIE", {0, 2}}, {"rOoK", {0, 2, 3}},
        {"vet", {1}},       {"none", {}},       {"e n", {2}},
    };
    // One vector serves all the cases, so channel_rows has to replace what the call before left:
    // four rows for the empty search, then two for "ROOKIE".
    std::vector<tln::ui::ListRow> rows;
    for (const Case& c : cases) {
        tln::channel_rows(list, c.search, rows);
        // The ids still count in the unfiltered list. "vet" leaves a single row, yet its id is 1,
        // so a clicked row can be used as the selection without being translated back.
        std::vector<int> ids;
        for (const tln::ui::ListRow& r : rows) ids.push_back(r.id);
        EXPECT_EQ(ids, c.ids) << c.search;
    }
}

TEST(ChannelRows, TheLargestListAndHostileNamesAreListedWhole)
{
    std::vector<ChannelInfo> list;
    for (int i = 0; i < 64; ++i) {
        // The byte runs from 1 to 31 and then starts over, so it is never 0, which would end the
        // name early when it is passed on as a C string. At i = 9 it is 10, a line break.
        std::string name(48, char(1 + i % 31)); // control bytes, line breaks among them
        if (i == 5) name = std::string(46, '%') + "##";
        list.push_back(channel(uint8_t(i + 1), name.c_str(), int16_t(i), 64));
    }
    std::vector<tln::ui::ListRow> rows;
    tln::channel_rows(list, "", rows);
    ASSERT_EQ(rows.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(rows[size_t(i)].id, i);
        EXPECT_EQ(rows[size_t(i)].cells[1].text, list[size_t(i)].name);
    }
    // Just the name at index 5 holds these characters; the others are made of control bytes. Its
    // row keeps id 5 although it is the only one listed.
    tln::channel_rows(list, "%%##", rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 5);
}

// The fixture's "Page1": the list (30, 150)-(470, 360) with a title bar,
// Refresh 6, search field 9, Search 10, Enter 11, log 13, input 12, scope
// 14, Back 16.
struct ChannelPage : menutest::MenuPageRig {
    void SetUp() override
    {
        // The rig comes first; the lines after it change the app and need it set up.
        MenuPageRig::SetUp();
        tln::channel_search_text().clear(); // kept from any page drawn before
        app.screen = tln::Screen::channels;
        // Has to be in place before run(3), which puts the page on screen for the clicks of the
        // tests.
        draw = [this] { tln::channels_page(app); };
        // An open, a closed and another open channel. Each number is one more than the index, so a
        // test can tell which of the two was used.
        app.session.channels = {channel(1, "Rookie Camp", 10, 100, true, 0, "Below Sergeant"),
                                channel(2, "Clan War", 99, 100, false, 4, "Clans only"),
                                channel(3, "Free for all", 50, 100, true, 1)};
        run(3);
    }
    // The middle of the list's row n, under a title bar of one row.
    ImVec2 row(int n) { return ImVec2(250, 150 + 21 * (n + 1) + 10); }
};

TEST_F(ChannelPage, AClickSelectsAndEnterSendsTheChannelsNumber)
{
    // Row 2 lies at y = 150 + 21 * 3 + 10 = 223: the title bar, two rows above it and half a row.
    click_at(row(2).x, row(2).y);
    EXPECT_EQ(app.ui->selected_channel, 2);
    click_at(425, 382); // Enter
    link.settle(app);
    // Index 2 is selected, but the request carries that channel's number, 3.
    EXPECT_EQ(link.byte_requests(Msg::JoinChannel), std::vector<uint8_t>{3});
    EXPECT_EQ(app.screen, tln::Screen::channels); // only asked for
}

TEST_F(ChannelPage, AClosedChannelIsSelectedButNeverEntered)
{
    // The first click of the pair may still select the row; the second must not enter.
    click_at(row(1).x, row(1).y, true); // double click
    EXPECT_EQ(app.ui->selected_channel, 1);
    click_at(425, 382); // Enter, disabled
    link.settle(app);
    EXPECT_TRUE(link.byte_requests(Msg::JoinChannel).empty());
    // The same double click on an open channel does send a join. This shows that the gesture
    // works, so the empty result above comes from the channel being closed. The list holding only
    // 1 also shows that nothing late arrived for channel 2.
    click_at(row(0).x, row(0).y, true);
    link.settle(app);
    EXPECT_EQ(link.byte_requests(Msg::JoinChannel), std::vector<uint8_t>{1});
}

TEST_F(ChannelPage, AnIndexPastTheListDisablesEnter)
{
    // The list has three entries, so 7 lies past its end and -1, set below, before its start.
    // Enter must check both ends before it reads the channel.
    app.ui->selected_channel = 7;
    click_at(425, 382);
    app.ui->selected_channel = -1;
    click_at(425, 382);
    link.settle(app);
    EXPECT_TRUE(link.byte_requests(Msg::JoinChannel).empty());
}

TEST_F(ChannelPage, ComingBackFromAnotherPageAsksForTheListAgain)
{
    // The shop and the recordings come back here without the server sending
    // a list; the lobby's leaving and the join each bring one of their own.
    struct Case {
        tln::Screen from;
        // How many further requests the visit causes, not the total so far.
        size_t asked;
    };
    for (const Case c : {Case{tln::Screen::shop, 1}, Case{tln::Screen::recordings, 1},
                         Case{tln::Screen::lobby, 0}, Case{tln::Screen::servers, 0}}) {
        SCOPED_TRACE(int(c.from));
        // Requests still on their way from the case before must arrive now, or they would be
        // counted for this one.
        link.settle(app);
        const size_t before = link.count(Msg::ListChannels);
        // Set directly, without go, so that the only change of page measured is the one to the
        // channels.
        app.screen = c.from;
        app.go(tln::Screen::channels);
        link.settle(app);
        EXPECT_EQ(link.count(Msg::ListChannels) - before, c.asked);
    }
}

TEST_F(ChannelPage, RefreshAsksForTheListAndBackLeavesTheServer)
{
    click_at(70, 382);
    link.settle(app);
    // SetUp also sets the screen without go and so asks for nothing: the one request counted is
    // the button's.
    EXPECT_EQ(link.count(Msg::ListChannels), 1u);
    // Back must do three things together: show the server list, drop the session's state and close
    // the connection once, with a reason.
    click_at(80, 702);
    link.settle(app);
    EXPECT_EQ(app.screen, tln::Screen::servers);
    EXPECT_EQ(app.session.state, tln::Session::none);
    ASSERT_EQ(link.closed.size(), 1u);
    EXPECT_EQ(link.closed[0], "left");
}

TEST_F(ChannelPage, TheSearchFiltersAsTypedSearchSelectsAndTheTextStaysAcrossVisits)
{
    click_at(200, 382); // the search field
    type("FREE");
    // The typed capitals match "Free for all", so Search picks index 2 of the full list.
    click_at(340, 382); // Search
    EXPECT_EQ(app.ui->selected_channel, 2);
    // Only the matching row is listed: the first row now is channel 3.
    app.ui->selected_channel = -1;
    // The click lands on the first visible row but must select 2, the row's id. Selecting by
    // position on the screen would give 0, the wrong channel.
    click_at(row(0).x, row(0).y);
    EXPECT_EQ(app.ui->selected_channel, 2);

    app.go(tln::Screen::servers);
    app.go(tln::Screen::channels);
    // Cleared so that the 2 found below can only come from pressing Search with the text kept from
    // the first visit; nothing is typed again.
    app.ui->selected_channel = -1;
    run(3);
    click_at(340, 382);
    EXPECT_EQ(app.ui->selected_channel, 2);
    // A search that lists nothing leaves the selection.
    click_at(200, 382);
    // The field still holds the earlier text. Wherever the letters land in it, no channel's name
    // contains "zz", so the list becomes empty.
    type("zz");
    // A value that the earlier searches did not give, so that a Search which touched the selection
    // would show.
    app.ui->selected_channel = 0;
    click_at(340, 382);
    EXPECT_EQ(app.ui->selected_channel, 0);
}

} // namespace
