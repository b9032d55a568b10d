// The run fixture (the data scripts/run plays on without a Corvane folder)
// holds every sprite the Inventory, the Character Shop, the force picker
// and the kit's lists and card grids ask for: each tab and button of the
// shop and inventory layouts a sprite of its own (not one blank shared by
// all), a tab with a frame for its selected look; every force's mark; and
// the sprites the kit's widgets draw by name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/atlases.h"
#include "data/document.h"
#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/image.h"
#include "eng/tests/temp_folder.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "ui/social/shop_helpers.h"

namespace {

constexpr int lobby_library = 3;

struct RunFixtureArt : testing::Test {
    static inline std::unique_ptr<engtest::TempFolder> folder;
    static inline std::unique_ptr<cv1::data::GameData> data;
    static inline cv1::data::LobbyAtlases atlases;
    static void SetUpTestSuite()
    {
        folder = std::make_unique<engtest::TempFolder>("fixture-art");
        std::string error;
        ASSERT_TRUE(cvtest::write_run_fixture(folder->path, &error)) << error;
        data = std::make_unique<cv1::data::GameData>();
        ASSERT_TRUE(data->set_root(folder->path));
        ASSERT_TRUE(cv1::data::load_lobby_atlases(atlases, *data));
    }
    static void TearDownTestSuite()
    {
        atlases = {};
        data.reset();
        folder.reset();
    }
    static const cv1::data::AtlasSprite* find(const std::string& name)
    {
        return atlases.find_sprite(eng::to_lower(name));
    }
};

TEST_F(RunFixtureArt, EveryTabAndButtonOfTheShopAndInventoryPagesHasASpriteOfItsOwn)
{
    ASSERT_TRUE(data);
    for (const char* layout : {"PageCharShop", "PageCharacter", "PageWeapon", "PageItem"}) {
        const auto bytes =
            data->read_named(lobby_library, eng::to_lower(std::string(layout) + ".txt"));
        ASSERT_TRUE(bytes) << layout;
        const std::optional<cv1::data::TextNode> page = cv1::data::TextDocument::parse(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        ASSERT_TRUE(page) << layout;
        std::vector<const cv1::data::TextNode*> nodes;
        page->collect("TAB", nodes);
        const size_t tabs = nodes.size();
        page->collect("BUTTON", nodes);
        ASSERT_GT(tabs, 0u) << layout;
        std::set<std::string> seen;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const cv1::data::TextNode& node = *nodes[i];
            const std::string name = node.attribute("UNITTEX");
            const std::string where =
                std::string(layout) + " " + node.type + " " + std::to_string(node.id());
            EXPECT_TRUE(seen.insert(name).second) << where << " shares its sprite " << name;
            const cv1::data::AtlasSprite* s = find(name);
            if (!s) {
                ADD_FAILURE() << where << ": no sprite " << name;
                continue;
            }
            int left = 0, top = 0, right = 0, bottom = 0;
            ASSERT_TRUE(node.rect(left, top, right, bottom)) << where;
            // The tab bar shows the picked tab in the sprite's last frame.
            if (i < tabs) {
                EXPECT_GE(s->bottom - s->top, 2 * (bottom - top))
                    << where << ": " << name << " has one frame";
            }
        }
    }
}

TEST_F(RunFixtureArt, EveryForceHasItsMark)
{
    for (const tln::ForceInfo& force : tln::forces())
        EXPECT_TRUE(find(tln::force_mark_sprite(force)))
            << force.name << ": no " << tln::force_mark_sprite(force);
}

TEST_F(RunFixtureArt, TheSpritesTheKitsWidgetsDrawByName)
{
    const struct {
        const char* sprite;
        const char* drawn_by;
    } cases[] = {
        {"list_selected_1", "a list's picked row"},
        {"bg_gray_1", "an arrow selector's ground"},
        {"m_left_1", "an arrow selector's left arrow"},
        {"m_right_1", "an arrow selector's right arrow"},
        {"trackbar", "a trackbar's knob"},
        {"scroll_up_button_1", "a scroll column, a card grid, an upward combo box"},
        {"scroll_down_button_1", "a scroll column, a card grid, a combo box"},
        {"item_bottom_1", "a card grid's plate"},
        {"buy_1", "a card's Buy"},
        {"view_1", "a card's View"},
        {"using_1", "a card's Use"},
        {"sell_1", "a card's Sell"},
        {"repair_1", "a card's and the kit place's Repair"},
        {"durability_bar_1", "a weapon's condition"},
        {"value_bottom_1", "the condition bar's trough"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(find(c.sprite)) << c.drawn_by << ": no " << c.sprite;
}

} // namespace

// A dialog's title bar stretches this sprite across its whole width under
// the title, so any mark drawn in it shows through every title bar; only
// the fixture's rim, one pixel round each sprite, may differ.
TEST_F(RunFixtureArt, TheDialogTitleBackdropIsOnePlainColour)
{
    ASSERT_TRUE(data);
    const cv1::data::AtlasSprite* s = find("title_box_1");
    ASSERT_NE(s, nullptr);
    ASSERT_LT(s->sheet, atlases.sheets.size());
    const auto bytes = data->read_named(lobby_library, eng::to_lower(atlases.sheets[s->sheet].file));
    ASSERT_TRUE(bytes) << atlases.sheets[s->sheet].file;
    eng::Image sheet;
    std::string error;
    ASSERT_TRUE(eng::decode_image(bytes->data(), bytes->size(), sheet, &error)) << error;
    ASSERT_TRUE(s->left + 2 < s->right && s->top + 2 < s->bottom);
    ASSERT_LE(uint32_t(s->right), sheet.width);
    ASSERT_LE(uint32_t(s->bottom), sheet.height);
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = &sheet.pixels[(size_t(y) * sheet.width + size_t(x)) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    const uint32_t first = pixel(s->left + 1, s->top + 1);
    int differing = 0;
    for (int y = s->top + 1; y + 1 < s->bottom; ++y)
        for (int x = s->left + 1; x + 1 < s->right; ++x) differing += pixel(x, y) != first;
    EXPECT_EQ(differing, 0);
}
