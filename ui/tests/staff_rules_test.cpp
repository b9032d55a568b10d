// The staff tabs' rules on what is typed, stepped and received, case by case.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "client/ui_state.h"
#include "ui/staff/look.h"
#include "ui/staff/tabs.h"

namespace {

// On a service card the key is the digits straight after the '#', up to the first other character,
// so "#12ab 3" gives "12" and "#abc" gives an empty key. Text without a '#' is kept whole, as is
// anything from a server card.
TEST(StaffRules, AccountKeyIsTheNumberOfAServiceCardAndTheWholeTextOfAServerCard)
{
    struct Case {
        const char* account;
        bool service;
        const char* key;
    } const cases[] = {
        {"#1234 name", true, "1234"}, {"#1234 name", false, "#1234 name"},
        {"#1234", true, "1234"},      {"#", true, ""},
        {"#abc", true, ""},           {"#12ab 3", true, "12"},
        {"Vex", true, "Vex"},         {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::staff_account_key(c.account, c.service), c.key) << c.account;
}

// With `number` false, fields 4, 6, 8, 11 and 13 split into a code and a count, a missing or
// unreadable count being 0; fields 0 and 5 keep their text whole, so "New Name 5" stays a name.
// With `number` true the whole text must be a number, blanks around it allowed: "12abc" gives 0.
// Values past 32 bits stop at 0xFFFFFFFF, but one too long even for 64 bits gives 0.
TEST(StaffRules, ApplyReadsCodeAndDaysOrAWholeNumber)
{
    struct Case {
        int field;
        bool number;
        const char* typed;
        uint32_t value;
        const char* text;
    } const cases[] = {
        {4, false, "A009 30", 30, "A009"},
        {4, false, "A009", 0, "A009"},
        {4, false, "A009 -5", 0, "A009"},
        {4, false, "  A009   30  ", 30, "A009"},
        {6, false, "Delta 0", 0, "Delta"},
        {8, false, "E1010 x", 0, "E1010"},
        {11, false, "duffle_a 3", 3, "duffle_a"},
        {13, false, "A006 40", 40, "A006"},
        {13, false, "", 0, ""},
        {4, false, "A009 99999999999", 0xFFFFFFFFu, "A009"},
        {1, true, "abc", 0, "abc"},
        {1, true, "99999999999999999999", 0, "99999999999999999999"},
        {1, true, "1500", 1500, "1500"},
        {1, true, " 1500 ", 1500, " 1500 "},
        {1, true, "0", 0, "0"},
        {1, true, "-7", 0, "-7"},
        {1, true, "12abc", 0, "12abc"},
        {1, true, "5000000000", 0xFFFFFFFFu, "5000000000"},
        {0, false, "New Name 5", 0, "New Name 5"},
        {5, false, "A009 30", 0, "A009 30"},
    };
    for (const Case& c : cases) {
        const tln::StaffEdit edit = tln::read_staff_edit(c.field, c.number, c.typed);
        EXPECT_EQ(edit.value, c.value) << c.field << " '" << c.typed << "'";
        EXPECT_EQ(edit.text, c.text) << c.field << " '" << c.typed << "'";
    }
}

TEST(StaffRules, TrimmingTakesBlanksAndNulsOffBothEnds)
{
    // The lengths are passed because a string built from a bare literal ends at its first NUL,
    // which would leave the leading NULs out of the test.
    const std::string nine = std::string("\0\0 ", 3) + "123456789" + std::string(" \t\r\n\0", 5);
    EXPECT_EQ(tln::trim_blanks(nine), "123456789");
    EXPECT_EQ(tln::trim_blanks(std::string(" a b ")), "a b");
    EXPECT_EQ(tln::trim_blanks(std::string("\0\0", 2)), "");
    // Each control character, DEL included, becomes one space, and the last one stays: one_line
    // does not trim.
    EXPECT_EQ(tln::one_line("a\nb\tc\x7f"), "a b c ");
}

// Both forms drop the seconds from an hour up. They part at 86400: time left turns to days and
// hours, while a length goes on counting hours, so 90061 s is "1d 1h" left but "25h 1m" long.
TEST(StaffRules, TimesLeftAndLengths)
{
    struct Case {
        uint64_t seconds;
        const char* left;
        const char* length;
    } const cases[] = {
        {0, "0m 00s", "0m 00s"},    {59, "0m 59s", "0m 59s"},      {3599, "59m 59s", "59m 59s"},
        {3600, "1h 0m", "1h 0m"},   {86399, "23h 59m", "23h 59m"}, {86400, "1d 0h", "24h 0m"},
        {90061, "1d 1h", "25h 1m"}, {65535, "18h 12m", "18h 12m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tln::staff_time_left(c.seconds), c.left) << c.seconds;
        EXPECT_EQ(tln::recording_length_text(c.seconds), c.length) << c.seconds;
    }
    // The largest value must come through without wrapping: 2^64 - 1 seconds is 213503982334601
    // whole days and a little over 7 hours.
    EXPECT_EQ(tln::staff_time_left(UINT64_MAX), "213503982334601d 7h");
}

TEST(StaffRules, LocalTimeIsADashForNoneAndForTimesNoCalendarHolds)
{
    EXPECT_EQ(tln::staff_local_time(0), "-");
    EXPECT_EQ(tln::staff_local_time(UINT64_MAX), "-"); // -1 as sent
    EXPECT_EQ(tln::staff_local_time(uint64_t(1) << 63), "-");
    // The expected text is built through localtime_r, so the check holds in whatever time zone the
    // machine runs.
    const time_t t = 1700000000;
    tm local{};
    localtime_r(&t, &local);
    char want[64];
    std::snprintf(want, sizeof want, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    EXPECT_EQ(tln::staff_local_time(1700000000), want);
}

TEST(StaffRules, RecordingRows)
{
    tln::proto::RecordingEntry e;
    e.match = 42;
    e.mode = 1;
    e.seconds = 3599;
    // 1536000 / 1024 = 1500, the size expected in KB below.
    e.bytes = 1536000;
    e.reports = 1;
    // The line break must come out as a plain space, as the row shows its names on one line.
    e.names = "Vex,\nRook";
    tln::RecordingRow row = tln::recording_row(e, "Missile Base");
    EXPECT_EQ(row.match, "#42");
    EXPECT_EQ(row.what, "Team Deathmatch on Missile Base");
    EXPECT_EQ(row.when, "-");
    EXPECT_EQ(row.length, "59m 59s");
    EXPECT_EQ(row.size, "1500 KB");
    EXPECT_EQ(row.size_colour, tln::staff::grey);
    EXPECT_EQ(row.reports, "1 report");
    EXPECT_EQ(row.players, "Vex, Rook");

    // The entry is reused with its bytes unchanged, so "being played" shows that a live match
    // hides the size it already has. No reports gives empty text, not "0 reports".
    struct Case {
        uint16_t reports;
        bool live;
        const char* size;
        const char* shown;
    } const cases[] = {
        {0, false, "1500 KB", ""},
        {2, false, "1500 KB", "2 reports"},
        {1, true, "being played", "1 report"},
    };
    for (const Case& c : cases) {
        e.reports = c.reports;
        e.live = c.live;
        row = tln::recording_row(e, "m");
        EXPECT_EQ(row.size, c.size);
        EXPECT_EQ(row.reports, c.shown);
        EXPECT_EQ(row.size_colour, c.live ? tln::staff::good : tln::staff::grey);
    }
    // A mode number beyond the known ones still gets a name instead of reading past a table.
    e.mode = 200;
    EXPECT_EQ(tln::recording_row(e, "m").what, "Pirate Mode on m");
}

// The limit is strict: 119 s ago still beats, 120 s ago does not. Times ahead of now count as
// beating, UINT64_MAX too, which read as signed would be -1 and long past. A state other than 0
// replaces the tier's text and turns both colours to danger, even while the server beats. A tier
// above 2 shows as Official.
TEST(StaffRules, AServerBeatsForLessThan120Seconds)
{
    const int64_t now = 1700000000;
    tln::Session::StaffServer s;
    s.id = 9;
    s.name = "Alpha";
    s.owner = "Vex";
    s.address = "10.0.0.1:27240";
    s.players = 3;
    struct Case {
        uint64_t last;
        uint8_t state;
        uint8_t tier;
        bool beating;
        uint32_t name_colour;
        const char* tier_text;
        uint32_t tier_colour;
    } const cases[] = {
        {uint64_t(now - 119), 0, 2, true, tln::staff::light, "Official", tln::staff::good},
        {uint64_t(now - 120), 0, 1, false, tln::staff::grey, "Verified", tln::staff::attention},
        {0, 0, 0, false, tln::staff::grey, "Unverified", tln::staff::grey},
        {uint64_t(now + 500), 0, 9, true, tln::staff::light, "Official", tln::staff::good},
        {UINT64_MAX, 1, 0, true, tln::staff::danger, "revoked", tln::staff::danger},
        {uint64_t(now - 5), 2, 2, true, tln::staff::danger, "closed", tln::staff::danger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(tln::server_beating(c.last, now), c.beating);
        s.last_beat = c.last;
        s.state = c.state;
        s.tier = c.tier;
        const tln::ServerRow row = tln::server_row(s, now);
        EXPECT_EQ(row.name, "#9  Alpha");
        EXPECT_EQ(row.name_colour, c.name_colour);
        EXPECT_EQ(row.tier, c.tier_text);
        EXPECT_EQ(row.tier_colour, c.tier_colour);
        const std::string end = c.beating ? "beating"
                                : c.last  ? "last beat " + tln::staff_local_time(c.last)
                                          : "never beat";
        EXPECT_EQ(row.detail, "by Vex  -  10.0.0.1:27240  -  3 on  -  " + end);
    }
    // Without an owner the "by" part goes together with its separator. The state is still 2 from
    // the last case, and the detail takes no notice of it.
    s.owner.clear();
    s.last_beat = 0;
    EXPECT_EQ(tln::server_row(s, now).detail, "10.0.0.1:27240  -  3 on  -  never beat");
}

// The viewer's rank sets the top: rank 2 reaches tier 1, rank 3 reaches tier 2, and rank 1 moves
// nothing. Steps past either end stay where they are.
TEST(StaffRules, TierStepsOfAGameMasterAndAnAdmin)
{
    struct Case {
        int choice, step, viewer, after;
    } const cases[] = {
        {1, +1, 2, 1}, {0, +1, 2, 1}, {1, -1, 2, 0}, {0, -1, 2, 0},
        {1, +1, 3, 2}, {2, +1, 3, 2}, {2, -1, 3, 1}, {0, +1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::step_tier(c.choice, c.step, c.viewer), c.after)
            << c.choice << " " << c.step << " " << c.viewer;
}

// Channels with nothing but their ids set, in the order given, so a list can be out of order.
std::vector<tln::proto::ChannelInfo> channels_with(std::initializer_list<int> ids)
{
    std::vector<tln::proto::ChannelInfo> out;
    for (int id : ids)
        out.emplace_back().id = uint8_t(id);
    return out;
}

TEST(StaffRules, NewChannelTakesTheSmallestFreeId)
{
    EXPECT_EQ(tln::new_channel_id(channels_with({1, 2, 4})), 3);
    EXPECT_EQ(tln::new_channel_id(channels_with({})), 1);
    // The list is unsorted and holds a 0, yet the answer is 1: the search starts at 1 and does not
    // lean on order.
    EXPECT_EQ(tln::new_channel_id(channels_with({2, 0, 200})), 1);
    std::vector<tln::proto::ChannelInfo> full;
    for (int id = 1; id <= 64; ++id)
        full.emplace_back().id = uint8_t(id);
    // With 1 to 64 taken the result is 0, which a caller must read as no id left.
    EXPECT_EQ(tln::new_channel_id(full), 0);
}

// A step goes to the next ten, not by ten: 95 up is 100, not 105. The result is then held within 5
// to 512, so 10 down gives 5 and 900 down gives 512, even when the start was out of range.
TEST(StaffRules, CapacitySteps)
{
    struct Case {
        int from, step, to;
    } const cases[] = {
        {100, -1, 90}, {95, +1, 100}, {5, -1, 5},     {510, +1, 512}, {512, +1, 512},
        {10, -1, 5},   {6, -1, 5},    {100, +1, 110}, {-40, +1, 5},   {900, -1, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::step_capacity(c.from, c.step), c.to) << c.from << " " << c.step;
}

std::string map_name(int i)
{
    std::string name = "m";
    name += std::to_string(i);
    return name;
}

// Names are trimmed and put in lower case, and blank ones are dropped.
TEST(StaffRules, MapsTextSplitsAtCommas)
{
    EXPECT_EQ(tln::split_channel_maps("A, ,b,C"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(tln::split_channel_maps("").empty());
    EXPECT_TRUE(tln::split_channel_maps(std::string(400, ',')).empty());
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += map_name(i) + ",";
    const std::vector<std::string> kept = tln::split_channel_maps(many);
    // An ASSERT, since back() on an empty list is undefined. The first 64 names are kept, m0 to
    // m63, and the rest dropped.
    ASSERT_EQ(kept.size(), 64u);
    EXPECT_EQ(kept.back(), "m63");
    const std::vector<std::string> long_one = tln::split_channel_maps(std::string(40, 'X'));
    ASSERT_EQ(long_one.size(), 1u);
    // A name that is too long is cut to 32 characters, not refused.
    EXPECT_EQ(long_one[0], std::string(32, 'x'));
}

TEST(StaffRules, EditorOpensOnACopyWithItsMapsJoined)
{
    tln::UiState ui;
    tln::proto::ChannelInfo c;
    c.id = 7;
    c.name = "Seven";
    c.maps = {"a", "b"};
    // Text left from an earlier edit must be replaced, not added to.
    ui.staff_channel_maps = "old";
    tln::open_channel_editor(ui, c);
    EXPECT_TRUE(ui.staff_channel_editing);
    EXPECT_EQ(ui.staff_channel_edit, c);
    EXPECT_EQ(ui.staff_channel_maps, "a, b");
}

TEST(StaffRules, GamesMapsAndChanges)
{
    // Names switched off but not in the first list are added at its end, so they can still be
    // switched on; "B" matches "b" whatever the case and is not listed twice.
    EXPECT_EQ(tln::games_map_names({"a", "b"}, {"B", "zzz"}),
              (std::vector<std::string>{"a", "b", "zzz"}));

    tln::GamesConfig server;
    server.maps_off = {"a"};
    tln::GamesConfig working = server;
    EXPECT_FALSE(tln::games_changed(working, server));
    tln::switch_map(working, "b");
    EXPECT_TRUE(tln::games_changed(working, server));
    tln::switch_map(working, "b");
    EXPECT_FALSE(tln::games_changed(working, server));
    // Same number of maps, different name: comparing sizes alone would miss this change.
    working.maps_off = {"b"};
    EXPECT_TRUE(tln::games_changed(working, server));
    working = server;
    working.modes_off = 1;
    EXPECT_TRUE(tln::games_changed(working, server));

    working = server;
    // The list now holds "a" and "A". One switch must remove both, or the map would stay off after
    // being switched on.
    working.maps_off.push_back("A");
    tln::switch_map(working, "a");
    EXPECT_TRUE(working.maps_off.empty());

    // The check above does not stop the test when it fails, so the list is emptied here to make
    // the count exactly 256.
    working.maps_off.clear();
    for (int i = 0; i < 256; ++i)
        working.maps_off.push_back(map_name(i));
    // At 256 entries the list takes no more: the switch does nothing and the map stays on.
    tln::switch_map(working, "played");
    EXPECT_EQ(working.maps_off.size(), 256u);
    EXPECT_TRUE(working.map_enabled("played"));
}

} // namespace
