// The bots' creation, update, spawn points, respawns and self-test hooks, on
// a match of a server that is not started (the arena's server map handed
// in by the test) and, for the hooks the server queues, on a started one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "eng/log.h"
#include "game/nav/nav_grid.h"
#include "game/rules/forces.h"
#include "game/rules/ranks.h"
#include "game/rules/weapons.h"
#include "server/maps/cache.h"
#include "server/match/match.h"
#include "server/match/kills.h"
#include "server/match/spawns.h"
#include "server/server.h"
#include "server/tests/arena_fixture.h"
#include "server/tests/shot_rig.h"
#include "server/tests/temp_folder.h"

namespace tlns {
namespace {

// One arena folder and map cache for the whole test binary.
std::shared_ptr<const ServerMap> arena_map()
{
    // These statics are set up once, in this order, on the first call: the folder is written
    // before the cache is pointed at it. They go away in reverse, so the cache is gone before its
    // folder. If writing or set_folder fails, this and every later call returns null, which is why
    // some tests assert the map first.
    static test::TempFolder folder;
    static const bool written = test::write_arena_folder(folder.path());
    static MapCache cache;
    static const bool set = written && cache.set_folder(folder.path());
    return set ? cache.get_blocking("arena") : nullptr;
}

// The arena with spawn points of the test's own.
std::shared_ptr<const ServerMap> arena_with_spawns(std::vector<cv::MapSpawn> spawns,
                                                   std::vector<cv::MapSpawn> zombies = {},
                                                   std::vector<cv::MapSpawn> humans = {})
{
    // Works on a copy, because the cached map is shared by the whole binary and a changed spawn
    // list would leak into other tests. The result of arena_map() is dereferenced unchecked, so
    // the arena must have loaded.
    auto copy = std::make_shared<ServerMap>(*arena_map());
    copy->spawns = std::move(spawns);
    copy->zombie_spawns = std::move(zombies);
    copy->human_spawns = std::move(humans);
    return copy;
}

// Builds a point at height 0; fields not set here keep the defaults of MapSpawn.
cv::MapSpawn spawn_at(uint8_t team, float x, float z)
{
    cv::MapSpawn s;
    s.team = team;
    s.position = {x, 0, z};
    return s;
}

// Collects log text from its construction to its destruction. The sink is global and holds this
// object's address, so keep one instance at a time and don't copy it: a second one would take over
// the sink, and its end would leave the first one deaf.
struct LogLines {
    std::vector<std::string> lines;
    LogLines()
    {
        eng::set_log_sink([this](int, const std::string& text) { lines.push_back(text); });
    }
    ~LogLines() { eng::set_log_sink(nullptr); }
    // Searching backwards from position 0 can match at the very start only, so a line that merely
    // contains the prefix further in is not returned.
    std::vector<std::string> starting(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// A match on a server that is not started; the test adds its humans, then
// the bots with the settings it wants.
struct BotRig {
    // Members are destroyed in reverse order, so the match, declared last, goes before the server
    // and room it was built from. Keep it last.
    test::TempFolder dir;
    Server server;
    Room room;
    std::unique_ptr<Match> match;

    // The seed and the mode are set before the match is constructed, so its constructor already
    // finds them. The state is set by hand because no server tick runs here to bring the match to
    // playing.
    explicit BotRig(uint8_t mode, uint32_t seed = 1234)
    {
        server.forced_match_seed = seed;
        room.number = 1;
        room.settings.mode = mode;
        match = std::make_unique<Match>(server, room, "arena");
        match->state = Match::State::playing;
    }
    // Writes a loaded, living player straight into the match without any login. A repeated id
    // overwrites the same entry. The account id is never 0 for the small ids used here, which sets
    // humans apart from bots, whose account id is 0. Tests keep the returned reference while bots
    // are added, so the container must not move its elements.
    MatchPlayer& human(uint32_t id, uint8_t team, uint8_t slot = 0)
    {
        MatchPlayer& p = match->players[id];
        p.id = id;
        p.account_id = 5000 + id;
        p.name = "soldier" + std::to_string(id);
        p.team = team;
        p.slot = slot;
        p.loaded = 1;
        p.alive = 1;
        p.health = 100;
        return p;
    }
    // Call this after the humans are in, since the free seats depend on who is present. The seats
    // number is the size of the whole room, humans included, not the room left for bots.
    void add_bots(uint8_t count, uint8_t level = 1, uint8_t seats = 16)
    {
        match->settings.bots = count;
        match->settings.bot_level = level;
        match->settings.max_players = seats;
        match->add_bots();
    }
    // Walks the players in id order and skips the humans. Bots marked as left are still listed, so
    // indexes don't shift when a test sets that flag. The pointers lead into the match's own
    // players, so changes through them are real.
    std::vector<MatchPlayer*> bots()
    {
        std::vector<MatchPlayer*> out;
        for (auto& [id, p] : match->players)
            if (p.is_bot()) out.push_back(&p);
        return out;
    }
    // The bots in the order they were made (ids rise with the serial).
    MatchPlayer& bot(size_t i) { return *bots().at(i); }
};

// The multiplication binds tighter than the xor, so the id is spread over 64 bits first and the
// 32-bit seed then changes the low half only. A result of 0 is replaced because an xorshift
// generator started at 0 would return 0 forever.
uint64_t expected_rng(uint32_t id, uint32_t seed)
{
    const uint64_t state = uint64_t(id) * 0x9E3779B97F4A7C15ull ^ seed;
    return state ? state : 0x9E3779B97F4A7C15ull;
}

// [SECTION] Creation

TEST(BotCreation, CountFillsFreeSeatsUpToTheSetting)
{
    struct Case {
        const char* name;
        int humans;
        uint8_t setting;
        uint8_t seats;
        size_t bots;
    };
    // The expected count is the smaller of the setting and the free seats: 16 - 10 = 6 beats a
    // setting of 8. With 12 humans on 10 seats the difference is negative and must give 0;
    // unsigned arithmetic would wrap to a huge number and fill the full setting.
    const Case cases[] = {
        {"10 humans of 16 seats, setting 8", 10, 8, 16, 6},
        {"2 humans, setting 3", 2, 3, 16, 3},
        {"full room", 16, 8, 16, 0},
        {"more humans than seats", 12, 8, 10, 0},
        {"setting 0", 1, 0, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotRig rig(game_mode::tdm);
        for (int i = 0; i < c.humans; ++i)
            rig.human(uint32_t(i + 1), uint8_t(i % 2), uint8_t(i / 2));
        // Starts listening after the rig is built and before the bots are added, so what it
        // catches comes from add_bots.
        LogLines log;
        rig.add_bots(c.setting, 1, c.seats);
        EXPECT_EQ(rig.bots().size(), c.bots);
        EXPECT_EQ(rig.match->bot_serial, c.bots);
        const auto said = log.starting("Match ");
        // When no bot is made, no line may be logged, not even one that says 0 bots.
        if (c.bots == 0) {
            EXPECT_TRUE(said.empty());
        } else {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], "Match " + std::to_string(rig.match->id) + ": " +
                                   std::to_string(c.bots) + " Normal bot(s)");
        }
    }
}

// The player who left stays in the players map, so seats must be counted by the flag and not by
// the map's size: 6 seats less 3 present leave 3 bots, while counting entries would give 2.
TEST(BotCreation, PlayersWhoLeftFreeTheirSeats)
{
    BotRig rig(game_mode::tdm);
    for (uint32_t i = 1; i <= 4; ++i)
        rig.human(i, uint8_t(i % 2), uint8_t(i));
    rig.match->players.at(1).left = 1;
    rig.add_bots(8, 1, 6);
    EXPECT_EQ(rig.bots().size(), 3u);
}

TEST(BotCreation, TeamsBalanceAndSlotsTakeTheSmallestFreeNumber)
{
    struct Case {
        const char* name;
        uint8_t mode;
        std::vector<std::pair<uint8_t, uint8_t>> humans; // team, slot
        uint8_t count;
        std::vector<std::pair<uint8_t, uint8_t>> bots;
    };
    // A bot goes to red unless red has more players than blue, and each bot counts for the next
    // choice. In the case with gaps, red has 2 and blue 3, so the first bot joins red in slot 1;
    // now it is 3 to 3, the tie goes to red again, and the second bot takes slot 2. Slot numbers
    // are counted per team, so a red 3 and a blue 3 can coexist.
    const Case cases[] = {
        {"red 3 blue 3: red first, then blue",
         game_mode::tdm,
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}},
         2,
         {{0, 3}, {1, 3}}},
        {"red 4 blue 3: blue", game_mode::tdm, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}}, 1, {{1, 3}}},
        {"blue outnumbering red still gets red", game_mode::tb, {{1, 0}, {1, 1}}, 1, {{0, 0}}},
        {"gaps in red's slots are filled first", game_mode::tb, {{0, 0}, {0, 3}, {1, 0}, {1, 1}, {1, 2}}, 2, {{0, 1}, {0, 2}}},
        {"observers count for no side", game_mode::tdm, {{3, 0}}, 2, {{0, 0}, {1, 0}}},
        {"single battle: team 2 with its own slots", game_mode::sb, {{2, 0}, {2, 1}}, 2, {{2, 2}, {2, 3}}},
        {"training: team 2", game_mode::trn, {}, 1, {{2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotRig rig(c.mode);
        uint32_t id = 1;
        for (const auto& [team, slot] : c.humans)
            rig.human(id++, team, slot);
        rig.add_bots(c.count);
        ASSERT_EQ(rig.bots().size(), c.bots.size());
        // Compared in creation order, since each choice depends on the bots before it.
        for (size_t i = 0; i < c.bots.size(); ++i) {
            EXPECT_EQ(rig.bot(i).team, c.bots[i].first) << "bot " << i;
            EXPECT_EQ(rig.bot(i).slot, c.bots[i].second) << "bot " << i;
        }
    }
}

// Names are the room list's: the level's name and the count, whatever the
// seed, which only seeds the brains.
TEST(BotCreation, IdsNamesAndBrainsFollowTheSerialAndTheSeed)
{
    struct Case {
        uint32_t seed;
        uint8_t level;
        const char* first;
        const char* second;
    };
    // The seeds include both ends of the 32-bit range, 0 and 0xFFFFFFFF, and the levels cover 0 to
    // 3.
    const Case cases[] = {{1234, 1, "[BOT] Normal 1", "[BOT] Normal 2"},
                          {0xFFFFFFFFu, 3, "[BOT] Target 1", "[BOT] Target 2"},
                          {0, 0, "[BOT] Easy 1", "[BOT] Easy 2"},
                          {77, 2, "[BOT] Hard 1", "[BOT] Hard 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        BotRig rig(game_mode::tdm, c.seed);
        rig.add_bots(2, c.level);
        ASSERT_EQ(rig.bots().size(), 2u);
        EXPECT_EQ(rig.bot(0).name, c.first);
        EXPECT_EQ(rig.bot(1).name, c.second);
        for (size_t i = 0; i < 2; ++i) {
            const MatchPlayer& b = rig.bot(i);
            // The id is the serial, counted from 1, with the top bit set: the first bot is
            // 0x80000001. The bit keeps bots apart from the small human ids and sorts them behind
            // these in an ordered map.
            EXPECT_EQ(b.id, uint32_t(i + 1) | 0x80000000u);
            // The state must still be the starting one, so creating a bot may not draw from its
            // brain's generator.
            EXPECT_EQ(b.brain->rng, expected_rng(b.id, c.seed));
        }
    }
}

// 40 seats leave room for both calls: after 15 bots there are still 25 free, so the 8 of the
// second call all fit. The serial belongs to the match and is not reset between calls, so bot
// number 16 follows 15.
TEST(BotCreation, ASecondCallGoesOnCountingSoNoNameRepeats)
{
    BotRig rig(game_mode::sb, 7);
    rig.add_bots(15, 1, 40);
    rig.add_bots(8, 1, 40);
    ASSERT_EQ(rig.bots().size(), 23u);
    EXPECT_EQ(rig.match->bot_serial, 23u);
    EXPECT_EQ(rig.bot(14).name, "[BOT] Normal 15");
    EXPECT_EQ(rig.bot(15).name, "[BOT] Normal 16");
    EXPECT_EQ(rig.bot(22).name, "[BOT] Normal 23");
    EXPECT_EQ(rig.bot(22).id, 23u | 0x80000000u);
    std::vector<std::string> names;
    for (const MatchPlayer* b : rig.bots()) names.push_back(b->name);
    // Sorting first is needed because adjacent_find compares neighbours only; equal names would
    // otherwise go unnoticed when apart.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(BotCreation, ForceRankLoadoutAndStateOfEveryBot)
{
    BotRig rig(game_mode::tdm, 99);
    rig.human(1, 0);
    rig.add_bots(5, 2);
    // The match's generator, replayed: force then rank for each bot.
    std::mt19937 mt(99);
    // At least 1, so that the modulo below never divides by zero if the table of forces is empty;
    // every bot is then expected to have force 0.
    const size_t forces = std::max<size_t>(tln::forces().size(), 1);
    const tln::Loadout issued = tln::Loadout::unpack(tln::default_loadout());
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const MatchPlayer& b = rig.bot(i);
        // Each bot takes exactly two draws from the match's generator, force before rank. Any
        // further draw during creation, or a swapped order, shifts the values of all later bots
        // and fails here.
        EXPECT_EQ(b.force, mt() % forces);
        // Modulo 12 gives ranks 0 to 11, and the bot shows the experience that belongs to that
        // rank.
        EXPECT_EQ(b.shown_xp, tln::rank_xp(int(mt() % 12)));
        EXPECT_EQ(b.account_id, 0u);
        EXPECT_EQ(b.loaded, 1);
        // Creation only seats the bot. It comes alive when it is spawned, which is also when its
        // magazine is filled, hence the ammo of 0 below.
        EXPECT_EQ(b.alive, 0);
        EXPECT_EQ(b.loadout.weapons, issued.weapons);
        EXPECT_EQ(b.owned_loadout.weapons, issued.weapons);
        EXPECT_EQ(b.brain->level, 2);
        EXPECT_EQ(b.brain->stand_still, 0);
        EXPECT_EQ(b.brain->goal, -1);
        EXPECT_EQ(b.brain->objective_cell, -1);
        EXPECT_EQ(b.brain->strafe_dir, 1);
        EXPECT_EQ(b.brain->follower.backoff_side, 1);
        EXPECT_TRUE(b.brain->follower.path.empty());
        EXPECT_EQ(b.brain->ammo, 0);
    }
}

TEST(BotCreation, LevelsAboveTargetAreTargetAndEveryOtherOneStandsStill)
{
    struct Case {
        uint8_t setting;
        uint8_t level;
        bool even_stand;
    };
    // A setting of 7 is brought down to 3. Standing still belongs to level 3 alone and hits
    // indexes 0 and 2 of the four bots, so the first bot made is always a standing one.
    const Case cases[] = {{0, 0, false}, {2, 2, false}, {3, 3, true}, {7, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.setting));
        BotRig rig(game_mode::tdm);
        LogLines log;
        rig.add_bots(4, c.setting);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(rig.bot(i).brain->level, c.level);
            EXPECT_EQ(rig.bot(i).brain->stand_still, c.even_stand && i % 2 == 0) << i;
        }
        const auto said = log.starting("Match ");
        ASSERT_EQ(said.size(), 1u);
        // Searched inside the line because the match id stands before it. For the setting 7 the
        // name logged must be that of the clamped level.
        EXPECT_NE(said[0].find(std::string(": 4 ") + tln::bot_level_name(c.level) + " bot(s)"),
                  std::string::npos);
    }
}

// [SECTION] Update

TEST(BotUpdate, WithoutAServerMapNothingHappens)
{
    BotRig rig(game_mode::tdm);
    rig.add_bots(1);
    MatchPlayer& b = rig.bot(0);
    // Due long before the update at 100, so the missing map is the one thing that holds the bot
    // back. Both time stamps stay 0: the update has to return before it records anything.
    b.respawn_at = 50;
    LogLines log;
    rig.match->update_bots(100);
    EXPECT_EQ(b.alive, 0);
    EXPECT_EQ(rig.match->bots_updated_at, 0);
    EXPECT_EQ(rig.match->bots_logged_at, 0);
    EXPECT_TRUE(log.starting("bot ").empty());
}

TEST(BotUpdate, RunsAtMostThirtyTimesASecond)
{
    BotRig rig(game_mode::tdm);
    rig.match->map = arena_map();
    ASSERT_TRUE(rig.match->map);
    rig.add_bots(1);
    MatchPlayer& b = rig.bot(0);
    rig.match->update_bots(100);
    EXPECT_EQ(rig.match->bots_updated_at, 100);
    // Due before each of the following calls, so whether the bot is alive shows whether a step
    // really ran.
    b.respawn_at = 100.01;
    rig.match->update_bots(100.02); // 20 ms later: not yet
    EXPECT_EQ(rig.match->bots_updated_at, 100);
    EXPECT_EQ(b.alive, 0);
    rig.match->update_bots(100.033); // just short of a thirtieth
    EXPECT_EQ(rig.match->bots_updated_at, 100);
    EXPECT_EQ(b.alive, 0);
    rig.match->update_bots(100.034);
    // The stamp takes the time of the call itself. A thirtieth is 0.0333 s, so 33 ms after the
    // last step is too early and 34 ms is enough. Skipped calls must leave the stamp alone, or
    // frequent calls would put the next step off forever.
    EXPECT_EQ(rig.match->bots_updated_at, 100.034);
    EXPECT_EQ(b.alive, 1);
}

// The step length shows in the decision step's look-around: a bot with
// nothing to do turns its view by 40 degrees a second of step.
TEST(BotUpdate, TheStepIsTheTimeSinceTheLastUpdateAtMostATenth)
{
    BotRig rig(game_mode::tdm);
    rig.match->map = arena_map();
    rig.add_bots(1);
    MatchPlayer& b = rig.bot(0);
    rig.match->spawn(b, 90);
    b.brain->stand_still = 1; // walks no path, so it only looks around
    struct Step {
        double now;
        float turned;
    };
    // Two seconds before the first step, so the length is cut to 0.1 s and the view turns 40 * 0.1
    // = 4 degrees. Then 0.05 s gives 2. The call at 100.06 comes too soon and changes nothing, so
    // the last one measures from 100.05: 0.04 s, or 1.6 degrees.
    rig.match->bots_updated_at = 98;
    const Step steps[] = {{100, 4}, {100.05, 2}, {100.06, 0}, {100.09, 1.6f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        const float before = b.brain->yaw;
        rig.match->update_bots(s.now);
        // The remainder brings the difference into -180 to 180, so a turn across 360 degrees still
        // compares as a small angle. The starting yaw is random, so this can happen.
        EXPECT_NEAR(std::remainder(b.brain->yaw - before, 360.0f), s.turned, 1e-3);
    }
}

TEST(BotUpdate, DeadBotsComeBackOnlyWhenDueInAPlayingMatch)
{
    struct Case {
        const char* name;
        Match::State state;
        double respawn_at;
        uint8_t left;
        bool alive;
    };
    // A bot returns when its time is above 0 and not later than now, the match is playing and the
    // bot has not left. Each case that stays dead breaks one of these conditions.
    const Case cases[] = {
        {"due", Match::State::playing, 99, 0, true},
        {"due this very moment", Match::State::playing, 100, 0, true},
        {"not yet", Match::State::playing, 100.5, 0, false},
        {"never (-1)", Match::State::playing, -1, 0, false},
        {"zero is no time", Match::State::playing, 0, 0, false},
        {"round over", Match::State::round_over, 99, 0, false},
        {"left", Match::State::playing, 99, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotRig rig(game_mode::tdm);
        rig.match->map = arena_map();
        // With nobody else in the match the tie puts this bot on red, which the check of the spawn
        // points below relies on.
        rig.add_bots(1);
        MatchPlayer& b = rig.bot(0);
        b.respawn_at = c.respawn_at;
        b.left = c.left;
        rig.match->state = c.state;
        // One call does both the respawn and a decision step, so the bot may already have walked a
        // little when it is checked.
        rig.match->update_bots(100);
        EXPECT_EQ(b.alive, c.alive);
        if (c.alive) {
            // At a red spawn point of the arena, on its floor, moved by at
            // most one decision step (0.1 s at running speed) since.
            EXPECT_EQ(b.spawned_at, 100);
            const float to_0 = std::hypot(b.position.x + 700, b.position.z);
            const float to_100 = std::hypot(b.position.x + 700, b.position.z - 100);
            EXPECT_LT(std::min(to_0, to_100), 0.1f * rig.match->tuning.run_speed);
            EXPECT_GE(b.position.y, 0);
            EXPECT_LT(b.position.y, 1);
            EXPECT_EQ(b.motion.pos, b.position);
        }
    }
}

// The human and the bot marked as left get no line, so three bots give two lines.
TEST(BotUpdate, StatusLineOfEveryPresentBotEveryTenSeconds)
{
    BotRig rig(game_mode::tdm);
    rig.match->map = arena_map();
    rig.human(1, 0);
    rig.add_bots(3);
    MatchPlayer& a = rig.bot(0);
    MatchPlayer& b = rig.bot(1);
    rig.bot(2).left = 1;
    a.alive = 1;
    // The line prints whole numbers: -700.4 becomes -700, 0.25 becomes 0 and 99.6 becomes 100.
    a.position = {-700.4f, 0.25f, 99.6f};
    a.shots = 12;
    a.hits = 5;
    a.kills = 2;
    a.deaths = 1;
    a.brain->follower.path = {4, 5, 6};
    // A path counts while the next index is below its length: 2 of 3 here is on a path, while 2 of
    // 2 for the other bot is a finished one.
    a.brain->follower.next = 2;
    a.brain->target = 1;
    a.sight = {{1, 101.0}, {7, 99.0}, {8, 100.5}}; // two still seen at 100
    // A negative time means no respawn, so this bot stays down through the later updates too.
    b.respawn_at = -1;
    b.position = {10, 0, -20};
    b.brain->follower.path = {4, 5};
    b.brain->follower.next = 2; // finished: no path

    LogLines log;
    rig.match->update_bots(100);
    const auto lines = log.starting("bot ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "bot " + a.name + ": alive at (-700 0 100), on a path, target yes, sees 2, "
                                 "12 shots 5 hits, 2 kills 1 deaths");
    EXPECT_EQ(lines[1], "bot " + b.name + ": down at (10 0 -20), no path, target none, sees 0, "
                                 "0 shots 0 hits, 0 kills 0 deaths");
    EXPECT_EQ(rig.match->bots_logged_at, 100);

    log.lines.clear();
    // Far more than a thirtieth has passed, so the update itself runs; it is the ten second gap
    // since 100 that keeps the log quiet. At 110 the gap is exactly reached and that is enough.
    rig.match->update_bots(109.9);
    EXPECT_TRUE(log.starting("bot ").empty());
    rig.match->update_bots(110);
    EXPECT_EQ(log.starting("bot ").size(), 2u);
}

TEST(BotUpdate, StatusLineNamesTheObjectiveAndWhetherTheBotUsesIt)
{
    BotRig rig(game_mode::tb);
    rig.match->map = arena_map(); // a destroy map
    ModeObject site;
    site.kind = object_bomb_site;
    site.index = 1; // the first bot's id is odd: he is sent to site 1
    // The one site in the list. The second bot's id is even, yet its line names this objective
    // too, as there is no other site to send it to.
    site.position = site.home = site.goal_point = {400, 0, 400};
    site.radius = 250;
    rig.match->objects.push_back(site);
    rig.add_bots(2);
    MatchPlayer& at_site = rig.bot(0);
    MatchPlayer& away = rig.bot(1);
    // Set after add_bots, whose balancing would have put one bot on each side.
    at_site.team = away.team = 0; // both attack
    // 50 from the centre and so inside the radius of 250; the other bot is about 1270 away.
    // Neither is alive, so the word "using" does not depend on that.
    at_site.position = {400, 0.25f, 450};
    away.position = {-500, 0.25f, -500};
    LogLines log;
    rig.match->update_bots(100);
    const auto lines = log.starting("bot ");
    ASSERT_EQ(lines.size(), 2u);
    const std::string tail = ", 0 shots 0 hits, 0 kills 0 deaths, objective (400 0 400)";
    EXPECT_EQ(lines[0], "bot " + at_site.name +
                            ": down at (400 0 450), no path, target none, sees 0" + tail +
                            " using");
    EXPECT_EQ(lines[1],
              "bot " + away.name + ": down at (-500 0 -500), no path, target none, sees 0" + tail);
}

// [SECTION] Spawn points

TEST(BotSpawnPoint, CandidatesByModeAndTeamPickedBySpawnIndex)
{
    const std::vector<cv::MapSpawn> spawns = {
        spawn_at(0, -700, 0), spawn_at(0, -700, 200), spawn_at(1, 700, 0),
        spawn_at(1, 700, 200), spawn_at(1, 700, 400), spawn_at(2, 0, 800)};
    struct Case {
        const char* name;
        uint8_t mode;
        uint8_t team;
        std::vector<cv::MapSpawn> spawns;
        std::vector<cv::MapSpawn> zombies, humans;
        uint32_t index;
        float x, z;
    };
    // The index wraps around the list that fits the team, not the whole one: 3 % 2 = 1 is the
    // second red point, 4 % 3 = 1 the second blue one. Without a point for the team all points are
    // candidates, so 1 % 2 picks the second of the two. In HR2 team 0 uses the zombie list and
    // team 1 the human list, before the team points.
    const Case cases[] = {
        {"red, index 0", game_mode::tdm, 0, spawns, {}, {}, 0, -700, 0},
        {"red, index 3 of 2", game_mode::tdm, 0, spawns, {}, {}, 3, -700, 200},
        {"blue, index 4 of 3", game_mode::tb, 1, spawns, {}, {}, 4, 700, 200},
        {"no teams: personal", game_mode::sb, 2, spawns, {}, {}, 5, 0, 800},
        {"no red points: all", game_mode::tdm, 0, {spawn_at(1, 700, 0), spawn_at(2, 0, 800)}, {}, {}, 1, 0, 800},
        {"HR2 undead: zombie points", game_mode::hr2, 0, spawns, {spawn_at(0, 300, -300)}, {spawn_at(1, -300, 300)}, 1, 300, -300},
        {"HR2 human: human points", game_mode::hr2, 1, spawns, {spawn_at(0, 300, -300)}, {spawn_at(1, -300, 300)}, 2, -300, 300},
        {"HR2 without its lists: team points", game_mode::hr2, 1, spawns, {}, {}, 0, 700, 0},
        {"HR2 lists only", game_mode::hr2, 0, {}, {spawn_at(0, 300, -300)}, {}, 0, 300, -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotRig rig(c.mode);
        rig.match->map = arena_with_spawns(c.spawns, c.zombies, c.humans);
        rig.add_bots(1);
        MatchPlayer& b = rig.bot(0);
        // Overrides the team that balancing chose. The default level matters too: a bot of level 3
        // would ignore the index.
        b.team = c.team;
        const eng::Vec3 at = rig.match->place_bot(b, c.index);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.z, c.z);
        EXPECT_GE(at.y, 0); // on the floor, not inside it
        EXPECT_LT(at.y, 1);
    }
}

// Covers the two ways of having nowhere to go, no map at all and a map with three empty lists. The
// bot's own position comes back, and the index 3 must not lead to a modulo by zero.
TEST(BotSpawnPoint, WithoutMapOrPointsTheBotStaysWhereItIs)
{
    BotRig rig(game_mode::tdm);
    rig.add_bots(1);
    MatchPlayer& b = rig.bot(0);
    b.position = {12, 34, 56};
    EXPECT_EQ(rig.match->place_bot(b, 0), b.position);
    rig.match->map = arena_with_spawns({});
    EXPECT_EQ(rig.match->place_bot(b, 3), b.position);
}

TEST(BotSpawnPoint, TargetBotsTakeThePointFarthestFromTheLivingHumans)
{
    const std::vector<cv::MapSpawn> red = {spawn_at(0, -900, 0), spawn_at(0, 0, -900),
                                           spawn_at(0, 900, 0)};
    struct Case {
        const char* name;
        float human_x;
        uint8_t human_alive, human_left;
        float x, z;
    };
    // Gaps of more than the 400 of chance between the candidates decide.
    const Case cases[] = {
        {"human at the west point", -900, 1, 0, 900, 0},
        {"human at the east point", 900, 1, 0, -900, 0},
        {"a dead human counts for nothing: the first", -900, 0, 0, -900, 0},
        {"one who left neither", -900, 1, 1, -900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotRig rig(game_mode::tdm);
        rig.match->map = arena_with_spawns(red);
        MatchPlayer& h = rig.human(1, 1);
        h.position = {c.human_x, 0, 0};
        h.alive = c.human_alive;
        h.left = c.human_left;
        rig.add_bots(2, 3);
        MatchPlayer& b = rig.bot(0);
        MatchPlayer& other = rig.bot(1); // bots are no humans
        // This bot stands alive on the west point. If bots counted as humans, the last two cases
        // would send the other one away from there.
        other.alive = 1;
        other.position = {-900, 0, 0};
        b.team = 0;
        // The result must be the same for each index, as level 3 chooses by distance instead.
        for (uint32_t index : {0u, 1u, 2u}) {
            // A copy of the generator taken before the call. Advancing it by three draws must give
            // the same state afterwards, also when no human counts and the draws decide nothing.
            uint64_t replay = b.brain->rng;
            const eng::Vec3 at = rig.match->place_bot(b, index);
            EXPECT_EQ(at.x, c.x) << index;
            EXPECT_EQ(at.z, c.z) << index;
            // One draw for each candidate.
            for (int k = 0; k < 3; ++k)
                tln::xorshift_draw(replay);
            EXPECT_EQ(b.brain->rng, replay);
        }
    }
}

// [SECTION] Respawns

TEST(BotRespawn, ClearsPathTargetAndReloadAndRefillsTheMagazine)
{
    BotRig rig(game_mode::tdm);
    rig.match->map = arena_map();
    rig.add_bots(1);
    MatchPlayer& b = rig.bot(0);
    BotBrain& brain = *b.brain;
    brain.follower.path = {1, 2, 3};
    brain.follower.next = 2;
    brain.replan_at = 77;
    brain.target = 5;
    brain.ammo = 3;
    // Later than the spawn at 100, so without the reset the bot would come back in the middle of a
    // reload.
    brain.reload_until = 120;
    brain.stuck_count = 4; // the rest carries over
    brain.test_mode = 2;
    b.motion.vel = {100, 0, 0};
    b.motion.crouching = 1;
    // Taken before the spawn. The new yaw is one draw, reduced to whole degrees from 0 to 359. The
    // state is compared later as well, so picking the spawn point may not draw for a bot of this
    // level.
    uint64_t replay = brain.rng;
    const uint32_t yaw = tln::xorshift_draw(replay) % 360;

    rig.match->spawn(b, 100);
    const tln::WeaponInfo* primary = tln::weapon_by_id(b.loadout.weapons[0]);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(b.alive, 1);
    EXPECT_TRUE(brain.follower.path.empty());
    EXPECT_EQ(brain.follower.next, 0u);
    EXPECT_EQ(brain.replan_at, 0);
    EXPECT_EQ(brain.target, 0u);
    EXPECT_EQ(brain.ammo, int32_t(primary->magazine));
    EXPECT_GT(brain.ammo, 0);
    EXPECT_EQ(brain.reload_until, 0);
    EXPECT_EQ(brain.yaw, float(yaw));
    EXPECT_EQ(brain.rng, replay);
    EXPECT_EQ(brain.stuck_count, 4);
    EXPECT_EQ(brain.test_mode, 2);
    EXPECT_EQ(b.motion.vel, (eng::Vec3{}));
    EXPECT_EQ(b.motion.crouching, 0);
}

TEST(BotRespawn, WithoutAPrimaryTheMagazineAndReloadStay)
{
    BotRig rig(game_mode::tdm);
    rig.match->map = arena_map();
    rig.add_bots(1);
    MatchPlayer& b = rig.bot(0);
    // Emptied in the owned set and not in the carried one, so the spawn has to arm the bot from
    // what it owns. With no weapon there is no magazine size to read, and both values are left
    // alone.
    b.owned_loadout.weapons[0] = tln::no_weapon;
    b.brain->ammo = 3;
    b.brain->reload_until = 120;
    rig.match->spawn(b, 100);
    EXPECT_EQ(b.brain->ammo, 3);
    EXPECT_EQ(b.brain->reload_until, 120);
}

TEST(BotRespawn, InPlaceKeepsTheDeathYaw)
{
    BotRig rig(game_mode::tdm);
    rig.match->map = arena_map();
    rig.add_bots(1);
    MatchPlayer& b = rig.bot(0);
    // Holds the place and the view at death. Together with the flag below it replaces both the
    // choice of a spawn point and the random yaw, so the generator must not move.
    b.death_position = {{200, 0, -450}, 123.5f};
    b.respawn_in_place = 1;
    const uint64_t before = b.brain->rng;
    rig.match->spawn(b, 100);
    EXPECT_EQ(b.brain->yaw, 123.5f);
    EXPECT_EQ(b.brain->rng, before); // no draw
    EXPECT_EQ(b.position.x, 200);
    EXPECT_EQ(b.position.z, -450);
}

TEST(BotRespawn, OnlyTargetBotsComeBackAfterOneSecond)
{
    for (uint8_t level = 0; level <= 3; ++level) {
        SCOPED_TRACE(int(level));
        BotRig rig(game_mode::tdm);
        MatchPlayer& h = rig.human(1, 1);
        rig.add_bots(1, level);
        MatchPlayer& b = rig.bot(0);
        b.alive = 1;
        EXPECT_EQ(rig.match->bot_respawns_soon(b), level == 3);
        // Killed at time 50, so the due time is 50 plus the short delay for level 3 and 50 plus
        // the usual one for levels 0 to 2. The weapon lookup is not checked, so that code has to
        // exist in the table.
        rig.match->kill(h, b, tln::weapon_by_code("m4a1")->id, 0, 50);
        EXPECT_EQ(b.respawn_at, level == 3 ? 50 + bot_quick_respawn_delay : 50 + respawn_delay);
    }
}

// [SECTION] Self-test hooks

TEST(BotHooks, SetBotModeReachesEveryBot)
{
    BotRig rig(game_mode::tdm);
    rig.human(1, 0);
    rig.add_bots(3);
    // A bot that left still gets the mode, as the loop below expects 4 from all three. Humans have
    // no brain, so they have to be skipped.
    rig.bot(1).left = 1;
    rig.match->set_bot_mode(4);
    for (MatchPlayer* b : rig.bots())
        EXPECT_EQ(b->brain->test_mode, 4);
    EXPECT_EQ(rig.match->players.at(1).brain, nullptr);
}

TEST(BotHooks, BotsInFrontStandInARowFacingThePlayer)
{
    struct Case {
        const char* name;
        eng::Vec3 at;
        float yaw;
        float distance;
        float first_x, first_z; // the first bot; the next ones 90 cm to the side
        float side_x, side_z;
    };
    // The place ahead is the wished distance, cut to 60 short of a wall but never under 120. With
    // the wall 490 ahead that is 430, so x = -500 + 430 = -70. With 140 ahead, 80 would be left
    // and is raised to 120: x = -150 + 120 = -30.
    const Case cases[] = {
        // Open floor toward +x (yaw 90): the row runs toward -z.
        {"open floor, yaw 90", {-500, 0, 400}, 90, 300, -200, 400, 0, -90},
        // Toward +z (yaw 0): the row runs toward +x.
        {"open floor, yaw 0", {-500, 0, -500}, 0, 250, -500, -250, 90, 0},
        // The solid wall's face at x -10 is 490 ahead: 60 short of it.
        {"wall ahead", {-500, 0, 0}, 90, 800, -70, 0, 0, -90},
        // 140 ahead: no closer than 120.
        {"wall close", {-150, 0, 0}, 90, 800, -30, 0, 0, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotRig rig(game_mode::tdm);
        rig.match->map = arena_map();
        MatchPlayer& h = rig.human(1, 0);
        h.position = c.at;
        h.yaw = c.yaw;
        // Level 1 and some motion to begin with, so that the change to level 3, the stop and the
        // standing up all show.
        rig.add_bots(4, 1);
        for (MatchPlayer* b : rig.bots()) {
            b->alive = 1;
            b->motion.vel = {5, 0, 5};
            b->motion.on_ground = 1;
            b->motion.crouching = 1;
        }
        MatchPlayer& dead = rig.bot(2);
        dead.alive = 0;
        dead.position = {1, 2, 3};
        rig.match->put_bots_in_front(1, c.distance);

        // The dead bot takes no place in the row: the fourth bot stands third, 180 from the first,
        // and no gap is left.
        const MatchPlayer* placed[] = {&rig.bot(0), &rig.bot(1), &rig.bot(3)};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const MatchPlayer& b = *placed[k];
            EXPECT_NEAR(b.position.x, c.first_x + k * c.side_x, 0.01);
            EXPECT_NEAR(b.position.z, c.first_z + k * c.side_z, 0.01);
            EXPECT_GE(b.position.y, 0);
            EXPECT_LT(b.position.y, 1);
            EXPECT_EQ(b.motion.pos, b.position);
            EXPECT_EQ(b.motion.vel, (eng::Vec3{}));
            EXPECT_EQ(b.motion.crouching, 0);
            EXPECT_EQ(b.brain->level, bot_level_target);
            EXPECT_EQ(b.brain->stand_still, 1);
            // The sum is not wrapped: a player looking at 90 gives 270, and the bot looks back at
            // him.
            EXPECT_EQ(b.brain->yaw, c.yaw + 180);
        }
        EXPECT_EQ(dead.position, (eng::Vec3{1, 2, 3}));
        EXPECT_EQ(dead.brain->level, 1);
    }
}

TEST(BotHooks, BotsInFrontNeedThePlayerAndAMap)
{
    BotRig rig(game_mode::tdm);
    MatchPlayer& h = rig.human(1, 0);
    rig.add_bots(1);
    MatchPlayer& b = rig.bot(0);
    b.alive = 1;
    b.position = {1, 2, 3};
    // Three calls that must do nothing, each for its own reason: no map, an id that is not in the
    // match, and a player who has left. The map is set after the first, so the other two are
    // stopped by the player alone.
    rig.match->put_bots_in_front(1, 300); // no map
    EXPECT_EQ(b.position, (eng::Vec3{1, 2, 3}));
    rig.match->map = arena_map();
    rig.match->put_bots_in_front(2, 300); // nobody
    h.left = 1;
    rig.match->put_bots_in_front(1, 300); // gone
    EXPECT_EQ(b.position, (eng::Vec3{1, 2, 3}));
    EXPECT_EQ(b.brain->level, 1);
}

// The hooks as the self-test calls them: queued from another thread, taken
// by the server's tick.
class BotHooksQueued : public test::ShotRig {};

TEST_F(BotHooksQueued, HooksQueuedFromAnotherThreadReachTheMatchOfThePlayersRoom)
{
    soldier("watcher", 0);
    Match& m = play(game_mode::tdm, eng::now());
    m.map = arena_map();
    m.settings.goal = 0;
    m.settings.bots = 2;
    m.add_bots();
    // Bot ids have the top bit set, so the two bots are the last entries of the ordered map. They
    // are made alive by hand, since dead ones are not placed.
    for (MatchPlayer* b : std::vector<MatchPlayer*>{&m.players.rbegin()->second,
                                                    &std::next(m.players.rbegin())->second})
        b->alive = 1;
    MatchPlayer& w = player(0);
    w.position = {-500, 0, 400};
    w.yaw = 90;

    const int32_t link = int32_t(links[0]);
    // The lambda uses the test's locals by reference, so the thread is joined before they go. The
    // join also makes sure that all three requests are queued before the tick takes them.
    std::thread other([&] {
        server.queue_bot_mode(link, 3);
        server.queue_bots_in_front(link, 300);
        server.queue_bots_in_front(int32_t(links[0] + 999), 300); // no such peer: dropped
    });
    other.join();
    server.tick(eng::now());
    // Both queues are emptied by one tick, and the request for the unknown peer is removed as well
    // instead of waiting for it to appear.
    EXPECT_TRUE(server.bots_in_front_queue.empty());
    EXPECT_TRUE(server.bot_mode_queue.empty());
    // Counts bots only, in id order, which is the order of the row: the first is expected at z 400
    // and the second at 310, both at x -500 + 300 = -200.
    int placed = 0;
    for (auto& [id, p] : m.players) {
        if (!p.is_bot()) continue;
        EXPECT_EQ(p.brain->test_mode, 3);
        EXPECT_EQ(p.brain->level, bot_level_target);
        // Mode 3 sways the dummies from the first decision step on, which
        // the same tick ran: within one step (0.1 s running) of their place.
        EXPECT_LT(std::hypot(p.position.x + 200, p.position.z - (400 - 90 * placed)),
                  0.1f * m.tuning.run_speed);
        ++placed;
    }
    EXPECT_EQ(placed, 2);
}

} // namespace
} // namespace tlns
