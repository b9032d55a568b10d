// Maps: the list, canonical names, the three load parts, the world script
// and the brightness of the map's pictures, on the fixture folder.
#include <gtest/gtest.h>

#include <cmath>

#include "data/map.h"
#include "data/tests/data_test_util.h"
#include "eng/image.h"

namespace {

using namespace cvtest;

using MapTest = FixtureTest;

TEST(MapNameTest, CanonicalNames)
{
    struct Case {
        const char* key;
        const char* name;
    };
    // A map's name is its file name without cv_m_ and the last extension, so cv_m_a.b.map gives
    // a.b. Folders are ignored except a leading x/pk1, which becomes the x-pk1- prefix.
    const Case cases[] = {
        {"cv_m_missile/cv_m_missile.map", "missile"},
        {"ground/cv_m_pirateship/cv_m_pirateship.map", "pirateship"},
        {"x/pk1/ground/cv_m_dock/cv_m_dock.map", "x-pk1-dock"},
        {"x/pk1/cv_m_dock.map", "x-pk1-dock"},
        {"cv_m_a.b.map", "a.b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cv::canonical_map_name(c.key), c.name) << c.key;
}

TEST_F(MapTest, ListsEveryMapInKeyOrderWithItsScriptFlag)
{
    // Loose files join the area library, and these two have no .xml beside them, which is what
    // gives them flag 0.
    ASSERT_TRUE(write_file(folder + "/area/x/pk1/ground/cv_m_dock/cv_m_dock.map", "MAP"));
    ASSERT_TRUE(write_file(folder + "/area/cv_m_noscript/cv_m_noscript.map", "MAP"));
    ASSERT_TRUE(data.set_root(folder));
    std::vector<std::string> got;
    for (const cv::MapListEntry& m : cv::list_maps(data))
        got.push_back(m.name + "|" + m.file + "|" + m.title + "|" + std::to_string(m.flag));
    // Order follows the file key, not the name: cv_m_ comes before ground/ and x/ comes last, so
    // shanghai precedes pirateship. A title leaves off the pack prefix that the name carries, as
    // x-pk1-dock and dock show.
    EXPECT_EQ(got,
              (std::vector<std::string>{
                  "missile|cv_m_missile/cv_m_missile.map|missile|1",
                  "noscript|cv_m_noscript/cv_m_noscript.map|noscript|0",
                  "shanghai|cv_m_shanghai/cv_m_shanghai.map|shanghai|1",
                  "pirateship|ground/cv_m_pirateship/cv_m_pirateship.map|pirateship|1",
                  "villagehorror|ground/cv_m_villagehorror/cv_m_villagehorror.map|villagehorror|1",
                  "x-pk1-dock|x/pk1/ground/cv_m_dock/cv_m_dock.map|dock|0",
              }));
}

TEST_F(MapTest, ScriptPartReadsSpawnsObjectsLightsAndLamps)
{
    std::string error;
    // The parts number is a set of bits: 4 reads the script, 2 adds the collision geometry and 1
    // the visuals with their textures. With 4 alone, the geometry, collision and visuals checked
    // at the end stay empty.
    const auto map = cv::load_map(data, "missile", 4, &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->name, "missile");
    EXPECT_EQ(map->mission, "destroy");
    EXPECT_EQ(map->loading_picture, "cv_l_missile.jpg");
    std::vector<std::string> spawns;
    // The team number leads each string, so one comparison covers team, name and order.
    for (const cv::MapSpawn& s : map->spawns)
        spawns.push_back(std::to_string(s.team) + s.name);
    // Red, blue, personal, each in script order: the personal ones are
    // numbered as the script lists them.
    std::vector<std::string> expected = {"0red_1", "0red_2", "1blue_1"};
    for (int i = 1; i <= 24; ++i)
        expected.push_back("2solo_" + std::to_string(i));
    EXPECT_EQ(spawns, expected);
    EXPECT_EQ(map->spawns[1].position, (eng::Vec3{-400, 0, 60}));
    EXPECT_FLOAT_EQ(map->spawns[2].yaw, 270.0f);
    ASSERT_EQ(map->objects.size(), 2u);
    EXPECT_EQ(map->objects[0].kind, "bomb");
    EXPECT_EQ(map->objects[0].name, "bomb_a");
    EXPECT_EQ(map->objects[0].angles, (eng::Vec3{0, 45, 0}));
    EXPECT_EQ(map->objects[1].sector, "B");
    ASSERT_EQ(map->evacuations.size(), 1u);
    EXPECT_EQ(map->evacuations[0].blue, 1);
    EXPECT_FLOAT_EQ(map->evacuations[0].radius, 120.0f);
    ASSERT_EQ(map->water_marks.size(), 1u);
    EXPECT_EQ(map->water_marks[0].name, "pool");
    EXPECT_EQ(map->npc_spawns.size(), 1u);
    EXPECT_EQ(map->ammo_boxes.size(), 1u);
    EXPECT_EQ(map->sun, (eng::Vec3{-0.3f, -0.9f, 0.3f}));
    EXPECT_EQ(map->sun_travel, (eng::Vec3{-0.2f, -0.95f, 0.2f}));
    EXPECT_FLOAT_EQ(map->light[0], 0.8f);
    EXPECT_FLOAT_EQ(map->light[5], 0.6f);
    ASSERT_EQ(map->lamps.size(), 4u);
    EXPECT_EQ(map->lamps[0].color, 0xFF8040u);
    EXPECT_EQ(map->lamps[2].color, 0xFFFFFFu);
    EXPECT_EQ(map->lamps[0].direction, (eng::Vec3{0, -1, 0}));
    EXPECT_EQ(map->lamps[3].beam, 1);
    // The direction is stored at unit length: equal parts down and along +z give 1 / sqrt(2),
    // about 0.7071 each. NEAR allows for rounding in that step.
    EXPECT_NEAR(map->lamps[3].direction.y, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(map->lamps[3].direction.z, std::sqrt(0.5f), 1e-5f);
    ASSERT_EQ(map->zones.size(), 1u);
    EXPECT_EQ(map->zones[0].active, 1);
    EXPECT_TRUE(map->geometry.vertices.empty());
    EXPECT_FALSE(map->collision);
    EXPECT_FALSE(map->visuals);
}

TEST_F(MapTest, ServerAndClientPartsShareTheCollision)
{
    std::string error;
    const auto server = cv::load_map(data, "missile", 6, &error);
    ASSERT_TRUE(server) << error;
    const auto client = cv::load_map(data, "MISSILE", 7, &error);
    ASSERT_TRUE(client) << error;
    EXPECT_EQ(server->geometry.vertices.size(), 8u);
    EXPECT_EQ(server->geometry.indices.size(), 12u);
    // Twelve indices make four triangles, and layers holds one value for each: two triangles of
    // layer 8, two of layer 10.
    EXPECT_EQ(server->geometry.layers, (std::vector<uint8_t>{8, 8, 10, 10}));
    // Both sides must collide with the same geometry, so asking for visuals may not change it or
    // its order.
    EXPECT_EQ(client->geometry.vertices, server->geometry.vertices);
    EXPECT_EQ(client->geometry.indices, server->geometry.indices);
    EXPECT_EQ(client->geometry.layers, server->geometry.layers);
    ASSERT_TRUE(server->collision);
    EXPECT_FALSE(server->visuals);
    EXPECT_TRUE(server->textures.empty());
    EXPECT_EQ(server->spawns.size(), client->spawns.size());

    ASSERT_TRUE(client->visuals);
    ASSERT_EQ(client->textures.size(), 2u);
    EXPECT_EQ(client->textures[1].key, "texture/wall.tga");
    EXPECT_EQ(client->lamps.size(), 4u);

    // The ladder face is the layer 10 the movement rules climb.
    eng::Vec3 normal;
    EXPECT_TRUE(client->collision->layer_wall_normal({490, 100, 0}, {20, 20, 20}, 10, normal));
    EXPECT_EQ(server->bounds_min, (eng::Vec3{-500, 0, -500}));
    EXPECT_EQ(server->bounds_max, (eng::Vec3{500, 300, 500}));
}

TEST_F(MapTest, MapWithoutVisualsStillLoads)
{
    std::string error;
    // Visuals are asked for, but this map has no .wld file; absence is accepted and leaves visuals
    // null, whereas a damaged file is refused in FailuresNameTheFile.
    const auto map = cv::load_map(data, "pirateship", 7, &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->mission, "pirateship");
    EXPECT_FALSE(map->geometry.vertices.empty());
    EXPECT_FALSE(map->visuals);
    EXPECT_TRUE(map->textures.empty());
    EXPECT_TRUE(map->lamps.empty());
    EXPECT_EQ(map->sun, (eng::Vec3{-0.35f, -0.85f, 0.4f})); // the match world's default
    // -1 means no picture could be measured, which keeps it apart from a true brightness of 0 or
    // more.
    EXPECT_FLOAT_EQ(cv::load_map_textures(data, *map), -1.0f);
}

TEST_F(MapTest, HorrorMapHasBothUndeadLists)
{
    const auto map = cv::load_map(data, "villagehorror", 4);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->horror2_undead.size(), 2u);
    ASSERT_EQ(map->horror2_human.size(), 1u);
    EXPECT_EQ(map->horror2_undead[1].name, "z2");
    EXPECT_EQ(map->horror2_human[0].team, 1);
    EXPECT_EQ(map->spawns.size(), 1u);
}

TEST_F(MapTest, FailuresNameTheFile)
{
    ASSERT_TRUE(
        write_file(folder + "/area/ground/cv_m_pirateship/cv_m_pirateship.wld", "CORVANE WORLD"));
    ASSERT_TRUE(write_file(folder + "/area/cv_m_bare/cv_m_bare.map", "MAP"));
    ASSERT_TRUE(write_file(folder + "/area/cv_m_bare/cv_m_bare.xml", "<World/>"));
    ASSERT_TRUE(write_file(folder + "/area/cv_m_cut/cv_m_cut.map", "MAP"));
    ASSERT_TRUE(
        write_file(folder + "/area/cv_m_cut/cv_m_cut.xml", "<World><Lamp x=\"1e99\"/></World>"));
    ASSERT_TRUE(data.set_root(folder));
    struct Case {
        const char* map;
        int parts;
        const char* error;
    };
    // Messages begin with the key of the file at fault, or with the name asked for when no map
    // matches. In the cut map 1e99 is a valid number in text but exceeds a float's range of about
    // 3.4e38, so it is refused rather than stored as infinity.
    const Case cases[] = {
        {"pirateship", 7,
         "ground/cv_m_pirateship/cv_m_pirateship.wld: bad magic (this file's Corvane layout is not "
         "supported yet)"},
        {"bare", 6, "cv_m_bare/cv_m_bare_c.cft: entry not found"},
        {"cut", 4, "cv_m_cut/cv_m_cut.xml: malformed record (Lamp x)"},
        {"nowhere", 4, "nowhere: no map of that name in the area library"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(cv::load_map(data, c.map, c.parts, &error)) << c.map;
        EXPECT_EQ(error, c.error);
    }
    // Parts not requested cannot fail the load: 6 leaves out bit 1, so the bad .wld does not
    // matter, and 4 does without the .cft that bare lacks.
    EXPECT_TRUE(cv::load_map(data, "pirateship", 6)); // no visuals asked for
    EXPECT_TRUE(cv::load_map(data, "bare", 4));
}

TEST(WorldScriptTest, BadTextIsRefusedWithTheFileAndLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"<World>\n<Sun x=\"1\">\n", "w.xml: parse error at line 3"},
        {"<World><Sun x=\"north\"/></World>", "w.xml: malformed record (Sun x)"},
        {"<World><Light values=\"1 2 nan\"/></World>", "w.xml: malformed record (Light values)"},
        {"<World><Lamp color=\"0x1000000\"/></World>", "w.xml: malformed record (Lamp color)"},
        {"<World><SpawnPersonal yaw=\"inf\"/></World>",
         "w.xml: malformed record (SpawnPersonal yaw)"},
    };
    for (const Case& c : cases) {
        cv::Map map;
        std::string error;
        EXPECT_FALSE(cv::read_world_script(c.text, "w.xml", map, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(MapTest, TextureBrightnessSamplesEveryFourthPixelOfEveryFourthRow)
{
    eng::Image probe;
    probe.width = 4;
    probe.height = 4;
    probe.pixels.assign(4 * 4 * 4, 255); // white, but only pixel (0, 0) is sampled
    // Only these three bytes differ from white, so any extra pixel sampled would raise the result.
    probe.pixels[0] = 200;
    probe.pixels[1] = 100;
    probe.pixels[2] = 50;
    eng::Image dark = probe;
    // i counts bytes, four to a pixel; the fourth, alpha, stays 255.
    for (size_t i = 0; i < dark.pixels.size(); i += 4)
        dark.pixels[i] = dark.pixels[i + 1] = dark.pixels[i + 2] = 5; // 0.0196
    // PNG is lossless, so the exact pixel values survive the trip through the library.
    const auto png = eng::encode_png(probe);
    const auto dark_png = eng::encode_png(dark);
    ASSERT_TRUE(
        write_file(folder + "/area/texture/probe.png", std::string(png.begin(), png.end())));
    ASSERT_TRUE(write_file(folder + "/area/texture/dark.png",
                           std::string(dark_png.begin(), dark_png.end())));
    ASSERT_TRUE(data.set_root(folder));

    cv::Map map;
    map.textures = {{area, "texture/probe.png"}};
    // The weighted sum is 59.8 + 58.7 + 5.7 = 124.2, so the result is 2 * 124.2 / 255, about
    // 0.974.
    const float expected = 2.0f * (0.299f * 200 + 0.587f * 100 + 0.114f * 50) / 255.0f;
    EXPECT_NEAR(cv::load_map_textures(data, map), expected, 1e-5f);
    // One picture is too dark to count and the other does not exist; neither stops the call, and
    // with nothing left to average the answer is -1.
    map.textures = {{area, "texture/dark.png"}, {area, "texture/missing.png"}};
    EXPECT_FLOAT_EQ(cv::load_map_textures(data, map), -1.0f);

    // The fixture's missile: two uniform 8 x 8 pictures, four samples each.
    const auto missile = cv::load_map(data, "missile", 7);
    ASSERT_TRUE(missile);
    const float ground = (0.299f * 0x20 + 0.587f * 0x70 + 0.114f * 0x40) / 255.0f;
    const float wall = (0.299f * 0xC0 + 0.587f * 0x80 + 0.114f * 0x80) / 255.0f;
    // The result is twice the mean of the two pictures, and twice a mean of two equals their sum:
    // about 0.324 + 0.577 = 0.901.
    EXPECT_NEAR(cv::load_map_textures(data, *missile), ground + wall, 1e-5f);
}

} // namespace
