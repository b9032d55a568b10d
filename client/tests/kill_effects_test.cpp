// The kill-effect table: its text format (blocks, defaults, indexes,
// quoting, comments, texture names checked against the menu library), the
// two lookups, the built-in set and the two log lines of loading.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "client/world/hud/kill_effects.h"
#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

namespace {

using tln::KillEffectTable;

struct KillTable : testing::Test {
    engtest::TempFolder tmp{"kill-effects"};
    cv1::data::GameData data;
    std::mutex log_mutex;
    std::vector<std::pair<int, std::string>> log;

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(data.set_root(tmp.path));
        eng::set_log_sink([this](int level, const std::string& text) {
            std::lock_guard<std::mutex> lock(log_mutex);
            log.push_back({level, text});
        });
    }
    void TearDown() override { eng::set_log_sink(nullptr); }

    void menu_holds(const std::vector<cvtest::FixtureFile>& files)
    {
        ASSERT_TRUE(cvtest::write_plain_archive(tmp.path + "/menu/m00.cvf", files));
        ASSERT_TRUE(data.set_root(tmp.path));
    }
    bool parse(KillEffectTable& table, const std::string& text)
    {
        return tln::parse_kill_effects(table, text.data(), text.size(), &data);
    }
    int logged(int level, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(log_mutex);
        int n = 0;
        for (const auto& [l, t] : log) n += l == level && t == text;
        return n;
    }
};

const char* const example = "[BASIC]\n"
                            "SHOW_TIME = 2.5\n"
                            "[END]\n"
                            "[A]\n"
                            "INDEX = 3\n"
                            "TEXTURE = inf\\killeffect\\Icon Head.TGA\n"
                            "[END]\n"
                            "<HEADSHOT>\n"
                            "IMAGE_INDEX = 3\n"
                            "<END>\n";

TEST_F(KillTable, DefaultsIndexAndTextureNameInEitherSpelling)
{
    struct Case {
        const char* in_library;
        const char* texture; // "" when neither form is there
    } cases[] = {
        {"inf\\killeffect\\icon head.tga", "inf/killeffect/icon head.tga"},
        {"inf\\killeffect\\icon_head.tga", "inf/killeffect/icon_head.tga"},
        {"inf\\killeffect\\other.tga", ""},
    };
    for (const Case& c : cases) {
        menu_holds({{c.in_library, "x"}});
        KillEffectTable table;
        ASSERT_TRUE(parse(table, example)) << c.in_library;
        ASSERT_EQ(table.pictures.size(), 4u);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(table.pictures[size_t(i)].textures.empty());
        const tln::KillImage& p = table.pictures[3];
        EXPECT_EQ(p.show_time, 2.5f);
        EXPECT_EQ(p.x, 0.5f);
        EXPECT_EQ(p.y, 0.28f);
        EXPECT_EQ(p.width, 94.0f);
        EXPECT_EQ(p.height, 94.0f);
        EXPECT_EQ(p.fade_out_time, 0.1f);
        EXPECT_EQ(p.fade_state, 2);
        if (*c.texture) {
            EXPECT_EQ(p.textures, std::vector<std::string>{c.texture});
        } else {
            EXPECT_TRUE(p.textures.empty());
            EXPECT_EQ(logged(2, "Kill effects: inf/killeffect/icon_head.tga is named by the table "
                                "and not in the archive"),
                      1);
        }
        ASSERT_EQ(table.effects.size(), 1u);
        EXPECT_EQ(table.effects[0].code, "HEADSHOT");
        EXPECT_EQ(table.effects[0].image_index, 3);
        EXPECT_EQ(table.effects[0].text_index, -1);
        EXPECT_EQ(table.effects[0].sound_kind, -1);
        EXPECT_EQ(table.effects[0].sound, -1);
    }
}

TEST_F(KillTable, IndexesNumbersCountsAndComments)
{
    const std::string effect = "<E>\nIMAGE_INDEX = 1\n<END>\n";
    struct Case {
        std::string text;
        size_t pictures;
        int32_t image_index; // of the effect "E", or of the first effect
        float x;             // of the last picture
    } cases[] = {
        {"[P]\nINDEX = 512\n[END]\n" + effect, 0, 1, 0},
        {"[P]\nINDEX = 511\nX_POS = 0.7\n[END]\n" + effect, 512, 1, 0.7f},
        {"[P]\nINDEX = 0\nX_POS = \"1.5\"\n[END]\n" + effect, 1, 1, 1.5f},
        {"[P]\nINDEX = 0\n[END]\n<E>\nIMAGE_INDEX = 4\nIMAGE_COUNT = 0\n<END>\n", 1, -1, 0.5f},
        {"[P]\nINDEX = 0\n[END]\n<E>\nIMAGE_COUNT = 0\nIMAGE_INDEX = 4\n<END>\n", 1, 4, 0.5f},
        // Numbers beyond every range: no undefined conversion, the block dropped.
        {"[P]\nINDEX = nan\n[END]\n" + effect, 0, 1, 0},
        {"[P]\nINDEX = inf\n[END]\n" + effect, 0, 1, 0},
        {"[P]\nINDEX = 1e30\n[END]\n" + effect, 0, 1, 0},
        {"[P]\nINDEX = -1\n[END]\n" + effect, 0, 1, 0},
        {"[P]\nINDEX = 1e300\n[END]\n" + effect, 0, 1, 0},
        {"[P]\nINDEX = 2.9\n[END]\n" + effect, 3, 1, 0.5f},
        {"[P]\nINDEX = 0\n[END]\n<E>\nIMAGE_INDEX = 1e30\n<END>\n", 1, INT32_MAX, 0.5f},
        {"[P]\nINDEX = 0\n[END]\n<E>\nIMAGE_INDEX = -inf\n<END>\n", 1, INT32_MIN, 0.5f},
        {"[P]\nINDEX = 0\n[END]\n<E>\nIMAGE_INDEX = 4\nIMAGE_COUNT = nan\n<END>\n", 1, -1, 0.5f},
        // A block comment of three lines hides all three; one on a key
        // line's end is part of its value, which converts as far as it goes.
        {"[P]\nINDEX = 0\n/* X_POS = 0.9\nX_POS = 0.8\nX_POS = 0.7 */ X_POS = 0.6\n[END]\n" + effect,
         1, 1, 0.5f},
        {"[P]\nINDEX = 0\nX_POS = 0.3 /* a note */\n[END]\n" + effect, 1, 1, 0.3f},
        {"[P]\nINDEX = 0\n// X_POS = 0.9\n[END]\n" + effect, 1, 1, 0.5f},
        // A header while a block is open abandons it; so do a mismatched END
        // and the end of the text.
        {"[P]\nINDEX = 0\n[Q]\n[END]\n" + effect, 0, 1, 0},
        {"[P]\nINDEX = 0\n<END>\n[END]\n" + effect, 0, 1, 0},
        {"[P]\nINDEX = 0\n[END]\n<E>\nIMAGE_INDEX = 1\n[END]\n<END>\n<F>\n<END>\n", 1, -1, 0.5f},
        {"  [P]\t\r\n INDEX = 0 \r\n[END]\r\n" + effect + "[P]\nINDEX = 5\n", 1, 1, 0.5f},
    };
    for (const Case& c : cases) {
        KillEffectTable table;
        parse(table, c.text);
        EXPECT_EQ(table.pictures.size(), c.pictures) << c.text;
        ASSERT_FALSE(table.effects.empty()) << c.text;
        EXPECT_EQ(table.effects[0].image_index, c.image_index) << c.text;
        if (c.pictures) {
            EXPECT_NEAR(table.pictures.back().x, c.x, 1e-6f) << c.text;
        }
    }
}

TEST_F(KillTable, FindIsExactAndImageIsRangeChecked)
{
    KillEffectTable table;
    ASSERT_TRUE(parse(table, example));
    EXPECT_EQ(table.find("HEADSHOT", 8), &table.effects[0]);
    EXPECT_EQ(table.find("headshot", 8), nullptr);
    EXPECT_EQ(table.find("HEADSHOTS", 9), nullptr);
    EXPECT_EQ(table.find("HEAD", 4), nullptr);
    EXPECT_EQ(table.image(3), &table.pictures[3]);
    EXPECT_EQ(table.image(4), nullptr);
    EXPECT_EQ(table.image(-1), nullptr);
    EXPECT_EQ(tln::kill_texture_name(" Inf\\KillEffect\\A B.TGA\t", 25), "inf/killeffect/a b.tga");
}

TEST_F(KillTable, LoadsTheClientsTextOnceAndSaysSo)
{
    KillEffectTable table;
    tln::load_kill_effects(table, &data);
    EXPECT_TRUE(table.loaded);
    ASSERT_EQ(table.effects.size(), 1u);
    ASSERT_EQ(table.pictures.size(), 2u);
    EXPECT_EQ(table.pictures[0].textures,
              std::vector<std::string>{"inf/killeffect/icon_head.tga"});
    EXPECT_EQ(table.pictures[1].show_time, 2.0f); // from the defaults block
    EXPECT_EQ(table.pictures[1].y, 0.18f);
    EXPECT_EQ(logged(1, "Kill effects: 1 effects, 2 pictures from the client's killimage.txt"), 1);
}

TEST_F(KillTable, AMissingOrHalfTextGivesTheBuiltInSet)
{
    const char* const warning = "Kill effects: killimage.txt did not read; using the built-in set";
    struct Case {
        const char* text; // null: no file
    } cases[] = {{nullptr}, {"<HEADSHOT>\nIMAGE_INDEX = 0\n<END>\n"}, {"[P]\nINDEX = 0\n[END]\n"},
                 {""}};
    int n = 0;
    for (const Case& c : cases) {
        if (c.text) menu_holds({{"inf\\killeffect\\killimage.txt", c.text}});
        else menu_holds({{"inf\\other.txt", "x"}});
        KillEffectTable table;
        tln::load_kill_effects(table, &data);
        EXPECT_EQ(logged(2, warning), ++n);
        ASSERT_EQ(table.effects.size(), 7u);
        ASSERT_EQ(table.pictures.size(), 14u);
    }
    KillEffectTable table;
    tln::load_kill_effects(table, nullptr);
    const char* const codes[] = {"HEADSHOT",  "KNIFEKILL", "GRENADEKILL",
                                 "DOUBLEKILL", "MULTIKILL", "TASKMERE",
                                 "REVENGEKILL_CENTERIMAGE"};
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(table.effects[k].code, codes[k]);
        EXPECT_EQ(table.effects[k].image_index, int32_t(2 * k));
        EXPECT_EQ(table.effects[k].text_index, int32_t(2 * k + 1));
        const tln::KillImage& words = table.pictures[2 * k + 1];
        EXPECT_EQ(words.y, 0.18f);
        EXPECT_EQ(words.width, 200.0f);
        EXPECT_EQ(words.height, 40.0f);
        EXPECT_EQ(words.fade_state, 2);
    }
    const tln::KillImage& head = table.pictures[0];
    EXPECT_EQ(head.fade_state, 7);
    EXPECT_EQ(head.width, 100.0f);
    ASSERT_EQ(head.textures.size(), 5u);
    EXPECT_EQ(head.textures[0], "inf/killeffect/icon_headshot1.tga");
    EXPECT_EQ(head.textures[4], "inf/killeffect/icon_headshot5.tga");
    const tln::KillImage& taskmere = table.pictures[10];
    EXPECT_EQ(taskmere.fade_state, 2);
    EXPECT_EQ(taskmere.width, 352.0f);
    EXPECT_EQ(taskmere.textures, std::vector<std::string>{"inf/killeffect/icon_taskmere.tga"});
    EXPECT_EQ(table.pictures[13].textures,
              std::vector<std::string>{"inf/killeffect/text_revengekill.tga"});
    EXPECT_EQ(table.find("WALLSHOT", 8), nullptr);
}

} // namespace
