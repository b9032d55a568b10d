// Map game types from a map's mission word, objects and spawns; the modes a
// map may be played in; horror maps; the pirate ship's cannons.
#include "game/rules/maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/pack/registry.h"
#include "registry_fixture.h"

namespace tln {
namespace {

cv::Map make_map(std::string name, std::string mission, std::vector<cv::MapObject> objects,
                 std::vector<uint8_t> spawn_teams)
{
    cv::Map m;
    m.name = std::move(name);
    m.mission = std::move(mission);
    m.objects = std::move(objects);
    for (uint8_t team : spawn_teams)
        m.spawns.push_back({team, {}, 0});
    return m;
}

const cv::MapObject bomb{"Bomb", "bomb_a"};
const cv::MapObject target{"box", "case"};
const cv::MapObject screen{"prop", "SiloLCD_02"};

TEST(MapGameTypes, MissionKindsFollowTheMissionWordAndWhatTheMapHolds)
{
    const struct {
        const char* label;
        cv::Map map;
        uint8_t mission;
    } cases[] = {
        {"destroy with a bomb", make_map("m", "destroy", {bomb}, {0, 1}), 1},
        {"Destory, lowered, with a bomb", make_map("m", "Destory", {bomb}, {0}), 1},
        {"destory without a bomb", make_map("m", "destory", {target}, {0, 1}), 0},
        {"takeback with an objective and red spawns", make_map("m", "takeback", {target}, {0}), 2},
        {"takeback with blue spawns only", make_map("m", "takeback", {target}, {1, 1}), 0},
        {"takeback whose only object is a silo screen", make_map("m", "takeback", {screen}, {0}),
         0},
        {"escape with red spawns", make_map("m", "ESCAPE", {}, {2}), 3},
        {"escape with blue spawns only", make_map("m", "escape", {}, {1}), 0},
        {"dual with both sides and an objective", make_map("m", "dual", {target}, {0, 1}), 4},
        {"dual without blue spawns", make_map("m", "dual", {target}, {0}), 0},
        {"an unknown word", make_map("m", "siege", {bomb, target}, {0, 1}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map_game_types(c.map).mission, c.mission) << c.label;
}

TEST(MapGameTypes, ObjectsAndSpawnsAreCounted)
{
    const MapGameTypes t = map_game_types(make_map("m", "", {bomb, bomb, screen}, {7}));
    EXPECT_EQ(t.name, "m");
    EXPECT_EQ(t.bombs, 2);
    EXPECT_EQ(t.objectives, 0) << "bombs and silo screens are no objectives";
    EXPECT_EQ(t.red_spawns, 1) << "any team other than 1 is red";
    EXPECT_EQ(t.blue_spawns, 0);
    EXPECT_EQ(map_game_types(make_map("m", "", {target}, {1})).objectives, 1);
}

TEST(MapGameTypes, FlagsByMissionWordAndName)
{
    EXPECT_EQ(map_game_types(make_map("m", "Occupy", {}, {})).occupy, 1);
    EXPECT_EQ(map_game_types(make_map("m", "pirateship", {}, {})).pirate, 1);
    EXPECT_EQ(map_game_types(make_map("m", "deathmatch", {}, {})).deathmatch, 1);
    EXPECT_EQ(map_game_types(make_map("m", "sniper", {}, {})).sniper, 1);
    EXPECT_EQ(map_game_types(make_map("artcenter", "destroy", {}, {})).sniper, 1);
    EXPECT_EQ(map_game_types(make_map("ArtCenter", "", {}, {})).sniper, 0);
}

TEST(MapGameTypes, HorrorMapsByNameAndHorrorModeTwoBySpawnLists)
{
    const struct {
        const char* name;
        bool both_lists;
        uint8_t horror;
        uint8_t horror2;
    } cases[] = {
        {"villagehorror", false, 1, 0},
        {"villagehorror", true, 0, 1},
        {"horror", false, 0, 0}, // not longer than 6 characters
        {"xhorror", false, 1, 0},
        {"VillageHORROR", false, 0, 0}, // the suffix test keeps case
        {"village", true, 0, 1},
    };
    for (const auto& c : cases) {
        cv::Map m = make_map(c.name, "", {}, {});
        if (c.both_lists) {
            m.horror2_undead.push_back({});
            m.horror2_human.push_back({});
        }
        const MapGameTypes t = map_game_types(m);
        EXPECT_EQ(t.horror, c.horror) << c.name << " " << c.both_lists;
        EXPECT_EQ(t.horror2, c.horror2) << c.name << " " << c.both_lists;
    }
    cv::Map one_list = make_map("plain", "", {}, {});
    one_list.horror2_human.push_back({});
    EXPECT_EQ(map_game_types(one_list).horror2, 0);
}

TEST(MapSupportsMode, TheTableOfModes)
{
    MapGameTypes plain_mission;
    plain_mission.mission = 1;
    MapGameTypes plain;
    MapGameTypes sniper;
    sniper.sniper = 1;
    MapGameTypes horror;
    horror.horror = 1;
    horror.mission = 1;
    MapGameTypes horror2;
    horror2.horror2 = 1;
    MapGameTypes occupy;
    occupy.occupy = 1;
    MapGameTypes pirate;
    pirate.pirate = 1;

    const struct {
        const char* label;
        const MapGameTypes& types;
        std::vector<int> modes; // the modes allowed
    } cases[] = {
        {"plain mission map", plain_mission, {0, 1, 2, 4, 5, 7, 8}},
        {"plain map", plain, {1, 2, 4, 5, 7, 8}},
        {"plain sniper map", sniper, {1, 2, 3, 4, 5, 7, 8}},
        {"horror map", horror, {6}},
        {"horror 2 map", horror2, {10}},
        {"occupy map", occupy, {1, 2, 4, 5, 7, 8, 9}},
        {"pirate map", pirate, {7, 11}},
    };
    for (const auto& c : cases)
        for (int mode = 0; mode < 12; ++mode) {
            const bool allowed = std::find(c.modes.begin(), c.modes.end(), mode) != c.modes.end();
            EXPECT_EQ(map_supports_mode(mode, c.types), allowed) << c.label << ", mode " << mode;
        }
    for (int mode : {12, 255, -1})
        EXPECT_FALSE(map_supports_mode(mode, plain_mission)) << mode;
}

TEST(MapSupportsMode, TakebackWithOnlyBlueSpawnsIsNoTeamBattleMap)
{
    EXPECT_FALSE(map_supports_mode(0, map_game_types(make_map("m", "takeback", {target}, {1}))));
    EXPECT_TRUE(map_supports_mode(0, map_game_types(make_map("m", "takeback", {target}, {0}))));
}

TEST(MapCannons, OnlyThePirateShipByItsExactName)
{
    const auto cannons = map_cannons("pirateship");
    ASSERT_EQ(cannons.size(), 6u);
    EXPECT_EQ(cannons[0].position, (eng::Vec3{-1400, 1032, -2050}));
    EXPECT_EQ(cannons[0].facing, (eng::Vec3{-1, 0, 0}));
    EXPECT_EQ(cannons[3].position, (eng::Vec3{-5500, 2.5f, -3500}));
    EXPECT_EQ(cannons[5].facing, (eng::Vec3{-1, 0, 0}));
    EXPECT_TRUE(map_cannons("Pirateship").empty());
    EXPECT_TRUE(map_cannons("pirateship2").empty());
}

class HorrorMaps : public pack::RegistryTest {};

TEST_F(HorrorMaps, BuiltInNamesExactlyThenThePackRegistry)
{
    for (const char* name : {"villagehorror", "nervegashorror", "shanghaihorror", "plasmahorror"})
        EXPECT_TRUE(is_horror_map(name)) << name;
    EXPECT_FALSE(is_horror_map("VillageHorror"));
    EXPECT_FALSE(is_horror_map("missile"));

    pack::PackMap night;
    night.id = "x-abc-crypt";
    night.night = true;
    pack::PackMap day;
    day.id = "x-abc-field";
    pack::registry().maps = {night, day};
    EXPECT_TRUE(is_horror_map("x-abc-crypt"));
    EXPECT_FALSE(is_horror_map("x-abc-field"));
    EXPECT_FALSE(is_horror_map("x-abc-other"));
}

} // namespace
} // namespace tln
