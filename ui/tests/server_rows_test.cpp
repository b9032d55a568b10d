/*
 * Checks how a list of server entries, what the viewer is allowed and prefers, and the chosen
 * filters become the rows of the server list, and how selection, favourites and saved servers
 * change around those rows. Most tests build plain entries with the small helpers, pass them
 * through server_rows and compare the text and colour of the cells. A row's id is the entry's
 * position in the list it was built from, not the server's own id, so filtered rows still point
 * back at their entries. The last test covers the texts and the progress fraction shown while
 * joining.
 */
#include "ui/menus/server_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/ranks.h"

namespace {

using tln::ServerEntry;

ServerEntry this_pc(bool running)
{
    ServerEntry e;
    e.name = "This PC (play and host here)";
    e.address = "127.0.0.1";
    e.this_pc = true;
    e.online = running;
    return e;
}

ServerEntry listed(uint64_t id, const char* name)
{
    ServerEntry e;
    e.id = id;
    e.name = name;
    e.address = "10.0.0.1";
    return e;
}

// Reduces rows to their ids, so a filter case can be compared as a list of positions; the
// comparison also fixes the order.
std::vector<int> ids(const std::vector<tln::ui::ListRow>& rows)
{
    std::vector<int> out;
    for (const auto& row : rows) out.push_back(row.id);
    return out;
}

// This PC, an official server, a community server, one added by address,
// a full one, a locked one, one above rank 3 and one with packs.
struct Board {
    // Positions and server ids differ by one here: id 3 sits at position 2 and id 8 at position 7.
    // This PC and "Mine" have no service id to be matched by. Inserting an entry shifts the
    // expected rows in the tests below.
    std::vector<ServerEntry> list;
    // These hold server ids, so favourites 3 and 8 come out as rows 2 and 7, and recent 2 and 5 as
    // rows 1 and 4.
    std::vector<uint64_t> favourites{3, 8};
    std::vector<uint64_t> recent{2, 5};
    Board()
    {
        list.push_back(this_pc(true));
        list.push_back(listed(2, "Official"));
        list.back().official = true;
        list.push_back(listed(3, "Community"));
        list.push_back(listed(0, "Mine"));
        list.back().saved = true;
        list.push_back(listed(5, "Full"));
        list.back().slots = 16;
        list.back().players = 16;
        list.push_back(listed(6, "Locked"));
        list.back().locked = true;
        list.push_back(listed(7, "Ranked"));
        list.back().min_rank = 10;
        list.push_back(listed(8, "Packs"));
        list.back().pack_bytes = 3 * 1048576;
    }
    // The viewer's rank is 3, below the 10 that "Ranked" asks for, so that entry alone is out of
    // reach unless staff is set.
    tln::ServerViewer viewer(bool staff = false) const
    {
        return {3, staff, favourites, recent};
    }
};

TEST(ServerRows, TabsViewAndFiltersKeepTheirEntriesInListOrder)
{
    struct Case {
        const char* what;
        tln::ServerFilters filters;
        bool staff;
        std::vector<int> rows;
    };
    // Each case changes as little as possible from the default filters, which keep all eight
    // entries. The community tab also drops This PC at position 0, besides the official server and
    // the one added by address.
    const Case cases[] = {
        {"all", {}, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"official", {.tab = 1}, false, {1}},
        {"community drops official and by address", {.tab = 2}, false, {2, 4, 5, 6, 7}},
        {"favourites", {.tab = 3}, false, {2, 7}},
        {"recent only drops this PC", {.recent_only = true}, false, {1, 4}},
        {"hide full", {.hide_full = true}, false, {0, 1, 2, 3, 5, 6, 7}},
        {"hide locked", {.hide_locked = true}, false, {0, 1, 2, 3, 4, 6, 7}},
        {"hide above rank", {.hide_above_rank = true}, false, {0, 1, 2, 3, 4, 5, 7}},
        {"staff see above their rank", {.hide_above_rank = true}, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"hide download", {.hide_download = true}, false, {0, 1, 2, 3, 4, 5, 6}},
        {"no rows left", {.tab = 3, .recent_only = true}, false, {}},
    };
    // Filters combine, so a row must pass all of them: favourites 3 and 8 share nothing with
    // recent 2 and 5, which leaves the last case empty.
    Board board;
    for (const Case& c : cases) {
        const auto rows = tln::server_rows(board.list, c.filters, board.viewer(c.staff));
        EXPECT_EQ(ids(rows), c.rows) << c.what;
        // The cells are, in order, condition, name, players and ping; the other tests index them
        // by these positions.
        for (const auto& row : rows) EXPECT_EQ(row.cells.size(), 4u) << c.what;
    }
}

TEST(ServerRows, ConditionAndPingFollowLoadAndPing)
{
    struct Case {
        uint16_t players, slots;
        int32_t ping;
        bool answered;
        const char* condition;
        uint32_t colour;
        const char* players_text;
        const char* ping_text;
    };
    // The word follows load and the colour follows ping, each tested on both sides of its steps: 3
    // of 10 is Smooth and 4 of 10 Normal, 6 is Normal and 7 Busy, while ping changes colour at 90
    // and at 180. So 9 of 10 at ping 20 reads Busy in green. Zero slots with an answer must count
    // as Smooth, not Full, and a server without an answer shows a dash, yet keeps a listed count
    // such as 2 / 8.
    const Case cases[] = {
        {3, 10, 89, true, "Smooth", tln::server_green, "3 / 10", "89"},
        {4, 10, 90, true, "Normal", tln::server_middle, "4 / 10", "90"},
        {6, 10, 179, true, "Normal", tln::server_middle, "6 / 10", "179"},
        {7, 10, 180, true, "Busy", tln::server_far, "7 / 10", "180"},
        {9, 10, 20, true, "Busy", tln::server_green, "9 / 10", "20"},
        {10, 10, 20, true, "Full", tln::server_green, "10 / 10", "20"},
        {0, 0, 20, true, "Smooth", tln::server_green, "0 / 0", "20"},
        {0, 0, -1, false, "-", tln::server_dim, "-", "-"},
        {2, 8, -1, false, "-", tln::server_dim, "2 / 8", "-"},
    };
    for (const Case& c : cases) {
        ServerEntry e = listed(4, "S");
        e.players = c.players;
        e.slots = c.slots;
        e.ping_ms = c.ping;
        e.online = c.answered;
        const auto rows = tln::server_rows(std::span(&e, 1), {}, {});
        ASSERT_EQ(rows.size(), 1u);
        const auto& cells = rows[0].cells;
        SCOPED_TRACE(std::to_string(c.players) + "/" + std::to_string(c.slots) + " ping " +
                     std::to_string(c.ping));
        EXPECT_EQ(cells[0].text, c.condition);
        EXPECT_EQ(cells[0].colour, c.colour);
        EXPECT_EQ(cells[0].align, 1);
        EXPECT_EQ(cells[2].text, c.players_text);
        EXPECT_EQ(cells[2].colour, tln::server_players_colour);
        EXPECT_EQ(cells[3].text, c.ping_text);
        EXPECT_EQ(cells[3].colour, c.colour);
    }
}

// The row for this PC has words of its own in place of load and player count. Its condition stays
// green either way, as it can be picked whether or not the server runs; only the ping's colour
// tells the two apart, since its text is 0 in both.
TEST(ServerRows, ThisPcRowTellsWhetherItsServerRuns)
{
    for (bool running : {true, false}) {
        const ServerEntry e = this_pc(running);
        const auto rows = tln::server_rows(std::span(&e, 1), {}, {});
        ASSERT_EQ(rows.size(), 1u);
        const auto& cells = rows[0].cells;
        EXPECT_EQ(cells[0].text, running ? "Open" : "Ready");
        EXPECT_EQ(cells[0].colour, tln::server_green);
        EXPECT_EQ(cells[1].text, "This PC (play and host here)");
        EXPECT_EQ(cells[2].text, running ? "Hosting" : "-");
        EXPECT_EQ(cells[3].text, "0");
        EXPECT_EQ(cells[3].colour, running ? tln::server_green : tln::server_dim);
    }
}

TEST(ServerRows, NameCellCarriesTagsAndColour)
{
    Board board;
    board.list[3].port = 27300;
    board.list[3].tier = 1; // verified, shown as such
    board.list[6].tier = 1;
    const auto rows = tln::server_rows(board.list, {}, board.viewer());
    // The rank's name is taken from the rules, so renaming a rank does not break the expected
    // text.
    const std::string rank = std::string("  ") + tln::rank_name(10) + "+";
    struct Case {
        size_t row;
        std::string text;
        uint32_t colour;
    };
    // The rows are unfiltered, so each row number is also the position in the board's list. The
    // star marks the favourites, ids 3 and 8, and follows the pack size. The address appears only
    // on "Mine", the entry added by the player.
    const Case cases[] = {
        {1, "Official  [Official]", tln::server_official_name},
        {2, "Community  *", tln::server_name_colour},
        {3, "Mine  (10.0.0.1:27300)  [Verified]", tln::server_name_colour},
        {5, "Locked  [Locked]", tln::server_name_colour},
        {6, "Ranked  [Verified]" + rank, tln::server_dim},
        {7, "Packs  3.0 MB  *", tln::server_name_colour},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows[c.row].cells[1].text, c.text);
        EXPECT_EQ(rows[c.row].cells[1].colour, c.colour) << c.text;
        EXPECT_TRUE(rows[c.row].cells[1].bold);
        EXPECT_EQ(rows[c.row].cells[1].align, 0);
    }
    // Being out of rank dims the player count as well as the name.
    EXPECT_EQ(rows[6].cells[2].colour, tln::server_dim);
    // Staff are never out of rank.
    const auto staff = tln::server_rows(board.list, {}, board.viewer(true));
    EXPECT_EQ(staff[6].cells[1].colour, tln::server_name_colour);
    EXPECT_EQ(staff[6].cells[2].colour, tln::server_players_colour);
}

// A server added by address shows the name the player gave it and the one
// it answers with when they differ; one added without a name goes by its
// server's. Its count is its own answer's only.
TEST(ServerRows, AServerAddedByAddressShowsWhatItIsAndWhatItWasCalled)
{
    // No port is set here, so the 27240 in the expected names is the entry's default.
    const auto added = [](const char* name, const char* answered, bool online, uint16_t slots) {
        ServerEntry e;
        e.name = name;
        e.address = "127.0.0.1";
        e.saved = true;
        e.answered_name = answered;
        e.online = online;
        e.players = 1;
        e.slots = slots;
        return e;
    };
    struct Case {
        ServerEntry entry;
        const char* name;
        const char* condition;
        const char* players;
    };
    // The answered name is put in brackets only when it adds something: equal names are not
    // repeated. A name that is just the address gives way to the answered one, but stays when
    // there has been no answer, since nothing better is known.
    const Case cases[] = {
        {added("AlphaPC", "This PC", true, 512), "AlphaPC  (This PC, 127.0.0.1:27240)", "Smooth",
         "1 / 512"},
        {added("AlphaPC", "", false, 0), "AlphaPC  (127.0.0.1:27240)", "-", "-"},
        {added("This PC", "This PC", true, 512), "This PC  (127.0.0.1:27240)", "Smooth",
         "1 / 512"},
        {added("127.0.0.1", "This PC", true, 512), "This PC  (127.0.0.1:27240)", "Smooth",
         "1 / 512"},
        {added("127.0.0.1:27240", "", false, 0), "127.0.0.1:27240  (127.0.0.1:27240)", "-", "-"},
        // Gone still: the count of its last answer is not shown as now.
        {added("AlphaPC", "This PC", false, 512), "AlphaPC  (This PC, 127.0.0.1:27240)", "-",
         "-"},
    };
    for (const Case& c : cases) {
        const std::vector<ServerEntry> list{c.entry};
        const auto rows = tln::server_rows(list, {}, {});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cells[1].text, c.name);
        EXPECT_EQ(rows[0].cells[0].text, c.condition) << c.name;
        EXPECT_EQ(rows[0].cells[2].text, c.players) << c.name;
    }
}

TEST(ServerRows, OutsideNamesAreTextNeverFormats)
{
    const std::string long_name(10 * 1024, 'x');
    // A name used as a format string would lose or change its percent signs, and "%%d" would
    // shrink to "%d". The 10 KB name would be cut short by a fixed-size buffer.
    const char* names[] = {"%n%s%s%s", "##", "%%d", long_name.c_str()};
    for (const char* name : names) {
        ServerEntry e = listed(9, name);
        e.port = 0;
        e.saved = true;
        const auto rows = tln::server_rows(std::span(&e, 1), {}, {});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cells[1].text, std::string(name) + "  (10.0.0.1:0)");
    }
}

// The selection is kept as a row id and the same kind of value is returned: the official tab's one
// row is at position 0 of its rows, yet the result is 1. With no rows the result is -1 and the
// stored choice of 4 is left alone, so it can apply again once rows return.
TEST(ServerRows, SelectionFallsToTheFirstRowAndStaysWithoutRows)
{
    Board board;
    const auto official = tln::server_rows(board.list, {.tab = 1}, board.viewer());
    int selected = 0;
    EXPECT_EQ(tln::settle_server_selection(official, board.list.size(), selected), 1);
    EXPECT_EQ(selected, 1);
    const auto all = tln::server_rows(board.list, {}, board.viewer());
    selected = 5;
    EXPECT_EQ(tln::settle_server_selection(all, board.list.size(), selected), 5);
    const std::vector<tln::ui::ListRow> none;
    selected = 4;
    EXPECT_EQ(tln::settle_server_selection(none, board.list.size(), selected), -1);
    EXPECT_EQ(selected, 4);
}

// The result tells whether the list changed, not whether the id is now a favourite: both adding
// and removing 7 give true. Id 0 is refused, as entries without a service id share it.
TEST(ServerRows, FavouritesToggleAndStopAtTheLimit)
{
    std::vector<uint64_t> favourites;
    EXPECT_FALSE(tln::toggle_favourite(favourites, 0));
    EXPECT_TRUE(tln::toggle_favourite(favourites, 7));
    EXPECT_EQ(favourites, std::vector<uint64_t>{7});
    EXPECT_TRUE(tln::toggle_favourite(favourites, 7));
    EXPECT_TRUE(favourites.empty());
    for (uint64_t id = 1; id <= tln::favourites_max; ++id) tln::toggle_favourite(favourites, id);
    // Relies on the limit being below 1000; otherwise the loop would have added this id and the
    // call would remove it.
    EXPECT_FALSE(tln::toggle_favourite(favourites, 1000));
    EXPECT_EQ(favourites.size(), tln::favourites_max);
    EXPECT_TRUE(tln::toggle_favourite(favourites, 1)); // removing still works at the limit
    EXPECT_EQ(favourites.size(), tln::favourites_max - 1);
}

TEST(ServerRows, RemovingAServerByAddressTakesEveryOneOfThatName)
{
    std::vector<tln::SavedServer> saved{{"A", "a:1"}, {"B", "b:1"}, {"A", "a:2"}};
    std::vector<ServerEntry> servers{listed(1, "A"), listed(0, "A"), listed(0, "B"),
                                     listed(0, "A")};
    // The first entry is left unmarked on purpose: it shares the name "A" but was not added by
    // address.
    servers[1].saved = servers[2].saved = servers[3].saved = true;
    tln::remove_direct_server(saved, servers, "A");
    EXPECT_EQ(saved, (std::vector<tln::SavedServer>{{"B", "b:1"}}));
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].id, 1u); // a listed server of that name stays
    EXPECT_EQ(servers[1].name, "B");
    // Without a name the address serves as the name, which is the form the name cell later
    // replaces with the server's answer.
    EXPECT_EQ(tln::typed_server("", "host:1"), (tln::SavedServer{"host:1", "host:1"}));
    EXPECT_EQ(tln::typed_server("Mine", "host"), (tln::SavedServer{"Mine", "host"}));
}

TEST(JoiningTexts, SizesPacksPhasesAndBar)
{
    // The unit is chosen from the byte count before rounding, so one byte under a megabyte reads
    // 1024 KB rather than 1.0 MB.
    EXPECT_EQ(tln::download_size_text(1048575), "1024 KB");
    EXPECT_EQ(tln::download_size_text(1048576), "1.0 MB");
    EXPECT_EQ(tln::download_size_text(0), "0 KB");
    EXPECT_EQ(tln::pack_question_text(6 * 1048576, 1),
              "This server adds its own weapons, maps or characters: 6.0 MB to download (1 "
              "pack). They are kept, so the next join is quick.");
    EXPECT_NE(tln::pack_question_text(2048, 2).find("2 KB to download (2 packs)"),
              std::string::npos);
    // Phases 0, 1 and 5 share the general text, and an unknown value such as 200 falls back to it
    // too.
    const std::pair<int, const char*> phases[] = {
        {0, "Connecting..."}, {1, "Connecting..."},
        {2, "Asking Quillon for your ticket..."}, {3, "The server is checking your ticket..."},
        {4, "Reading what this server adds..."}, {5, "Connecting..."},
        {6, "Downloading this server's packs..."}, {7, "Checking and loading the packs..."},
        {8, "Entering..."}, {200, "Connecting..."}};
    for (const auto& [phase, text] : phases) EXPECT_STREQ(tln::join_phase_text(phase), text);
    // Nothing to download counts as finished, which also avoids dividing by zero; receiving 20 of
    // 10 is held at a full bar.
    EXPECT_EQ(tln::download_fraction(0, 0), 1.0f);
    EXPECT_EQ(tln::download_fraction(5, 10), 0.5f);
    EXPECT_EQ(tln::download_fraction(20, 10), 1.0f);
}

} // namespace
