/*
 * Checks how channel and game settings turn from text into records and back, first on plain
 * strings and then through a Server working in a temporary folder. The text tests fix the parsing,
 * limits, defaults and log lines, and have a written list read back field by field. The Server
 * tests put a body on disk, load it, and look at the server's lists, the log and the file
 * afterwards. A missing or unusable channels file gives thirteen built-in channels; a missing or
 * broken games file switches nothing off.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "server/lobby/channels.h"
#include "server/server.h"
#include "server/tests/log_lines.h"
#include "server/tests/temp_folder.h"

namespace tlns {
namespace {

using test::TempFolder;

// The name channels.cfg turns up in the log lines the tests compare; the error text is dropped.
// Capacities are cut to slots, so the default of 512 must not be below a capacity that
// WrittenTextReadsBack expects back unchanged.
std::vector<tln::ChannelConfig> read(const std::string& text, uint32_t slots = 512,
                                     uint32_t* revision = nullptr)
{
    std::string error;
    return read_channels_text(text, "channels.cfg", slots, revision, &error);
}

// Case, spaces and underscores make no difference: clan_war and clanwar both give 3. Lounge alone
// is 5, yet NCO & Officers Lounge is 1, so that word does not decide. Empty and unknown text give
// 5, the same as free.
TEST(ChannelKinds, SpellingsGiveTheirKind)
{
    const struct {
        const char* text;
        int kind;
    } cases[] = {
        {"Clan War", 3},        {"clan_war", 3},   {"clanwar", 3},  {"CLAN WAR", 3},
        {" Clan_War ", 3},      {"lounge", 5},     {"Training", 0}, {"training room", 0},
        {"officers", 1},        {"NCO & Officers Lounge", 1},       {"nco_officers_lounge", 1},
        {"Sharpshooter", 2},    {"scrim", 4},      {"EVENT", 6},    {"staff", 7},
        {"free", 5},            {"", 5},           {"nonsense", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(channel_kind_from_text(c.text), c.kind) << c.text;
}

TEST(ChannelsFile, SectionsGiveTheirRecords)
{
    // Five sections, two of which survive. The first is full of odd spellings and out-of-range
    // values, the second leaves most keys out to show the defaults, and the rest fail on a
    // repeated id, an id above 64 and a missing name.
    const std::string text = "version = 7\r\n"
                             "[channel]\r\nid = 3\r\nname = Third\r\nkind = Clan_War\r\n"
                             "modes = TDM, SB, tdm, Horror Mode 2, nope\r\nmaps = ,  Aa_One , ,b\r\n"
                             "min_rank = 2\r\nmax_rank = 10\r\nmin_kd = 1.5\r\ncapacity = 0\r\nhidden = true\r\n"
                             "[channel]\nid = 1\nname = First\ncapacity = 99999\n"
                             "[channel]\nid = 3\nname = Repeated\n"
                             "[channel]\nid = 70\nname = Too high\n"
                             "[channel]\nid = 5\n";
    uint32_t revision = 0;
    const std::vector<tln::ChannelConfig> list = read(text, 200, &revision);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(revision, 7u);
    const tln::ChannelConfig& a = list[0];
    EXPECT_EQ(a.id, 3);
    EXPECT_EQ(a.name, "Third");
    EXPECT_EQ(a.kind, 3);
    // Each name sets the bit at its place in the mode list, counted from 0: TDM 1, SB 2, Horror
    // Mode 2 10. The repeated tdm adds nothing, and the unknown nope is skipped without costing
    // the record.
    EXPECT_EQ(a.modes, (1u << 1) | (1u << 2) | (1u << 10));
    EXPECT_EQ(a.maps, (std::vector<std::string>{"aa_one", "b"}));
    EXPECT_EQ(a.min_rank, 2);
    EXPECT_EQ(a.max_rank, 10);
    EXPECT_FLOAT_EQ(a.min_kd, 1.5f);
    EXPECT_EQ(a.capacity, 1);
    EXPECT_EQ(a.hidden, 1);
    EXPECT_EQ(a.order, 3);
    const tln::ChannelConfig& b = list[1];
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(b.kind, 5);
    EXPECT_EQ(b.max_rank, 74);
    EXPECT_EQ(b.capacity, 200); // 4096 first, then the server's slots
    EXPECT_EQ(b.modes, 0);
    EXPECT_EQ(b.order, 1);
}

TEST(ChannelsFile, BadRecordsAreLoggedAndLeftOut)
{
    test::LogLines log;
    const std::vector<tln::ChannelConfig> list =
        read("[channel]\nid = 70\nname = High\n[channel]\nid = 4\n[channel]\nid = 5\nname = Ok\n"
             "min_rank = 9\nmax_rank = 3\n");
    // Record 5 falls on its ranks alone: 9 above 3 is neither swapped nor clamped, so the whole
    // record goes.
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(log.has_line(
        3, "Channels: [channel] 70 in channels.cfg: A channel's number is 1 to 64. (left out)"));
    EXPECT_TRUE(log.has_line(
        3, "Channels: [channel] 4 in channels.cfg: A channel needs a name. (left out)"));
    EXPECT_TRUE(log.has_line(3, "Channels: [channel] 5 in channels.cfg: The lowest rank allowed is "
                                "above the highest. (left out)"));
}

TEST(ChannelsFile, SixtyFifthChannelIsDropped)
{
    std::string text;
    for (int i = 1; i <= 64; ++i) text += "[channel]\nid = " + std::to_string(i) + "\nname = C\n";
    text += "[channel]\nid = 64\nname = Repeat\n[channel]\nid = 65\nname = Over\n";
    const std::vector<tln::ChannelConfig> list = read(text);
    ASSERT_EQ(list.size(), 64u);
    // The first record with an id wins, so the last is not Repeat.
    EXPECT_EQ(list.back().name, "C");
}

TEST(ChannelsFile, WrittenTextReadsBack)
{
    std::vector<tln::ChannelConfig> list = tln::default_channels();
    // Values the reader would not fill in by itself, so that a field lost in writing shows up
    // below. 0b101 is bits 0 and 2, TB and SB, and the order of 200 cannot pass for the id.
    list[2].modes = 0b101;
    list[2].maps = {"one", "two"};
    list[2].hidden = 1;
    list[3].order = 200;
    const std::string text = channels_file_text(list, 5);
    EXPECT_EQ(text.rfind("# This server's channels (see the server operator's notes). The Owner edits them "
                         "in the game (F9, Channels).\n# kind: Free, Training, Officers, Sharpshooter, "
                         "Clan War, Scrim, Event, Staff. Ranks are inclusive, 0 (Private) to 74.\n",
                         0),
              0u);
    EXPECT_NE(text.find("kind = NCO & Officers Lounge"), std::string::npos);
    EXPECT_NE(text.find("modes = TB,SB"), std::string::npos);
    EXPECT_NE(text.find("maps = one,two"), std::string::npos);
    EXPECT_NE(text.find("min_kd = 1.20"), std::string::npos);
    uint32_t revision = 0;
    const std::vector<tln::ChannelConfig> back = read(text, 512, &revision);
    EXPECT_EQ(revision, 5u);
    ASSERT_EQ(back.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(back[i].id, list[i].id);
        EXPECT_EQ(back[i].name, list[i].name);
        EXPECT_EQ(back[i].kind, list[i].kind);
        EXPECT_EQ(back[i].min_rank, list[i].min_rank);
        EXPECT_EQ(back[i].max_rank, list[i].max_rank);
        EXPECT_FLOAT_EQ(back[i].min_kd, list[i].min_kd);
        EXPECT_EQ(back[i].capacity, list[i].capacity);
        EXPECT_EQ(back[i].modes, list[i].modes);
        EXPECT_EQ(back[i].maps, list[i].maps);
        EXPECT_EQ(back[i].hidden, list[i].hidden);
        EXPECT_EQ(back[i].order, list[i].order);
    }
}

TEST(GamesFile, ReadAndWrittenBack)
{
    tln::GamesConfig games;
    std::string error;
    ASSERT_TRUE(read_games_text("modes_off = TDM, Sniper Mode, tb, PIR\r\nmaps_off = ,Map_A, map_b,map_a\r\n",
                                games, &error));
    EXPECT_EQ(games.modes_off, (1u << 1) | (1u << 3) | (1u << 11));
    EXPECT_EQ(games.maps_off, (std::vector<std::string>{"map_a", "map_b"}));
    const std::string text = games_file_text(games);
    EXPECT_EQ(text.rfind("# What this server plays: its Game Masters switch game types and maps off in the "
                         "game (F9, Games).\n# modes_off: TB, TDM, SB, SNP, CTC, CPT, HOR, TRN, TS, OCC, "
                         "HR2, PIR (or the full names). maps_off: level ids.\n",
                         0),
              0u);
    tln::GamesConfig back;
    ASSERT_TRUE(read_games_text(text, back, &error));
    EXPECT_EQ(back, games);
    EXPECT_NE(games_file_text({}).find("modes_off = \r\nmaps_off = "), std::string::npos);
}

class ServerChannels : public ::testing::Test {
protected:
    ServerChannels()
    {
        server.options.channels_file = dir / "channels.cfg";
        server.options.slots = 100;
    }
    // Declared before server and so destroyed after it: the folder is there for as long as the
    // server may use it.
    TempFolder dir;
    Server server;
    test::LogLines log;
};

TEST_F(ServerChannels, MissingFileIsWrittenWithTheThirteen)
{
    server.load_channels();
    ASSERT_EQ(server.channels.size(), 13u);
    EXPECT_EQ(server.channels[0].name, "Training Room (ch 1)");
    EXPECT_EQ(server.channels[12].capacity, 100);
    EXPECT_TRUE(log.has_line(
        1, "Channels: " + server.options.channels_file +
               " does not exist yet: the original thirteen are used and written there"));
    const std::optional<std::string> text = eng::fs::read_text(server.options.channels_file);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("version = 1"), std::string::npos);
    EXPECT_NE(text->find("order = 13"), std::string::npos);
    // A second server with the same path reads what the first one wrote, so these thirteen come
    // from disk.
    Server again;
    again.options = server.options;
    again.load_channels();
    EXPECT_EQ(again.channels.size(), 13u);
    EXPECT_EQ(again.channels[6].kind, 3);
}

TEST_F(ServerChannels, BrokenOrEmptyFileIsLeftAlone)
{
    // The first body fails to parse, the second parses to no channels. Both times the built-in
    // list is used in memory only: writing it out, as for a missing file, would destroy what the
    // operator had in the file.
    for (const std::string body : {"[channel\nid = 1\n", ""}) {
        ASSERT_TRUE(eng::fs::write_text_atomic(server.options.channels_file, body));
        server.load_channels();
        EXPECT_EQ(server.channels.size(), 13u);
        EXPECT_EQ(*eng::fs::read_text(server.options.channels_file), body);
    }
    bool parse_logged = false;
    for (const auto& [level, text] : log.lines())
        parse_logged |= level == 3 && text.find(" has no usable channels (") != std::string::npos;
    EXPECT_TRUE(parse_logged);
    EXPECT_TRUE(log.has_line(3, "Channels: " + server.options.channels_file +
                                    " has no usable channels: the original thirteen are used"));
}

TEST_F(ServerChannels, SortedByOrderKeepingFileOrder)
{
    // Channels 3 and 1 take their id as order and 9 asks for 1, which gives 3, 1, 1. The tie
    // between 1 and 9 has to keep the file's order, so the sort must be stable: 1, 9, 3.
    ASSERT_TRUE(eng::fs::write_text_atomic(server.options.channels_file,
                                           "version = 0\n[channel]\nid = 3\nname = c\n[channel]\nid = 1\nname = a\n"
                                           "[channel]\nid = 9\nname = x\norder = 1\n"));
    server.load_channels();
    ASSERT_EQ(server.channels.size(), 3u);
    EXPECT_EQ(server.channels[0].id, 1);
    EXPECT_EQ(server.channels[1].id, 9);
    EXPECT_EQ(server.channels[2].id, 3);
    EXPECT_EQ(server.channels_revision, 1u);
    EXPECT_TRUE(server.find_channel(9));
    EXPECT_FALSE(server.find_channel(2));
    EXPECT_FALSE(server.is_clan_war_channel(1));
}

TEST_F(ServerChannels, GamesFileBesideTheChannels)
{
    EXPECT_EQ(server.games_path(), dir / "games.cfg");
    server.load_games(); // missing: nothing, nothing written
    EXPECT_EQ(server.games, tln::GamesConfig{});
    EXPECT_FALSE(std::filesystem::exists(dir / "games.cfg"));

    ASSERT_TRUE(eng::fs::write_text_atomic(dir / "games.cfg", "modes_off = TB,TDM\nmaps_off = a\n"));
    server.load_games();
    EXPECT_EQ(server.games.modes_off, 3);
    EXPECT_TRUE(log.has_line(1, "Games: 2 game type(s) and 1 map(s) switched off"));
    ASSERT_TRUE(server.save_games());
    server.load_games();
    EXPECT_EQ(server.games.modes_off, 3);

    ASSERT_TRUE(eng::fs::write_text_atomic(dir / "games.cfg", "[broken\n"));
    server.load_games();
    // A broken file resets the record: the 3 from the load before must not stay in force.
    EXPECT_EQ(server.games, tln::GamesConfig{});
    bool broken_logged = false;
    const std::string head = "Games: " + server.games_path() + ": ";
    const std::string tail = " (every game type and map is played)";
    // The parser's reason stands between head and tail. The size check asks for a reason that is
    // not empty and keeps the subtraction from wrapping round on a short line.
    for (const auto& [level, text] : log.lines())
        broken_logged |= level == 3 && text.rfind(head, 0) == 0 && text.size() > head.size() + tail.size() &&
                         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    EXPECT_TRUE(broken_logged);

    // The games path is derived from the channels path; without one there is no place to save, and
    // save_games says so by returning false.
    server.options.channels_file.clear();
    EXPECT_EQ(server.games_path(), "");
    EXPECT_FALSE(server.save_games());
}

} // namespace
} // namespace tlns
