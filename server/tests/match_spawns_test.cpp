// Round reset and spawns per mode: the pure rules as tables, then the match
// record driven by hand (captains, hosts, the objects built from in-memory
// maps, the spawn hook, the late map), then whole matches as scripted
// players see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "eng/log.h"
#include "game/proto/match_world.h"
#include "game/rules/items.h"
#include "game/rules/maps.h"
#include "game/rules/weapons.h"
#include "server/match/spawns.h"
#include "server/tests/log_lines.h"
#include "server/tests/match_fixture.h"
#include "server/tests/mode_map_fixture.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

using test::weapon_id;
namespace gm = game_mode;

// [SECTION] Rules without a match

TEST(SpawnRules, TheCaptainOfATurnGoesBySeatAndWraps)
{
    // The position is the turn modulo the number of soldiers: 7 of 3 gives 1 and 255 of 4 gives 3.
    // The turn is a single byte, so 255 is the last value before it starts again at 0.
    const struct {
        uint8_t turn;
        size_t count;
        size_t position;
    } cases[] = {{0, 3, 0}, {1, 3, 1}, {2, 3, 2},   {3, 3, 0},  {7, 3, 1},
                 {0, 1, 0}, {5, 1, 0}, {255, 2, 1}, {255, 4, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(captain_position(c.turn, c.count), c.position)
            << int(c.turn) << " of " << c.count;
}

TEST(SpawnRules, CaptainModeCaptainsAndTheirHealth)
{
    // A third of the side, rounded up: 3 soldiers give one captain, 4 give two, 7 give three and
    // 16 give six.
    const size_t counts[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}, {16, 6}};
    for (const auto& c : counts)
        EXPECT_EQ(captain_count(c[0]), c[1]) << c[0];

    // The last three digits of the draw become the thousandths above 1, so 1234567 gives 1.567.
    // Weights stay between 1 and 1.999, and no captain's share can be twice another's.
    EXPECT_FLOAT_EQ(captain_weight(0), 1.0f);
    EXPECT_FLOAT_EQ(captain_weight(999), 1.999f);
    EXPECT_FLOAT_EQ(captain_weight(1234567), 1.567f);

    // The share is 500 x count x weight / sum, cut to a whole number and held between 300 and
    // 65535. For 5 soldiers, 2500 x 1.999 / 2.999 is 1666.4, so 1666; for one soldier at half the
    // sum, 250 is raised to 300.
    const struct {
        size_t count;
        float weight, sum;
        int32_t health;
    } cases[] = {
        // clang-format off
        {1, 1.5f, 1.5f, 500},       // alone: the whole 500
        {5, 1.0f, 2.0f, 1250},      // an even share of 2500
        {5, 1.999f, 2.999f, 1666},
        {4, 1.0f, 2.999f, 666},
        {1, 1.0f, 2.0f, 300},       // 250 is raised
        {1, 0.6f, 1.0f, 300},       // exactly 300 stays 300
        {1, 0.602f, 1.0f, 301},
        {1, 1.0f, 0.0f, 65535},     // a degenerate sum is bounded, not undefined
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(captain_health(c.count, c.weight, c.sum), c.health)
            << c.count << " " << c.weight << "/" << c.sum;
    // A lone captain gets 500 whatever his weight.
    for (uint32_t draw = 0; draw < 1000; ++draw) {
        // The thousand draws cover every weight there is. Weight and sum are equal here, and no
        // rounding on the way may turn 500 into 499.
        const float w = captain_weight(draw);
        ASSERT_EQ(captain_health(1, w, w), 500) << w;
    }
}

TEST(SpawnRules, HostZombiesByPlayerCount)
{
    // One host for every four players, rounded down, but at least one as soon as there are two: 7
    // give one, 11 give two and 32 give eight. A single player gives none, since nobody would be
    // left to hunt.
    const size_t cases[][2] = {{0, 0},  {1, 0},  {2, 1},  {3, 1},  {7, 1}, {8, 2},
                               {11, 2}, {12, 3}, {16, 4}, {31, 7}, {32, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(host_count(c[0]), c[1]) << c[0];
}

TEST(SpawnRules, TheUndeadClassAndHealthAtSpawn)
{
    // The expected figures below are worked out from these two entries, so a change in the class
    // table stops the test here and not at a puzzling row.
    ASSERT_EQ(tln::horror_class_info(3).health, 1800);   // the Boss
    ASSERT_EQ(tln::horror_class_info(4).least_level, 2); // the Driller
    const struct {
        uint8_t chosen, level, cls;
        int32_t health;
    } cases[] = {
        {0, 1, 3, 1800},                    // chose nothing: Boss
        {3, 3, 3, 2700},                    // 1800 x 1.5
        {3, 2, 3, 2250},   {4, 1, 3, 1800}, // Driller needs rank 2
        {4, 2, 4, 1980},                    // 1584 x 1.25
        {5, 1, 5, 1584},                    // Heavy
        {6, 3, 6, 1764},                    // Hunter 1176 x 1.5
        {1, 3, 3, 2700},                    // the plain zombies are not chosen
        {7, 1, 3, 1800},                    // no such class
        {255, 1, 3, 1800},
    };
    // The class is settled first and the health follows from it: a Driller chosen at rank 1 falls
    // back to class 3 and gets that class's 1800. Each rank above the first adds a quarter, so
    // 1800 becomes 2250 and then 2700.
    for (const auto& c : cases) {
        const uint8_t cls = spawn_class(c.chosen, c.level);
        EXPECT_EQ(cls, c.cls) << int(c.chosen) << " at " << int(c.level);
        EXPECT_EQ(undead_health(cls, c.level), c.health) << int(c.chosen) << " at " << int(c.level);
    }
    // At a quarter for each rank, 255 would give 1800 x 64.5 = 116100, more than 16 bits can hold.
    EXPECT_EQ(undead_health(3, 255), 65535); // bounded
}

TEST(SpawnRules, TheStrongholdSideOrder)
{
    // The name is searched for the side's word, red before blue, which is why "bluered" ranks 0.
    // The search minds the case, so "Red" counts as neither side, as does an empty name.
    const struct {
        const char* name;
        int rank;
    } ranks[] = {{"red_a", 0}, {"mid", 1}, {"blue_b", 2}, {"bluered", 0}, {"", 1}, {"Red", 1}};
    for (const auto& r : ranks)
        EXPECT_EQ(stronghold_rank(r.name), r.rank) << r.name;

    // The last mark has to move up past two others. The two red ones are compared as a set,
    // because the sort does not promise an order between equal ranks.
    std::vector<cv::MapWaterMark> marks(4);
    const char* names[] = {"red_a", "mid", "blue_b", "red_b"};
    for (size_t i = 0; i < 4; ++i)
        marks[i].name = names[i];
    sort_by_side(marks);
    const std::set<std::string> first_two{marks[0].name, marks[1].name};
    EXPECT_EQ(first_two, (std::set<std::string>{"red_a", "red_b"}));
    EXPECT_EQ(marks[2].name, "mid");
    EXPECT_EQ(marks[3].name, "blue_b");
}

TEST(SpawnRules, TheModeKnifeAndGrenadeAreTheCataloguesM9AndM67)
{
    // The lookup and the value the match uses must both give the catalogue's id. The null checks
    // are ASSERTs because the lines below read through the pointers.
    const tln::WeaponInfo* m9 = tln::weapon_by_code("m9");
    const tln::WeaponInfo* m67 = tln::weapon_by_code("m67");
    ASSERT_NE(m9, nullptr);
    ASSERT_NE(m67, nullptr);
    EXPECT_EQ(find_knife_weapon(), m9->id);
    EXPECT_EQ(knife_weapon(), m9->id);
    EXPECT_EQ(tln::weapon_by_id(knife_weapon())->weapon_class, tln::class_melee);
    EXPECT_EQ(grenade_weapon(), m67->id);
}

// [SECTION] The round reset on the record

class Reset : public ::testing::Test {
protected:
    // Starts over with a new rig and points match at its record. Players, objects and maps from
    // before the call are gone with the old rig, so references to them must not be used
    // afterwards.
    void make(uint8_t mode)
    {
        rig = std::make_unique<test::MatchRig>(mode);
        match = rig->match.get();
    }
    // The slot is the soldier's seat, and the seat, not the id, decides the order in which
    // captains are taken.
    MatchPlayer& add(uint32_t id, uint8_t team, uint8_t slot)
    {
        MatchPlayer& p = rig->add(id, team);
        p.slot = slot;
        return p;
    }
    std::vector<uint32_t> with_role(uint8_t role) const
    {
        std::vector<uint32_t> out;
        for (const auto& [pid, p] : match->players)
            if (p.role == role) out.push_back(pid);
        return out;
    }
    // The pointers lead into the match's own list, so they hold only until the next reset or late
    // map rebuilds it. The order of the list is kept, which lets the tests check indexes.
    std::vector<const ModeObject*> of_kind(uint8_t kind) const
    {
        std::vector<const ModeObject*> out;
        for (const ModeObject& o : match->objects)
            if (o.kind == kind) out.push_back(&o);
        return out;
    }
    // Only hands the map to the match; the objects appear at the next reset_round or
    // rebuild_late_map. Call it after make, which would otherwise throw the map away with the old
    // match.
    void use_map(const std::string& mission, const std::string& elements,
                 const std::string& name = "arena")
    {
        match->map = test::mode_map(test::world_script(mission, elements), name);
        ASSERT_NE(match->map, nullptr);
    }

    // Owns the match that the plain pointer below refers to; make replaces both together.
    std::unique_ptr<test::MatchRig> rig;
    Match* match = nullptr;
};

TEST_F(Reset, CaptureTheCaptainTakesCaptainsInSeatOrderRoundAfterRound)
{
    make(gm::ctc);
    // Ids and seats in different orders: seats decide.
    add(10, 0, 2);
    add(20, 0, 0);
    add(30, 0, 1);
    add(40, 1, 5);
    add(50, 3, 0); // an observer is never captain
    // By seat the red side is 20, 30, 10, and the fourth round wraps back to 20. Blue has one
    // soldier, 40, who is captain in every round.
    const uint32_t red_order[] = {20, 30, 10, 20};
    for (int round = 0; round < 4; ++round) {
        match->reset_round(100 + round);
        std::vector<uint32_t> captains = with_role(role_captain);
        ASSERT_EQ(captains.size(), 2u) << round;
        EXPECT_NE(std::find(captains.begin(), captains.end(), red_order[round]), captains.end())
            << "round " << round + 1;
        EXPECT_NE(std::find(captains.begin(), captains.end(), 40u), captains.end());
        for (const auto& [pid, p] : match->players)
            EXPECT_EQ(p.max_health, p.role == role_captain ? 1000 : 100) << pid;
    }
    // The counter goes up once a round for each side, even for blue, where there was no choice to
    // make.
    EXPECT_EQ(match->captain_turn[0], 4);
    EXPECT_EQ(match->captain_turn[1], 4);

    // A leaver leaves the list; the turn counter wraps at 256.
    match->players.at(20).left = 1;
    match->captain_turn[0] = 255;
    match->reset_round(200);
    EXPECT_EQ(match->players.at(10).role, role_captain); // 255 mod 2 = 1: the second seat
    EXPECT_EQ(match->captain_turn[0], 0);
}

TEST_F(Reset, CaptainModeShares500PerPlayerAmongAThirdOfTheSide)
{
    make(gm::cpt);
    for (uint32_t i = 1; i <= 5; ++i)
        add(i, 1, uint8_t(i));
    match->reset_round(100);
    std::vector<uint32_t> captains = with_role(role_captain);
    ASSERT_EQ(captains.size(), 2u);
    // The weights lie between 1 and 1.999, so the smaller share of 2500 is at least 833 and the
    // floor of 300 never adds anything. Each of the two shares loses less than one point when cut,
    // so the sum is at least 2498.
    int32_t total = 0;
    for (uint32_t c : captains) {
        const int32_t h = match->players.at(c).max_health;
        EXPECT_GE(h, 300);
        EXPECT_LE(h, 2500);
        total += h;
    }
    EXPECT_GE(total, 2498); // 2500 less what the floors cut
    EXPECT_LE(total, 2500);

    // Alone on his side he is the captain with the whole 500; the empty red
    // side has none.
    make(gm::cpt);
    add(7, 1, 0);
    match->reset_round(100);
    EXPECT_EQ(match->players.at(7).role, role_captain);
    EXPECT_EQ(match->players.at(7).max_health, 500);
}

TEST_F(Reset, CaptainModeDrawsFromTheMatchGenerator)
{
    // The same seed chooses the same captains with the same health.
    std::map<uint32_t, int32_t> first;
    for (int run = 0; run < 2; ++run) {
        make(gm::cpt);
        // Seeded after make, because each run has a new match with its own generator. If the draw
        // used another source of chance, the two runs would not have to agree.
        match->rng.seed(1234);
        for (uint32_t i = 1; i <= 6; ++i)
            add(i, uint8_t(i % 2), uint8_t(i));
        match->reset_round(100);
        std::map<uint32_t, int32_t> got;
        for (uint32_t c : with_role(role_captain))
            got[c] = match->players.at(c).max_health;
        EXPECT_EQ(got.size(), 2u); // one per side of three
        if (run == 0)
            first = got;
        else
            EXPECT_EQ(got, first);
    }
}

TEST_F(Reset, HorrorMode2HostsByPlayerCount)
{
    const size_t cases[][2] = {{1, 0}, {2, 1}, {7, 1}, {8, 2}, {12, 3}};
    for (const auto& c : cases) {
        make(gm::hr2);
        for (uint32_t i = 1; i <= c[0]; ++i)
            add(i, uint8_t(i % 2), uint8_t(i)); // some start red: all go blue first
        // The observer must not count towards the hosts: seven players and he would be eight,
        // which gives two hosts where one is expected.
        add(99, 3, 0);
        match->players.at(1).chosen_class = 5; // a choice from an earlier round stays
        match->reset_round(100);
        const std::vector<uint32_t> hosts = with_role(role_zombie);
        EXPECT_EQ(hosts.size(), c[1]) << c[0] << " players";
        for (const auto& [pid, p] : match->players) {
            if (pid == 99) {
                EXPECT_EQ(p.team, 3);
                continue;
            }
            if (p.role != role_zombie) {
                EXPECT_EQ(p.team, 1) << pid;
                EXPECT_EQ(p.respawn_at, -1) << pid;
                continue;
            }
            EXPECT_EQ(p.team, 0);
            EXPECT_EQ(p.horror_class, 3);
            EXPECT_EQ(p.choosing_class, 1);
            // The host has ten seconds to choose, 100 + 10, and returns at the same moment the
            // choice ends. Until then he is not alive.
            EXPECT_EQ(p.choose_until, 110);
            EXPECT_EQ(p.respawn_at, 110);
            EXPECT_EQ(p.alive, 0); // he enters the round as undead, at his spawn
            // Player 1 keeps his earlier choice of 5 while his current class still reads 3. The
            // choice becomes his class only when he spawns.
            EXPECT_EQ(p.chosen_class, pid == 1 ? 5 : 3);
        }
    }
}

// first_round moves red soldiers to blue, leaves the observer alone and sets the match-long
// clocks, with the treasure a minute after the start. reset_round then does the work of each
// round.
TEST_F(Reset, HorrorModeSetsTheHostClockAndTheFirstRoundMovesEveryoneBlue)
{
    make(gm::hor);
    add(1, 0, 0);
    add(2, 1, 1);
    add(3, 3, 2);
    match->first_round(100);
    EXPECT_EQ(match->players.at(1).team, 1);
    EXPECT_EQ(match->players.at(3).team, 3);
    EXPECT_EQ(match->treasure_at, 160);
    EXPECT_EQ(match->mode_ticked_at, 100);
    match->hosts_turned = 1;
    match->players.at(2).team = 0; // a host of the last round
    // The host clock starts again with every round, 130 + 20 = 150, and last round's host on red
    // goes back to the humans.
    match->reset_round(130);
    EXPECT_EQ(match->hosts_turned, 0);
    EXPECT_EQ(match->mode_timer, 150);
    EXPECT_EQ(match->players.at(2).team, 1);
    EXPECT_TRUE(with_role(role_host_zombie).empty());
}

TEST_F(Reset, PlayersModeStateIsClearedAndTheMatchLongCountsStay)
{
    make(gm::ts);
    // Every field gets a value it would not have by default, so one that the reset forgets shows
    // up. The fields from role to respawn_at must be cleared; those from chosen_class on belong to
    // the match or to the spawn and must stay.
    MatchPlayer& p = add(1, 0, 0);
    p.role = role_escaped;
    p.horror_class = 4;
    p.choosing_class = 1;
    p.skill_ready_at = {1, 2, 3, 4, 5};
    p.self_bomb_used = 1;
    p.speed_until = p.jump_until = p.search_until = 5;
    p.damage_boost_until = p.lifesteal_until = p.clear_sight_until = 5;
    p.damage_boost = 3;
    p.use_held_since = 4;
    p.max_health = 1500;
    p.respawn_in_place = 1;
    p.respawn_at = 104;
    p.chosen_class = 6;
    p.choose_until = 9;
    p.level = 3;
    p.infections = 7;
    p.death_streak = 2;
    p.rage_until = 120;
    p.spawn_protected_until = 103;
    match->objects.resize(3);
    match->escaped = 2;
    match->escapes_needed = 3;
    match->reset_round(100);
    EXPECT_TRUE(match->objects.empty()); // dropped weapons too
    EXPECT_EQ(match->escaped, 0);
    EXPECT_EQ(match->escapes_needed, 0);
    EXPECT_EQ(match->objects_dirty, 1);
    // Stays 0 without a map, and this is what lets rebuild_late_map build the objects once a map
    // arrives.
    EXPECT_EQ(match->objects_built, 0); // no map
    EXPECT_EQ(p.role, 0);
    EXPECT_EQ(p.horror_class, 0);
    EXPECT_EQ(p.choosing_class, 0);
    EXPECT_EQ(p.skill_ready_at, (std::array<double, 5>{}));
    EXPECT_EQ(p.self_bomb_used, 0);
    EXPECT_EQ(p.speed_until + p.jump_until + p.search_until, 0);
    EXPECT_EQ(p.damage_boost_until + p.lifesteal_until + p.clear_sight_until, 0);
    EXPECT_EQ(p.damage_boost, 1.0f);
    EXPECT_EQ(p.use_held_since, 0);
    EXPECT_EQ(p.max_health, 100);
    EXPECT_EQ(p.respawn_in_place, 0);
    // No return is pending, which is written as -1; 0 would be a time that has long passed.
    EXPECT_EQ(p.respawn_at, -1);
    EXPECT_EQ(p.team, 0); // only the horror modes move teams
    EXPECT_EQ(p.chosen_class, 6);
    EXPECT_EQ(p.choose_until, 9);
    EXPECT_EQ(p.level, 3);
    EXPECT_EQ(p.infections, 7);
    EXPECT_EQ(p.death_streak, 2);
    EXPECT_EQ(p.rage_until, 120);
    EXPECT_EQ(p.spawn_protected_until, 103);
}

// [SECTION] Mode objects from a map

TEST_F(Reset, TeamBattleDestroyMapsGetABombSiteForEachBomb)
{
    make(gm::tb);
    add(1, 0, 0);
    // Five objects, three of them sites. The type is compared exactly, so the crate and the
    // capitalised "Bomb" are passed over.
    use_map("destroy", std::string(test::two_spawns()) + R"(
<MissionObjectData type="bomb" file="bomb_a" x="-400" y="0" z="-400"/>
<MissionObjectData type="crate" file="box" x="0" y="0" z="0"/>
<MissionObjectData type="bomb" file="bomb_b" x="400" y="0" z="400"/>
<MissionObjectData type="bomb" file="bomb_c" x="400" y="0" z="-400"/>
<MissionObjectData type="Bomb" file="not_exactly" x="0" y="0" z="400"/>
)");
    match->reset_round(100);
    EXPECT_EQ(match->objects_built, 1);
    EXPECT_FALSE(match->reachable.empty());
    const auto sites = of_kind(object_bomb_site);
    ASSERT_EQ(sites.size(), 3u);
    ASSERT_EQ(match->objects.size(), 3u); // no item on a destroy map
    // The sites keep the order in which the map lists the bombs, and their indexes count the bombs
    // alone: the crate between the first two leaves no gap.
    const float xs[] = {-400, 400, 400};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sites[i]->index, i);
        EXPECT_EQ(sites[i]->radius, 250);
        EXPECT_EQ(sites[i]->position.x, xs[i]);
        EXPECT_EQ(sites[i]->home.x, xs[i]);
        EXPECT_EQ(sites[i]->team, 2);
        EXPECT_EQ(sites[i]->side, 2);
        // The bots' point is a cell of the floor near the site.
        EXPECT_LE(std::fabs(sites[i]->goal_point.x - xs[i]), 50.0f);
        EXPECT_NEAR(sites[i]->goal_point.y, 0.0f, 1.0f);
    }
}

TEST_F(Reset, TeamBattleTakeBackEscapeAndDualMaps)
{
    // The same elements serve three missions, so any difference in the objects comes from the
    // mission. There are zones for teams 1, 0 and 2, and two cases, of which only the first may
    // become the item.
    const std::string zones = std::string(test::two_spawns()) + R"(
<MissionObjectData type="bomb" file="bomb_a" x="-400" y="0" z="-400"/>
<MissionObjectData type="screen" file="silolcd_1" x="0" y="0" z="0"/>
<MissionObjectData type="case" file="documents" x="300" y="0" z="300"/>
<MissionObjectData type="case" file="second" x="-300" y="0" z="300"/>
<EvacuationData team="1" x="0" y="0" z="-800" radius="150"/>
<EvacuationData team="0" x="0" y="0" z="800" radius="100"/>
<EvacuationData team="2" x="800" y="0" z="800" radius="120"/>
)";
    // Take back: the item, then a red base per zone that is not blue.
    make(gm::tb);
    add(1, 0, 0);
    use_map("takeback", zones);
    // Makes sure that the script was read as the intended mission before the objects are judged by
    // that mission's rules.
    ASSERT_EQ(match->map->game_types.mission, 2);
    match->reset_round(100);
    ASSERT_EQ(match->objects.size(), 3u);
    const ModeObject& item = match->objects[0];
    EXPECT_EQ(item.kind, object_item);
    EXPECT_EQ(item.state, 0);
    EXPECT_EQ(item.position.x, 300); // the first object that is no bomb and no screen
    EXPECT_EQ(item.home.z, 300);
    EXPECT_GE(item.radius, 150);
    EXPECT_EQ(item.extra, uint16_t(item.radius));
    // The blue zone is left out and the others keep the map's order, so the radii are 100 and then
    // 120. The zone marked for team 2 becomes a red base as well.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(match->objects[i].kind, object_base);
        EXPECT_EQ(match->objects[i].team, 0);
        EXPECT_EQ(match->objects[i].index, 0);
    }
    EXPECT_EQ(match->objects[1].radius, 100);
    EXPECT_EQ(match->objects[2].radius, 120);
    EXPECT_EQ(match->escapes_needed, 0);

    // Escape: the bases alone, and half the red side must escape.
    const struct {
        uint32_t red;
        uint16_t needed;
    } escapes[] = {{5, 3}, {4, 2}, {1, 1}, {0, 1}};
    // Half the red side rounded up, and never less than one: 5 need 3, and an empty side still
    // needs 1. If the leaver counted, 4 red soldiers would be 5 and need 3 where 2 is expected.
    for (const auto& e : escapes) {
        make(gm::tb);
        for (uint32_t i = 0; i < e.red; ++i)
            add(i + 1, 0, uint8_t(i));
        add(50, 1, 0);
        add(51, 0, 9).left = 1; // leavers do not count
        use_map("escape", zones);
        match->reset_round(100);
        EXPECT_EQ(of_kind(object_base).size(), 2u);
        EXPECT_EQ(of_kind(object_item).size(), 0u);
        EXPECT_EQ(match->escapes_needed, e.needed) << e.red << " red";
    }

    // Dual: the item and a base for every zone, blue ones for blue.
    make(gm::tb);
    add(1, 0, 0);
    use_map("dual", zones);
    ASSERT_EQ(match->map->game_types.mission, 4);
    match->reset_round(100);
    ASSERT_EQ(match->objects.size(), 4u);
    EXPECT_EQ(match->objects[0].kind, object_item);
    // In the map's order the zones are for teams 1, 0 and 2; whatever is not blue becomes red, so
    // the last one reads 0.
    const uint8_t teams[] = {1, 0, 0};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(match->objects[i + 1].team, teams[i]) << i;
}

TEST_F(Reset, OccupyConsolesAndTheItem)
{
    make(gm::occ);
    add(1, 0, 0);
    use_map("occupy", std::string(test::two_spawns()) + R"(
<MissionObjectData type="missile" file="silolcd_screen" x="0" y="0" z="0"/>
<MissionObjectData type="case" file="key" x="200" y="0" z="200"/>
<EvacuationData team="1" x="0" y="0" z="-800" radius="150"/>
<EvacuationData team="0" x="0" y="0" z="800" radius="100"/>
)");
    match->reset_round(100);
    ASSERT_EQ(match->objects.size(), 3u);
    // The consoles stand on the evacuation zones and not on the mission objects. Both begin with
    // team 2, whatever team the zone was written for.
    for (uint8_t i = 0; i < 2; ++i) {
        EXPECT_EQ(match->objects[i].kind, object_console);
        EXPECT_EQ(match->objects[i].index, i);
        EXPECT_EQ(match->objects[i].team, 2);
    }
    EXPECT_EQ(match->objects[0].radius, 150);
    EXPECT_EQ(match->objects[1].position.z, 800);
    // The missile carries "silolcd" in its file name and so counts as a screen, which leaves the
    // case as the item.
    EXPECT_EQ(match->objects[2].kind, object_item);
    EXPECT_EQ(match->objects[2].position.x, 200);
}

TEST_F(Reset, HorrorMode2CratesAndTheGirl)
{
    make(gm::hr2);
    add(1, 1, 0);
    std::string boxes;
    // Ten boxes from x = -500 to 400. Only the first eight in map order may become crates, so the
    // last crate stands at x = 200.
    for (int i = 0; i < 10; ++i)
        boxes +=
            "<AmmoboxSpawnPos x=\"" + std::to_string(i * 100 - 500) + "\" y=\"0\" z=\"500\"/>\n";
    use_map("", std::string(test::two_spawns()) + boxes + R"(
<NpcSpawnPos x="50" y="0" z="-500"/>
<NpcSpawnPos x="-50" y="0" z="-600"/>
)");
    match->reset_round(100);
    const auto crates = of_kind(object_crate);
    ASSERT_EQ(crates.size(), 8u); // at most eight
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(crates[i]->index, i);
        EXPECT_EQ(crates[i]->state, 1);
        EXPECT_EQ(crates[i]->radius, 120);
        EXPECT_LT(crates[i]->extra, 6);
        EXPECT_EQ(crates[i]->position.x, float(i) * 100 - 500);
    }
    const auto girls = of_kind(object_girl);
    ASSERT_EQ(girls.size(), 1u);
    EXPECT_EQ(girls[0]->state, 0);
    EXPECT_EQ(girls[0]->radius, 150);
    // One of the two NPC points is drawn, so either will do. The girl comes last in the list,
    // after the crates.
    EXPECT_TRUE(girls[0]->position.x == 50 || girls[0]->position.x == -50);
    EXPECT_EQ(match->objects.back().kind, object_girl);
}

TEST_F(Reset, PirateStrongholdsCannonsAndTheTreasureBox)
{
    make(gm::pir);
    add(1, 0, 0);
    // The setting and the map both carry this name, and the cannons expected below come from the
    // rules' table for it, not from the map's elements.
    match->settings.map = "pirateship";
    // The treasure box takes its timer from here, so 160 has to come back in box.timer. The two
    // cannon balls stand for shots left from the last round, which the reset must drop.
    match->treasure_at = 160;
    match->cannon_balls.resize(2);
    use_map("pirateship", std::string(test::two_spawns()) + R"(
<WaterMarkPos name="red_a" x="-300" y="0" z="-300" radius="90"/>
<WaterMarkPos name="mid" x="0" y="0" z="0" radius="200"/>
<WaterMarkPos name="blue_b" x="300" y="0" z="300" radius="150"/>
<WaterMarkPos name="red_b" x="-300" y="0" z="300" radius="100"/>
)",
            "pirateship");
    match->reset_round(100);
    const auto holds = of_kind(object_stronghold);
    ASSERT_EQ(holds.size(), 4u);
    // The two red strongholds share x = -300, and radii of 90 and 100 are both raised to 150, so
    // these checks hold whichever of the two comes first.
    EXPECT_EQ(holds[0]->position.x, -300);
    EXPECT_EQ(holds[1]->position.x, -300);
    EXPECT_EQ(holds[0]->radius, 150); // at least 150
    EXPECT_EQ(holds[2]->position.x, 0);
    EXPECT_EQ(holds[2]->radius, 200);
    EXPECT_EQ(holds[3]->position.x, 300);
    for (uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(holds[i]->index, i);
        EXPECT_EQ(holds[i]->state, 0);
        EXPECT_EQ(holds[i]->team, 2);
    }
    EXPECT_TRUE(match->cannon_balls.empty());
    const auto cannons = of_kind(object_cannon);
    const auto rows = tln::map_cannons("pirateship");
    ASSERT_EQ(cannons.size(), rows.size());
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(cannons[i]->index, i);
        EXPECT_EQ(cannons[i]->position, rows[i].position);
        // For a cannon, home holds the direction it faces, not a place to return to.
        EXPECT_EQ(cannons[i]->home, rows[i].facing);
        EXPECT_EQ(cannons[i]->radius, 170);
    }
    const ModeObject& box = match->objects.back();
    EXPECT_EQ(box.kind, object_treasure);
    EXPECT_EQ(box.state, 0);
    EXPECT_EQ(box.radius, 150);
    EXPECT_EQ(box.timer, 160);
    EXPECT_EQ(box.position, eng::Vec3{});
}

TEST_F(Reset, MapsWithoutTheirDataGiveRoundsWithoutThoseObjects)
{
    // No spawns, no bombs, no zones, no marks, no crates, no NPC points.
    const uint8_t modes[] = {gm::tb, gm::occ, gm::hr2, gm::pir, gm::tdm, gm::ctc};
    const char* missions[] = {"destroy", "takeback", "escape", "dual", "occupy", ""};
    // All 36 pairs of mode and mission run, since each mode looks for its own elements and has to
    // cope with finding none.
    for (uint8_t mode : modes) {
        for (const char* mission : missions) {
            make(mode);
            add(1, 0, 0);
            add(2, 1, 0);
            use_map(mission, "");
            match->reset_round(100);
            // Set even when nothing was found: it says that the map has been dealt with, so the
            // late-map path does not try again.
            EXPECT_EQ(match->objects_built, 1);
            for (const ModeObject& o : match->objects) // only the treasure box may be
                EXPECT_EQ(o.kind, object_treasure) << int(mode) << " " << mission;
            // Without a spawn nothing is reachable: the objects' points are their own.
            EXPECT_TRUE(std::all_of(match->reachable.begin(), match->reachable.end(),
                                    [](uint8_t r) { return r == 0; }));
        }
    }
    // Only a bomb and a screen: no item on a take-back map with a red spawn.
    make(gm::tb);
    add(1, 0, 0);
    use_map("takeback", std::string(test::two_spawns()) + R"(
<MissionObjectData type="bomb" file="b" x="0" y="0" z="0"/>
<MissionObjectData type="screen" file="big_silolcd" x="0" y="0" z="0"/>
<MissionObjectData type="case" file="c" x="100" y="0" z="0"/>
)");
    // The match holds a map that cannot be changed, so a copy is altered and put in its place.
    // Dropping the last object, the case, leaves a bomb and a screen, and neither may be taken for
    // the item.
    match->map = [&] {
        auto copy = std::make_shared<ServerMap>(*match->map);
        copy->objects.pop_back();
        copy->game_types.mission = 2;
        return std::shared_ptr<const ServerMap>(copy);
    }();
    match->reset_round(100);
    EXPECT_TRUE(of_kind(object_item).empty());
}

TEST_F(Reset, TheReachableCellsComeFromTheFirstNonBlueSpawnOnce)
{
    make(gm::tb);
    add(1, 0, 0);
    // The first spawn is blue, the second hangs in the air over nothing
    // (its ground point has no cell), the third stands on the floor.
    use_map("destroy", R"(
<SpawnTeam_Blue x="700" y="0" z="0" yaw="270" name="blue_1"/>
<SpawnTeam_Red x="5000" y="0" z="5000" yaw="90" name="red_far"/>
<SpawnTeam_Red x="-700" y="0" z="0" yaw="90" name="red_1"/>
<MissionObjectData type="bomb" file="bomb_a" x="-400" y="0" z="-400"/>
)");
    match->reset_round(100);
    const tln::NavGrid& nav = match->map->nav;
    // The expected result starts from the third spawn. The blue one does not qualify and the
    // second has no cell under it, so the search for a start must go on past both.
    const int32_t floor = nav.cell_at({-700, 0, 0});
    ASSERT_GE(floor, 0);
    EXPECT_EQ(match->reachable, nav.reachable_from(floor));
    // Computed once per match: a later reset keeps what it holds.
    std::vector<uint8_t> marker(match->reachable.size(), 0);
    // With a single cell marked, the marker differs from the real result, so a second computation
    // would overwrite it and be noticed.
    marker[size_t(floor)] = 1;
    match->reachable = marker;
    match->reset_round(200);
    EXPECT_EQ(match->reachable, marker);
}

// [SECTION] Spawns

struct SpawnCase {
    // One spawn: the role and owned primary going in, then the health and slots expected to come
    // out. The same health and loadout must also be in the message sent to everyone.
    const char* what;
    uint8_t mode;
    uint8_t role;
    const char* primary; // the owned slot 0, by code
    uint16_t health;
    const char* expect_primary; // null: empty
    bool knife_only;
    bool support_slots_empty; // slots 3..5 emptied
};

TEST_F(Reset, SpawnHealthAndLoadoutPerMode)
{
    // The undead are left with the knife alone, while Sniper Mode swaps a rifle for the psg1 and
    // keeps a sniper rifle. The last row gives a captain role in a mode without captains, where it
    // must not bring extra health.
    const SpawnCase cases[] = {
        {"TDM leaves the record", gm::tdm, 0, "m4a1", 100, "m4a1", false, false},
        {"SNP rifle becomes psg1", gm::snp, 0, "m4a1", 100, "psg1", false, true},
        {"SNP sniper rifle stays", gm::snp, 0, "awp", 100, "awp", false, true},
        {"SNP empty slot 0", gm::snp, 0, nullptr, 100, "psg1", false, true},
        {"CTC captain", gm::ctc, role_captain, "m4a1", 1000, "m4a1", false, false},
        {"CTC soldier", gm::ctc, 0, "m4a1", 100, "m4a1", false, false},
        {"CPT captain", gm::cpt, role_captain, "m4a1", 777, "m4a1", false, false},
        {"HOR host", gm::hor, role_host_zombie, "m4a1", 1500, nullptr, true, true},
        {"HOR zombie", gm::hor, role_zombie, "m4a1", 200, nullptr, true, true},
        {"HOR human", gm::hor, 0, "m4a1", 250, "m4a1", false, false},
        {"HR2 human", gm::hr2, 0, "m4a1", 100, "m4a1", false, false},
        {"HR2 undead", gm::hr2, role_zombie, "m4a1", 1800, nullptr, true, true},
        {"TS", gm::ts, 0, "m4a1", 100, "m4a1", false, false},
        {"PIR", gm::pir, role_captain, "m4a1", 100, "m4a1", false, false},
    };
    for (const SpawnCase& c : cases) {
        make(c.mode);
        MatchPlayer& p = add(1, 0, 0);
        p.alive = 0;
        p.role = c.role;
        // A captain's health was settled at the round reset and is read from here. The 777 shows
        // that it is taken as it stands, and the last row that it is ignored where captains do not
        // exist: 1000 goes in and 100 comes out.
        if (c.role == role_captain) p.max_health = c.health == 777 ? 777 : 1000;
        p.owned_loadout.weapons[0] = c.primary ? weapon_id(c.primary) : tln::no_weapon;
        // Puts a grenade in a support slot, so that the rows which expect these slots empty see
        // something really taken away.
        p.owned_loadout.weapons[4] = weapon_id("m67");
        const tln::Loadout owned = p.owned_loadout;
        // Cleared first, so the 1 checked below can only come from the spawn.
        match->objects_dirty = 0;
        match->spawn(p, 100);
        EXPECT_EQ(p.health, c.health) << c.what;
        EXPECT_EQ(p.max_health, std::max<int32_t>(c.health, 100)) << c.what;
        const auto& w = p.loadout.weapons;
        EXPECT_EQ(w[0], c.expect_primary ? weapon_id(c.expect_primary) : tln::no_weapon) << c.what;
        if (c.knife_only) {
            EXPECT_EQ(w[1], tln::no_weapon) << c.what;
            EXPECT_EQ(w[2], knife_weapon()) << c.what;
        } else {
            EXPECT_EQ(w[1], owned.weapons[1]) << c.what;
            EXPECT_EQ(w[2], owned.weapons[2]) << c.what;
        }
        for (size_t s = 3; s < 6; ++s)
            EXPECT_EQ(w[s], c.support_slots_empty ? tln::no_weapon : owned.weapons[s])
                << c.what << " slot " << s;
        EXPECT_EQ(match->objects_dirty, 1) << c.what;
        // What everyone is told is what he carries.
        const auto spawns = rig->recorded(tln::proto::Msg::Spawn);
        ASSERT_EQ(spawns.size(), 1u) << c.what;
        tln::proto::Spawn sent;
        ASSERT_TRUE(tln::proto::decode_spawn(spawns[0], sent)) << c.what;
        EXPECT_EQ(sent.health, c.health) << c.what;
        EXPECT_EQ(sent.loadout, p.loadout) << c.what;
    }
}

TEST_F(Reset, CaptainHealthIsBoundedToTheWire)
{
    // Health must fit 16 bits and be at least 1. Without the bound, 70000 would be sent as 4464,
    // and a captain with 0 or less would be dead as he spawned.
    const int32_t cases[][2] = {{0, 1}, {-5, 1}, {70000, 65535}, {65535, 65535}};
    for (const auto& c : cases) {
        make(gm::cpt);
        MatchPlayer& p = add(1, 0, 0);
        p.role = role_captain;
        p.max_health = c[0];
        match->spawn(p, 100);
        EXPECT_EQ(p.health, c[1]) << c[0];
    }
}

TEST_F(Reset, HorrorMode2UndeadSpawnAsTheirClassAndRank)
{
    const struct {
        uint8_t chosen, level, cls;
        uint16_t health;
    } cases[] = {
        {0, 1, 3, 1800}, {4, 1, 3, 1800}, {4, 2, 4, 1980}, {3, 3, 3, 2700}, {6, 1, 6, 1176}};
    for (const auto& c : cases) {
        make(gm::hr2);
        MatchPlayer& p = add(1, 0, 0);
        p.alive = 0;
        p.role = role_zombie;
        p.chosen_class = c.chosen;
        p.level = c.level;
        // He is still choosing when he spawns. The spawn settles his class from choice and rank,
        // so a 4 at rank 1 becomes 3, and closes the choice.
        p.choosing_class = 1;
        match->spawn(p, 100);
        EXPECT_EQ(p.horror_class, c.cls) << int(c.chosen);
        EXPECT_EQ(p.health, c.health) << int(c.chosen);
        EXPECT_EQ(p.choosing_class, 0);
    }
}

TEST_F(Reset, TeamSlayerProtectsEverySpawnAndRagesAfterThreeDeaths)
{
    const struct {
        int32_t streak;
        bool rage;
    } cases[] = {{0, false}, {2, false}, {3, true}, {7, true}};
    // Each spawn is protected for 3 s, to 103. From three deaths on, rage is added for 20 s, to
    // 120, and the streak starts again at 0; a shorter streak is left to grow.
    for (const auto& c : cases) {
        make(gm::ts);
        MatchPlayer& p = add(1, 0, 0);
        p.death_streak = c.streak;
        match->spawn(p, 100);
        EXPECT_EQ(p.spawn_protected_until, 103);
        EXPECT_EQ(p.rage_until, c.rage ? 120 : 0) << c.streak;
        EXPECT_EQ(p.death_streak, c.rage ? 0 : c.streak);
    }
}

TEST_F(Reset, ASpawnInPlaceStandsWhereHeDied)
{
    make(gm::tdm);
    MatchPlayer& p = add(1, 0, 0);
    p.death_position = {{120, 30, -40}, 45};
    // The flag serves one spawn: it takes place and yaw from the death position and is cleared, so
    // the next spawn chooses a point again.
    p.respawn_in_place = 1;
    match->spawn(p, 100);
    EXPECT_EQ(p.respawn_in_place, 0);
    EXPECT_EQ(p.position, (eng::Vec3{120, 30, -40}));
    match->spawn(p, 110); // the next one is an ordinary spawn again
    const auto spawns = rig->recorded(tln::proto::Msg::Spawn);
    ASSERT_EQ(spawns.size(), 2u);
    tln::proto::Spawn sent;
    ASSERT_TRUE(tln::proto::decode_spawn(spawns[0], sent));
    EXPECT_EQ(sent.placed, 1);
    EXPECT_EQ(sent.position, (eng::Vec3{120, 30, -40}));
    EXPECT_EQ(sent.yaw, 45);
    ASSERT_TRUE(tln::proto::decode_spawn(spawns[1], sent));
    EXPECT_EQ(sent.placed, 0);
}

// [SECTION] Host zombies and the late map

TEST_F(Reset, HorrorModeHostsTurnAfterTwentySecondsWhereTheyStand)
{
    test::LogLines lines;
    make(gm::hor);
    // Every soldier has a place and a yaw made from his own id, so the host can be checked against
    // where he stood although he is drawn by chance.
    for (uint32_t i = 1; i <= 9; ++i) {
        MatchPlayer& p = add(i, 1, uint8_t(i));
        p.position = {float(i) * 10, 0, 0};
        p.yaw = float(i);
    }
    match->players.at(9).alive = 0;  // the dead,
    match->players.at(8).loaded = 0; // the loading and
    match->players.at(7).left = 1;   // the gone are no candidates: 6 are
    match->reset_round(100);
    // The reset at 100 set the clock to 120, so at 119.9 nothing may happen yet.
    match->turn_horror_hosts(119.9);
    EXPECT_TRUE(with_role(role_host_zombie).empty());
    match->turn_horror_hosts(120);
    const std::vector<uint32_t> hosts = with_role(role_host_zombie);
    ASSERT_EQ(hosts.size(), 1u);
    const MatchPlayer& host = match->players.at(hosts[0]);
    // Only ids 1 to 6 can be drawn. If the dead, the loading and the gone counted, nine candidates
    // would make two hosts and not one.
    EXPECT_LE(hosts[0], 6u);
    EXPECT_EQ(host.team, 0);
    // The class follows from the body of the soldier's own force. Unlike in Horror Mode 2, he has
    // nothing to choose.
    EXPECT_EQ(host.horror_class, uint8_t(tln::force_body_kind(host.force)));
    EXPECT_EQ(host.health, 1500);
    EXPECT_EQ(host.loadout.weapons[2], knife_weapon());
    EXPECT_EQ(host.loadout.weapons[0], tln::no_weapon);
    EXPECT_EQ(host.position, (eng::Vec3{float(hosts[0]) * 10, 0, 0}));
    // He was turned through a spawn in place, and the flag for it must not remain, or his next
    // return would be where he died.
    EXPECT_EQ(host.respawn_in_place, 0);
    EXPECT_EQ(match->hosts_turned, 1);
    EXPECT_EQ(lines.count(1, "1 host zombie(s) of 6"), 1u);
    tln::proto::Spawn sent;
    const auto spawns = rig->recorded(tln::proto::Msg::Spawn);
    ASSERT_EQ(spawns.size(), 1u);
    ASSERT_TRUE(tln::proto::decode_spawn(spawns[0], sent));
    EXPECT_EQ(sent.placed, 1);
    EXPECT_NEAR(sent.yaw, float(hosts[0]), 0.01f); // the wire rounds the angle
    EXPECT_EQ(sent.team, 0);
    // Once a round.
    match->turn_horror_hosts(200);
    EXPECT_EQ(with_role(role_host_zombie).size(), 1u);
}

TEST_F(Reset, HorrorModeWithOneHumanTriesAgainEveryFiveSeconds)
{
    make(gm::hor);
    add(1, 1, 0);
    MatchPlayer& late = add(2, 1, 1);
    late.alive = 0;
    match->reset_round(100);
    // One living human gives no host, so the clock moves on from 120 to 125. The call at 124 comes
    // too early and must not push it any further.
    match->turn_horror_hosts(120);
    EXPECT_EQ(match->hosts_turned, 0);
    EXPECT_EQ(match->mode_timer, 125);
    match->turn_horror_hosts(124);
    EXPECT_EQ(match->mode_timer, 125);
    // Now there are two candidates, enough for one host at the first try that is due.
    late.alive = 1;
    match->turn_horror_hosts(125);
    EXPECT_EQ(match->hosts_turned, 1);
    EXPECT_EQ(with_role(role_host_zombie).size(), 1u);
    // Eight candidates make two hosts.
    make(gm::hor);
    for (uint32_t i = 1; i <= 8; ++i)
        add(i, 1, uint8_t(i));
    match->reset_round(100);
    match->turn_horror_hosts(120);
    EXPECT_EQ(with_role(role_host_zombie).size(), 2u);
}

TEST_F(Reset, ALateMapBuildsTheObjectsAndKeepsRoles)
{
    // Roles are dealt before there is a map. When it arrives only the objects may be built: a
    // whole reset would deal the roles again, take another captain's turn and cancel the returns
    // that are pending.
    make(gm::ctc);
    add(1, 0, 0);
    add(2, 0, 1);
    MatchPlayer& dead = add(3, 1, 0);
    match->reset_round(100);
    ASSERT_EQ(match->players.at(1).role, role_captain);
    EXPECT_EQ(match->objects_built, 0);
    dead.alive = 0;
    dead.respawn_at = 103;
    match->rebuild_late_map(101); // still no map: nothing
    EXPECT_EQ(dead.respawn_at, 103);

    use_map("destroy", std::string(test::two_spawns()));
    // While the round is over the map is left alone, and the next call in play still finds the
    // objects unbuilt.
    match->state = Match::State::round_over;
    match->rebuild_late_map(101); // not while paused
    EXPECT_EQ(match->objects_built, 0);
    match->state = Match::State::playing;
    match->rebuild_late_map(101);
    EXPECT_EQ(match->objects_built, 1);
    EXPECT_EQ(match->players.at(1).role, role_captain);
    EXPECT_EQ(match->players.at(1).max_health, 1000);
    EXPECT_EQ(match->players.at(2).role, 0);
    EXPECT_EQ(match->captain_turn[0], 1); // the turn is not taken twice
    EXPECT_EQ(dead.respawn_at, 103);      // he still comes back

    // Horror Mode: hosts chosen before the map stay hosts, on their side,
    // and no second set turns.
    make(gm::hor);
    for (uint32_t i = 1; i <= 4; ++i)
        add(i, 1, uint8_t(i));
    match->reset_round(100);
    match->turn_horror_hosts(120);
    const std::vector<uint32_t> hosts = with_role(role_host_zombie);
    ASSERT_EQ(hosts.size(), 1u);
    use_map("", std::string(test::two_spawns()));
    match->rebuild_late_map(121);
    EXPECT_EQ(match->objects_built, 1);
    EXPECT_EQ(with_role(role_host_zombie), hosts);
    EXPECT_EQ(match->players.at(hosts[0]).team, 0);
    EXPECT_EQ(match->players.at(hosts[0]).max_health, 1500);
    EXPECT_EQ(match->hosts_turned, 1);
    match->rebuild_late_map(122); // built: once
    // Well past the 20 s, yet hosts_turned is still 1, so no second host may be drawn.
    match->turn_horror_hosts(200);
    EXPECT_EQ(with_role(role_host_zombie), hosts);

    // Horror Mode 2: the host waiting for his class keeps his wait.
    make(gm::hr2);
    for (uint32_t i = 1; i <= 4; ++i)
        add(i, 1, uint8_t(i));
    match->reset_round(100);
    const std::vector<uint32_t> undead = with_role(role_zombie);
    ASSERT_EQ(undead.size(), 1u);
    // The one box shows that the objects were built, while the host's class choice and his return
    // at 110 go on as before.
    use_map("", std::string(test::two_spawns()) + "<AmmoboxSpawnPos x=\"0\" y=\"0\" z=\"500\"/>\n");
    match->rebuild_late_map(102);
    EXPECT_EQ(of_kind(object_crate).size(), 1u);
    EXPECT_EQ(with_role(role_zombie), undead);
    const MatchPlayer& host = match->players.at(undead[0]);
    EXPECT_EQ(host.team, 0);
    EXPECT_EQ(host.choosing_class, 1);
    EXPECT_EQ(host.respawn_at, 110);
}

// [SECTION] Whole matches as scripted players see them

class ModeMatch : public test::SeatedRig {
protected:
    using Msg = tln::proto::Msg;

    // `count` soldiers in a room of `mode`; in team modes they alternate red
    // and blue in seat order.
    void play(uint8_t mode, size_t count, uint8_t goal = 5)
    {
        // Seats the soldiers, starts the match and marks everyone as loaded by hand, since these
        // players send no load message. One step then takes the match into play. The mode, and
        // map_name if one is wanted, must be settled before this call.
        for (size_t i = 0; i < count; ++i)
            soldier("soldier" + std::to_string(i));
        tln::proto::RoomSettings settings;
        settings.mode = mode;
        settings.goal = goal;
        settings.time_limit = 3;
        settings.max_players = 16;
        if (!map_name.empty()) settings.map = map_name;
        room = start_match(settings, count);
        ASSERT_NE(room, nullptr);
        match = room->match.get();
        for (auto& [id, p] : match->players)
            p.loaded = 1;
        // Match time moves in steps of 0.05 s, so a check waits a little beyond a deadline, 10.2 s
        // for one of 10.
        rig.step_seconds = 0.05;
        rig.step();
        ASSERT_EQ(match->state, Match::State::playing);
    }
    // links[i] is the id of the i-th soldier in the order they were made, which need not be the
    // order of their seats.
    MatchPlayer& nth(size_t i) { return match->players.at(links[i]); }
    // The Spawn messages a player got since `from`, by soldier id.
    static std::map<int32_t, tln::proto::Spawn> spawns(const test::TestPlayer& p, size_t from = 0)
    {
        std::map<int32_t, tln::proto::Spawn> out;
        for (size_t i = from; i < p.received.size(); ++i) {
            tln::proto::Spawn s;
            // Messages of other kinds are expected to fail to decode and are skipped that way. If
            // a soldier spawned more than once, his last spawn is the one kept.
            if (tln::proto::decode_spawn(p.received[i], s)) out[s.id] = s;
        }
        return out;
    }
    // Ends the round at the rig's time and waits 5.2 s, which outlasts the pause between rounds.
    // The spawns of the new round are sent during this wait.
    void next_round(uint8_t winner)
    {
        match->end_round(winner, 0, rig.t);
        pass(5.2);
        ASSERT_EQ(match->state, Match::State::playing);
    }

    // Both belong to the server and are only borrowed here, so they last as long as the room does.
    Room* room = nullptr;
    Match* match = nullptr;
    std::string map_name;
};

TEST_F(ModeMatch, CaptureTheCaptainCaptainsGoRoundTheSeats)
{
    play(gm::ctc, 4, 8);
    std::vector<size_t> red, blue;
    for (size_t i = 0; i < 4; ++i)
        (nth(i).team == 0 ? red : blue).push_back(i);
    ASSERT_EQ(red.size(), 2u);
    ASSERT_EQ(blue.size(), 2u);
    // Captains are taken by seat, so the indexes are put in seat order before the expected captain
    // is looked up.
    auto by_seat = [&](std::vector<size_t>& side) {
        std::sort(side.begin(), side.end(),
                  [&](size_t a, size_t b) { return nth(a).slot < nth(b).slot; });
    };
    by_seat(red);
    by_seat(blue);
    size_t from = 0;
    for (int round = 0; round < 3; ++round) {
        const auto seen = spawns(player(3), from);
        ASSERT_EQ(seen.size(), 4u) << "round " << round + 1;
        for (size_t i = 0; i < 4; ++i) {
            // With two soldiers a side the captain alternates: first seat, second seat, first
            // again in the third round.
            const bool captain = i == red[size_t(round) % 2] || i == blue[size_t(round) % 2];
            EXPECT_EQ(seen.at(int32_t(links[i])).health, captain ? 1000 : 100)
                << "round " << round + 1 << " soldier " << i;
        }
        // Marked before the next round begins, because that round's spawns arrive inside
        // next_round and would otherwise be skipped.
        from = player(3).received.size();
        next_round(uint8_t(round % 2));
    }
}

TEST_F(ModeMatch, CaptainModeCaptainsSpawnWithTheirShare)
{
    play(gm::cpt, 6);
    const auto seen = spawns(player(0));
    ASSERT_EQ(seen.size(), 6u);
    int32_t captains[2] = {0, 0}, health[2] = {0, 0};
    for (size_t i = 0; i < 6; ++i) {
        const tln::proto::Spawn& s = seen.at(int32_t(links[i]));
        EXPECT_EQ(s.team, nth(i).team);
        // Plain soldiers spawn with 100, and a captain has at least 300, so any other health marks
        // a captain.
        if (s.health == 100) continue;
        ++captains[s.team];
        health[s.team] += s.health;
        EXPECT_EQ(nth(i).role, role_captain);
    }
    EXPECT_EQ(captains[0], 1);
    EXPECT_EQ(captains[1], 1);
    // Three soldiers a side bring 3 x 500, and a third of three is one captain, so nobody shares
    // it with him.
    EXPECT_EQ(health[0], 1500); // one captain of three takes the whole share
    EXPECT_EQ(health[1], 1500);
}

TEST_F(ModeMatch, SniperModeLoadoutsReachEveryone)
{
    play(gm::snp, 2);
    // Read from what the second player received, so both his own spawn and the other soldier's
    // show the changed loadout.
    const auto seen = spawns(player(1));
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& [id, s] : seen) {
        EXPECT_EQ(s.loadout.weapons[0], weapon_id("psg1"));
        for (size_t slot = 3; slot < 6; ++slot)
            EXPECT_EQ(s.loadout.weapons[slot], tln::no_weapon);
    }
}

TEST_F(ModeMatch, HorrorModeHostTurnsTwentySecondsIn)
{
    play(gm::hor, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(nth(i).team, 1) << i; // everyone starts human
    const auto first = spawns(player(2));
    ASSERT_EQ(first.size(), 4u);
    for (const auto& [id, s] : first)
        EXPECT_EQ(s.health, 250);
    // The 20 s count from the start of the round, so the end of the wait is taken from there. Up
    // to 19.8 s nobody may spawn again, and by 20.2 the host must have turned.
    const double began = match->round_started_at;
    const size_t from = player(2).received.size();
    pass(19.8);
    EXPECT_TRUE(spawns(player(2), from).empty());
    while (rig.t < began + 20.2)
        rig.step();
    const auto turned = spawns(player(2), from);
    ASSERT_EQ(turned.size(), 1u);
    const tln::proto::Spawn& host = turned.begin()->second;
    EXPECT_EQ(host.health, 1500);
    EXPECT_EQ(host.team, 0);
    EXPECT_EQ(host.placed, 1);
    EXPECT_EQ(host.loadout.weapons[2], knife_weapon());
    EXPECT_EQ(match->players.at(uint32_t(host.id)).role, role_host_zombie);
}

TEST_F(ModeMatch, HorrorMode2HostComesBackAsBossAfterTheChoice)
{
    play(gm::hr2, 4);
    const auto first = spawns(player(0));
    ASSERT_EQ(first.size(), 3u); // the host waits for his class
    for (const auto& [id, s] : first) {
        EXPECT_EQ(s.health, 100);
        EXPECT_EQ(s.team, 1);
    }
    uint32_t host = 0;
    // The host is the one soldier whose spawn was not announced, since he waits for his class; his
    // id is the one missing from the list.
    for (size_t i = 0; i < 4; ++i)
        if (!first.count(int32_t(links[i]))) host = links[i];
    ASSERT_NE(host, 0u);
    EXPECT_EQ(match->players.at(host).team, 0);
    const size_t from = player(0).received.size();
    // Just past the ten seconds of the choice. He chose nothing, so he returns as class 3 with
    // 1800 health.
    pass(10.2);
    const auto later = spawns(player(0), from);
    ASSERT_EQ(later.size(), 1u);
    const tln::proto::Spawn& s = later.begin()->second;
    EXPECT_EQ(uint32_t(s.id), host);
    EXPECT_EQ(s.health, 1800);
    EXPECT_EQ(s.team, 0);
    EXPECT_EQ(s.loadout.weapons[2], knife_weapon());
    EXPECT_EQ(match->players.at(host).horror_class, 3);
}

TEST_F(ModeMatch, AHorrorNewcomerJoinsTheHumansAndSpawnsAsOneNextRound)
{
    play(gm::hor, 4);
    pass(20.2);
    ASSERT_EQ(match->hosts_turned, 1);
    // A fifth soldier takes a seat in the running match and loads.
    test::TestPlayer& late = soldier("late");
    // He joins after a host has turned. The alternation between red and blue must not apply to
    // him, or he would land among the undead.
    server.enter_channel(peer(4), 11);
    std::string why;
    ASSERT_TRUE(server.join_room(peer(4), *room, false, &why)) << why;
    MatchPlayer* newcomer = match->find_player(links[4]);
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(newcomer->team, 1);
    EXPECT_EQ(newcomer->role, role_none);
    // The others were marked as loaded by hand; he reports it himself, and the step after it must
    // set his record, or he would get no spawn in the next round.
    late.send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
    pass(0.5);
    ASSERT_EQ(newcomer->loaded, 1);
    const size_t from = late.received.size();
    next_round(1);
    const auto seen = spawns(late, from);
    ASSERT_TRUE(seen.count(int32_t(links[4])));
    EXPECT_EQ(seen.at(int32_t(links[4])).health, 250);
    EXPECT_EQ(seen.at(int32_t(links[4])).team, 1);
    // Everyone who spawns in the new round is blue, because the reset moves last round's host back
    // before the spawns go out.
    for (const auto& [id, s] : seen)
        EXPECT_EQ(s.team, 1) << id; // last round's host is human again
    EXPECT_EQ(match->hosts_turned, 0);
}

TEST_F(ModeMatch, AMapArrivingLateBuildsTheObjectsAndTheHostStaysAHost)
{
    // The server has no maps when the match begins; the arena comes later,
    // built on the map cache's thread while the round runs.
    map_name = "arena";
    // The map's name is set before play, but the server's cache has no folder yet, so the match
    // begins without a map and builds no objects.
    play(gm::hr2, 4);
    ASSERT_EQ(match->settings.map, "arena");
    ASSERT_EQ(match->map, nullptr);
    EXPECT_EQ(match->objects_built, 0);
    uint32_t host = 0;
    for (const auto& [id, p] : match->players)
        if (p.role == role_zombie) host = id;
    ASSERT_NE(host, 0u);
    // Remembered to show that building the objects moves the host's return neither forward nor
    // back.
    const double host_back = match->players.at(host).respawn_at;

    // Static, so the folder outlives this server and the thread that builds a map from it.
    static test::TempFolder folder;
    ASSERT_TRUE(test::write_arena_folder(folder.path()));
    ASSERT_TRUE(server.maps.set_folder(folder.path()));
    for (int i = 0; i < 2000 && !match->map; ++i) {
        rig.step();
        eng::sleep_for(0.002);
    }
    ASSERT_NE(match->map, nullptr);
    rig.step();
    EXPECT_EQ(match->objects_built, 1);
    size_t crates = 0, girls = 0;
    for (const ModeObject& o : match->objects) {
        crates += o.kind == object_crate;
        girls += o.kind == object_girl;
    }
    // Holds as long as the arena has at most eight ammo boxes, since no more than eight crates are
    // made.
    EXPECT_EQ(crates, match->map->ammo_boxes.size());
    EXPECT_EQ(girls, 1u);
    const MatchPlayer& h = match->players.at(host);
    EXPECT_EQ(h.role, role_zombie);
    EXPECT_EQ(h.team, 0);
    EXPECT_EQ(h.respawn_at, host_back);
    for (const auto& [id, p] : match->players) {
        if (id != host) {
            EXPECT_EQ(p.team, 1) << id;
        }
    }

    // He still comes back as the Boss when his choice ends.
    const size_t from = player(0).received.size();
    // Steps on to just past his return, which is counted from the round's reset and not from the
    // arrival of the map.
    while (rig.t < host_back + 0.2)
        rig.step();
    const auto later = spawns(player(0), from);
    ASSERT_EQ(later.count(int32_t(host)), 1u);
    EXPECT_EQ(later.at(int32_t(host)).health, 1800);
    EXPECT_EQ(later.at(int32_t(host)).team, 0);
}

// The only host kills himself: no undead is left in play, so the humans
// take the round; his leaving afterwards changes nothing, and the next
// round turns new hosts.
TEST_F(ModeMatch, AHorrorHostWhoDiesAndLeavesHandsTheRoundToTheHumans)
{
    play(gm::hor, 4);
    pass(20.2);
    uint32_t host = 0;
    for (const auto& [id, p] : match->players)
        if (p.role == role_host_zombie) host = id;
    ASSERT_NE(host, 0u);
    MatchPlayer& h = match->players.at(host);
    // He is both killer and victim, without a weapon. He was the only undead, so his death alone
    // has to decide the round within the next second.
    match->kill(h, h, tln::no_weapon, 0, rig.t);
    pass(1);
    EXPECT_EQ(match->state, Match::State::round_over);
    EXPECT_EQ(match->blue_score, 1);
    EXPECT_EQ(match->red_score, 0);
    // He leaves during the pause, when the point has already been given. The next round must still
    // begin on time, with its host clock not yet run out.
    match->remove_player(host, false);
    pass(5);
    EXPECT_EQ(match->state, Match::State::playing);
    EXPECT_EQ(match->round, 2);
    EXPECT_EQ(match->hosts_turned, 0);
}

} // namespace
} // namespace tlns
