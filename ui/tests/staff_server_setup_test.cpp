// The Channels and Games tabs on a session joined to a loopback server: the
// channel editor's steps and what its buttons send, the message of the day,
// and the games working copy with its limits.
#include <functional>

#include "game/proto/server_settings.h"
#include "ui/staff/tabs.h"
#include "ui/tests/staff_tab_rig.h"

namespace {

using tln::proto::ChannelEdit;
using tln::proto::ChannelInfo;

// The id doubles as the order, so a list built from rising ids is already in order. Fields not set
// here keep the defaults of ChannelInfo.
ChannelInfo channel(int id, const char* name)
{
    ChannelInfo c;
    c.id = uint8_t(id);
    c.name = name;
    c.kind = 2;
    c.capacity = 100;
    c.order = uint8_t(id);
    return c;
}

// Ids 1, 2 and 4 leave a gap at 3 for the test of New, and give the move and delete tests a top, a
// middle and a bottom row.
struct ChannelsTab : menutest::StaffTabRig {
    void SetUp() override
    {
        StaffTabRig::SetUp();
        app.session.staff_here = true;
        app.session.channels = {channel(1, "One"), channel(2, "Two"), channel(4, "Four")};
    }
    // Returns the channel edits among the messages sent to the server. Tests call to_server() just
    // before the press under test, so that earlier messages don't count.
    std::vector<ChannelEdit> edits()
    {
        return decoded<ChannelEdit>([](const tln::proto::Bytes& m, ChannelEdit& e) {
            return tln::proto::decode_channel_edit(m, e);
        });
    }
    // Rows count from 0, are 34 high and start at y 181; the 17 aims at the middle. Row 2 is
    // pressed at 181 + 68 + 17 = 266.
    void pick(int row) { press(280, 181 + 34.0f * float(row) + 17); }
    void save() { press(861, 539); }
};

TEST_F(ChannelsTab, NewProposesTheFirstFreeIdAndSavesIt)
{
    show(tln::staff_tab_channels);
    press(149, 544);
    // 0 stands for a channel not yet in the list; -1, as after a delete, means nothing is
    // selected.
    EXPECT_EQ(app.ui->staff_channel_selected, 0);
    ASSERT_TRUE(app.ui->staff_channel_editing);
    to_server();
    save();
    const std::vector<ChannelEdit> sent = edits();
    ASSERT_EQ(sent.size(), 1u);
    // The ops these tests tell apart: 0 saves a channel, 1 deletes it, 2 moves it.
    EXPECT_EQ(sent[0].op, 0);
    const ChannelInfo& c = sent[0].channel;
    // 1, 2 and 4 are taken, so the gap is filled before any id past the end is used.
    EXPECT_EQ(c.id, 3);
    EXPECT_EQ(c.name, "New Channel");
    EXPECT_EQ(c.kind, 5);
    EXPECT_EQ(c.min_rank, 0);
    EXPECT_EQ(c.max_rank, 74);
    EXPECT_EQ(c.capacity, 100);
    EXPECT_EQ(c.may_enter, 1);
    // The order does not follow the id: the new channel gets 4, the same order that "Four" already
    // has.
    EXPECT_EQ(c.order, 4);
    EXPECT_TRUE(c.maps.empty());

    // The saved channel arrives in the next list and is picked.
    app.session.channels.push_back(c);
    step();
    EXPECT_EQ(app.ui->staff_channel_selected, 3);
}

TEST_F(ChannelsTab, NewIsRefusedAt64Channels)
{
    // Without this the three channels of SetUp would stay in front and the ids 1, 2 and 4 would
    // occur twice.
    app.session.channels.clear();
    for (int id = 1; id <= 70; ++id)
        app.session.channels.push_back(channel(id, ""));
    show(tln::staff_tab_channels);
    press(149, 544);
    EXPECT_FALSE(app.ui->staff_channel_editing);
    // A full list blocks New but not the editing of what is there. Row 1 is the second row, hence
    // id 2.
    pick(1);
    EXPECT_EQ(app.ui->staff_channel_selected, 2);
}

TEST_F(ChannelsTab, EditorStepsStayInRange)
{
    // Each case sets a start value, presses one control and checks what is sent. In the stepped
    // rows x 571 lowers and x 909 raises. Kind wraps between 0 and 7. Capacity goes to the next
    // ten, so 95 becomes 100, not 105; it stops at 512, and 5 is not lowered. The two ranks may
    // meet but not cross. The second game type box is bit 1, hence modes 2.
    struct Case {
        const char* what;
        std::function<void(ChannelInfo&)> start;
        float x, y;
        // Runs on the decoded message rather than on the editor's state, so a step that is shown
        // but not sent fails too.
        std::function<bool(const ChannelInfo&)> after;
    } const cases[] = {
        {"kind left from 0", [](ChannelInfo& c) { c.kind = 0; }, 571, 223,
         [](const ChannelInfo& c) { return c.kind == 7; }},
        {"kind right from 7", [](ChannelInfo& c) { c.kind = 7; }, 909, 223,
         [](const ChannelInfo& c) { return c.kind == 0; }},
        {"capacity down from 100", [](ChannelInfo& c) { c.capacity = 100; }, 571, 335,
         [](const ChannelInfo& c) { return c.capacity == 90; }},
        {"capacity up from 95", [](ChannelInfo& c) { c.capacity = 95; }, 909, 335,
         [](const ChannelInfo& c) { return c.capacity == 100; }},
        {"capacity up from 510", [](ChannelInfo& c) { c.capacity = 510; }, 909, 335,
         [](const ChannelInfo& c) { return c.capacity == 512; }},
        {"capacity down from 5", [](ChannelInfo& c) { c.capacity = 5; }, 571, 335,
         [](const ChannelInfo& c) { return c.capacity == 5; }},
        {"lowest rank not past the highest", [](ChannelInfo& c) { c.min_rank = c.max_rank = 10; },
         909, 251, [](const ChannelInfo& c) { return c.min_rank == 10; }},
        {"highest rank not below the lowest", [](ChannelInfo& c) { c.min_rank = c.max_rank = 10; },
         571, 279, [](const ChannelInfo& c) { return c.max_rank == 10; }},
        {"highest rank up", [](ChannelInfo& c) { c.max_rank = 20; }, 909, 279,
         [](const ChannelInfo& c) { return c.max_rank == 21; }},
        {"a game type on", [](ChannelInfo& c) { c.modes = 0; }, 474 + 149.333f, 409,
         [](const ChannelInfo& c) { return c.modes == 2; }},
        {"hidden", [](ChannelInfo& c) { c.hidden = 0; }, 476, 361,
         [](const ChannelInfo& c) { return c.hidden == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *app.ui = tln::UiState{};
        // Must be the id of a channel in the session's list: the tab closes the editor when the
        // selected channel is gone.
        app.ui->staff_channel_selected = 1;
        ChannelInfo start = channel(1, "One");
        c.start(start);
        // The start values go into the editor alone. The session's "One" keeps its kind 2 and
        // capacity 100, so the result shows that the step worked on the edited copy.
        tln::open_channel_editor(*app.ui, start);
        show(tln::staff_tab_channels);
        press(c.x, c.y);
        to_server();
        save();
        const std::vector<ChannelEdit> sent = edits();
        // A step held at its limit still leaves one message to save, carrying the start value.
        // ASSERT leaves the test on a wrong count, so sent[0] is not read from an empty vector.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(c.after(sent[0].channel));
    }
}

TEST_F(ChannelsTab, SaveTrimsTheNameAndSplitsTheMaps)
{
    // The name loses its outer spaces, and one with nothing left sends no edit. The maps are split
    // at commas, lowercased, and blank entries dropped: "A, ,b,C" gives a, b, c, and 240 commas
    // give an empty list.
    struct Case {
        const char* name;
        std::string maps;
        bool sends;
        const char* saved;
        std::vector<std::string> saved_maps;
    } const cases[] = {
        {"  Alpha ", "A, ,b,C", true, "Alpha", {"a", "b", "c"}},
        {"   ", "", false, "", {}},
        {"", "", false, "", {}},
        {"Beta", std::string(240, ','), true, "Beta", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *app.ui = tln::UiState{};
        app.ui->staff_channel_selected = 2;
        tln::open_channel_editor(*app.ui, channel(2, "Two"));
        // Set after the editor is opened, since opening loads the channel's own values over what
        // was there.
        app.ui->staff_channel_edit.name = c.name;
        app.ui->staff_channel_maps = c.maps;
        show(tln::staff_tab_channels);
        to_server();
        save();
        const std::vector<ChannelEdit> sent = edits();
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u);
        if (!c.sends) continue;
        EXPECT_EQ(sent[0].channel.name, c.saved);
        EXPECT_EQ(sent[0].channel.maps, c.saved_maps);
    }
}

TEST_F(ChannelsTab, AMapListLongerThanTheFieldIsKeptUnlessEdited)
{
    // 64 names of 11 characters make 704 before any separator, far more than the field's 250.
    ChannelInfo wide = channel(2, "Two");
    for (int i = 0; i < 64; ++i)
        wide.maps.push_back("harbour_" + std::to_string(100 + i));
    struct Case {
        const char* typed; // null: the text as the field holds it
        size_t saved;
    } const cases[] = {{nullptr, 64}, {"a, b", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        *app.ui = tln::UiState{};
        app.ui->staff_channel_selected = 2;
        tln::open_channel_editor(*app.ui, wide);
        show(tln::staff_tab_channels);
        EXPECT_LT(app.ui->staff_channel_maps.size(), 251u);
        // In the null case the field holds a shortened text, yet all 64 maps must be sent: saving
        // may read the field only if it was changed. Typed text replaces the whole list, so "a, b"
        // leaves 2.
        if (c.typed) app.ui->staff_channel_maps = c.typed;
        to_server();
        save();
        const std::vector<ChannelEdit> sent = edits();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].channel.maps.size(), c.saved);
    }
}

TEST_F(ChannelsTab, MovesAndTheTwoClickDelete)
{
    // The buttons share y 544: 238 moves up, 326 down, 415 deletes. "Two" has order 2, so its
    // moves ask for 1 and 3. A move past either end sends nothing, and the first click on delete
    // sends nothing either.
    struct Case {
        const char* what;
        int row;
        float x;
        int clicks;
        int op;    // -1: nothing sent
        int order; // of the move
    } const cases[] = {
        {"up from the middle", 1, 238, 1, 2, 1}, {"down from the middle", 1, 326, 1, 2, 3},
        {"up from the top", 0, 238, 1, -1, 0},   {"down from the bottom", 2, 326, 1, -1, 0},
        {"delete, one click", 1, 415, 1, -1, 0}, {"delete", 1, 415, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *app.ui = tln::UiState{};
        show(tln::staff_tab_channels);
        pick(c.row);
        ASSERT_TRUE(app.ui->staff_channel_editing);
        to_server();
        for (int i = 0; i < c.clicks; ++i)
            press(c.x, 544);
        const std::vector<ChannelEdit> sent = edits();
        ASSERT_EQ(sent.size(), c.op >= 0 ? 1u : 0u);
        if (c.op < 0) continue;
        EXPECT_EQ(sent[0].op, c.op);
        EXPECT_EQ(sent[0].channel.id, app.session.channels[size_t(c.row)].id);
        if (c.op == 2) {
            EXPECT_EQ(sent[0].channel.order, c.order);
        }
        if (c.op == 1) {
            // The selection is cleared at the click itself; the session's list still holds the
            // channel, as the id check above relies on.
            EXPECT_EQ(app.ui->staff_channel_selected, -1);
            EXPECT_FALSE(app.ui->staff_channel_editing);
        }
    }
}

TEST_F(ChannelsTab, DeleteNeedsASecondChannelAndAGoneChannelClosesTheEditor)
{
    app.session.channels = {channel(1, "One")};
    show(tln::staff_tab_channels);
    pick(0);
    to_server();
    press(415, 544);
    press(415, 544);
    EXPECT_TRUE(edits().empty());
    // The selection is an id, not a row: row 0 still exists, but channel 1 does not, so the editor
    // closes.
    app.session.channels = {channel(2, "Two")};
    step();
    EXPECT_EQ(app.ui->staff_channel_selected, -1);
    EXPECT_FALSE(app.ui->staff_channel_editing);
}

TEST_F(ChannelsTab, MessageOfTheDaySavedOrUndone)
{
    app.session.motd = "Welcome";
    show(tln::staff_tab_channels);
    EXPECT_EQ(app.ui->staff_motd_text, "Welcome");
    to_server();
    press(792, 601); // the same text: nothing to save
    app.ui->staff_motd_text = "Be kind";
    press(792, 601);
    std::vector<std::string> sent;
    // Covers both presses on save, so a single text in the result proves that the unchanged one
    // sent nothing.
    for (const tln::proto::Bytes& m : to_server()) {
        std::string text;
        if (tln::proto::decode_motd_edit(m, text)) sent.push_back(text);
    }
    EXPECT_EQ(sent, std::vector<std::string>{"Be kind"});
    // Undo restores the session's copy, which must by now be the saved text; otherwise the press
    // below would bring back "Welcome".
    EXPECT_EQ(app.session.motd, "Be kind");
    app.ui->staff_motd_text = "oops";
    press(877, 601);
    EXPECT_EQ(app.ui->staff_motd_text, "Be kind");
}

TEST_F(ChannelsTab, WithoutTheGrantNothingOpens)
{
    app.session.staff_here = false;
    alone = tln::channels_tab;
    show(tln::staff_tab_channels);
    pick(0);
    press(149, 544);
    EXPECT_FALSE(app.ui->staff_channel_editing);
    EXPECT_TRUE(to_server().empty());
}

// games_flag is the grant for this tab: with 0 the working copy is never loaded, as the last test
// checks.
struct GamesTab : menutest::StaffTabRig {
    void SetUp() override
    {
        StaffTabRig::SetUp();
        app.session.games_flag = 1;
    }
    std::vector<tln::GamesConfig> saved()
    {
        return decoded<tln::GamesConfig>([](const tln::proto::Bytes& m, tln::GamesConfig& g) {
            return tln::proto::decode_games_edit(m, g);
        });
    }
    // The working copy loaded with these names shown.
    void names(std::vector<std::string> shown)
    {
        // Showing the tab loads the working copy and fills the names from it, so the replacement
        // has to come after; the step then draws the new rows.
        show(tln::staff_tab_games);
        app.ui->staff_games_names = std::move(shown);
        step();
    }
    void map_row(int row) { press(600, 211 + 26.0f * float(row) + 13); }
    // The row of a box is also its bit in modes_off, where a set bit means off: mode 3 is at y 265
    // and is bit 3.
    void type_box(int mode) { press(118, 193 + 24.0f * float(mode)); }
    void save() { press(861, 655); }
};

TEST_F(GamesTab, TheLastTypeOnStaysOnAndAllOnTurnsThemOn)
{
    // Twelve types with all but number 3 off: 0x0FF7. Switching 3 off as well would give 0x0FFF,
    // which the tab refuses; switching 5 on gives 0x0FD7.
    app.session.modes_off = 0x0FFF & ~(1u << 3);
    show(tln::staff_tab_games);
    type_box(3);
    EXPECT_EQ(app.ui->staff_games.modes_off, 0x0FFF & ~(1u << 3));
    EXPECT_EQ(help_at(118, 193 + 24 * 3), "A server plays at least one game type");
    type_box(5);
    EXPECT_EQ(app.ui->staff_games.modes_off, 0x0FFF & ~(1u << 3) & ~(1u << 5));
    to_server();
    press(168, 492);
    EXPECT_EQ(app.ui->staff_games.modes_off, 0);
    save();
    const std::vector<tln::GamesConfig> sent = saved();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].modes_off, 0);
}

TEST_F(GamesTab, AnUnknownSwitchedOffMapIsListedAndSwitchedOn)
{
    app.session.maps_off = {"zzz_unknown"};
    show(tln::staff_tab_games);
    // A reference, so it follows the tab's list; the row pressed below is worked out from its size
    // at that moment.
    const std::vector<std::string>& shown = app.ui->staff_games_names;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "zzz_unknown");
    to_server();
    save(); // unchanged
    EXPECT_TRUE(saved().empty());
    map_row(int(shown.size()) - 1);
    EXPECT_TRUE(app.ui->staff_games.maps_off.empty());
    save();
    const std::vector<tln::GamesConfig> sent = saved();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].maps_off.empty());
}

TEST_F(GamesTab, ClicksSwitchMapsUpTo256Off)
{
    std::vector<std::string> off;
    // The names run from "1000" to "1255", so "played" is not among them and would be the 257th.
    for (int i = 0; i < 256; ++i)
        off.push_back(std::to_string(1000 + i));
    struct Case {
        std::vector<std::string> server_off;
        size_t after;
    } const cases[] = {
        {{}, 1},
        {off, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server_off.size());
        *app.ui = tln::UiState{};
        // Set before the tab is shown, because the fresh UiState loads its working copy from the
        // session.
        app.session.maps_off = c.server_off;
        names({"played"});
        map_row(0);
        EXPECT_EQ(app.ui->staff_games.maps_off.size(), c.after);
        // At the limit the click is ignored and the map stays on; from an empty list it is
        // switched off.
        EXPECT_EQ(app.ui->staff_games.map_enabled("played"), c.after == 256);
    }
}

TEST_F(GamesTab, RevertAndTheMapsAllOn)
{
    app.session.maps_off = {"a"};
    names({"a", "b"});
    map_row(1);
    EXPECT_EQ(app.ui->staff_games.maps_off, (std::vector<std::string>{"a", "b"}));
    // Nothing was saved, so the session still has only "a" off, and reverting returns to that.
    press(748, 655);
    EXPECT_EQ(app.ui->staff_games.maps_off, std::vector<std::string>{"a"});
    press(854, 191);
    EXPECT_TRUE(app.ui->staff_games.maps_off.empty());
}

TEST_F(GamesTab, WithoutTheGrantNothingLoads)
{
    app.session.games_flag = 0;
    alone = tln::games_tab;
    show(tln::staff_tab_games);
    EXPECT_FALSE(app.ui->staff_games_loaded);
}

} // namespace
