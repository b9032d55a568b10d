/*
 * Checks how the atlas documents of the lobby are merged into one set of sheets and sprites, and
 * how sprites are then found by name. A sprite refers to its sheet by index, so the two lists
 * belong together and a sprite whose sheet cannot be resolved is dropped. Tests that change the
 * lobby folder set the data root again before loading, so that the new files are seen.
 */
#include "data/atlases.h"

#include <gtest/gtest.h>

#include "data/tests/data_test_util.h"

namespace {

using namespace cv1::data;
using namespace cvtest;

using Atlases = FixtureTest;

TEST_F(Atlases, LoadsTheSheetsAndSpritesOfTheAtlasDocuments)
{
    LogCapture log;
    LobbyAtlases atlases;
    ASSERT_TRUE(load_lobby_atlases(atlases, data));
    ASSERT_EQ(atlases.sheets.size(), 8u); // "main", the pages', the kit's five and the lobby page's
    // The sheet is searched by name, so the test does not depend on the order of the documents.
    // The index found is compared with the sprite's sheet below.
    size_t main_sheet = 0;
    while (main_sheet < atlases.sheets.size() && atlases.sheets[main_sheet].name != "main")
        ++main_sheet;
    ASSERT_LT(main_sheet, atlases.sheets.size());
    EXPECT_EQ(atlases.sheets[main_sheet].file, "sheet_main.png");
    EXPECT_TRUE(data.read_named(lobby, atlases.sheets[main_sheet].file));
    EXPECT_EQ(atlases.sprites.size(), 95u);
    EXPECT_TRUE(log.any_containing("CV: lobby atlases: 8 sheets, 95 sprites"));

    const AtlasSprite* ok = atlases.find_sprite("btn_ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->sheet, main_sheet);
    EXPECT_EQ(ok->left, 0);
    EXPECT_EQ(ok->top, 0);
    EXPECT_EQ(ok->right, 32);
    EXPECT_EQ(ok->bottom, 96);
    EXPECT_EQ(atlases.find_sprite("BTN_OK"), nullptr); // callers lower-case the name
    EXPECT_EQ(atlases.find_sprite("nothing"), nullptr);
}

TEST_F(Atlases, ASheetNamePicksAmongSpritesOfTheSameName)
{
    // Only the first sprite survives: "extra" matches the sheet "Extra" despite the case,
    // "nowhere" is no sheet, and the last RECT has three numbers instead of four. That gives 8 + 1
    // sheets and 95 + 1 sprites.
    ASSERT_TRUE(write_file(folder + "/lobby/second.atlas.txt",
                           "SHEET { NAME Extra; FILE extra.png }\n"
                           "SPRITE { NAME BTN_OK; SHEET extra; RECT 1 2 3 4 }\n"
                           "SPRITE { NAME lost; SHEET nowhere; RECT 1 2 3 4 }\n"
                           "SPRITE { NAME norect; SHEET extra; RECT 1 2 3 }\n"));
    ASSERT_TRUE(data.set_root(folder));
    LobbyAtlases atlases;
    ASSERT_TRUE(load_lobby_atlases(atlases, data));
    EXPECT_EQ(atlases.sheets.size(), 9u);
    EXPECT_EQ(atlases.sprites.size(), 96u); // "lost" and "norect" are dropped

    const AtlasSprite* first = atlases.find_sprite("btn_ok");
    // The sheet name may be in any case. A sheet that does not exist is no error: the search falls
    // back to the first sprite of that name.
    const AtlasSprite* on_extra = atlases.find_sprite("btn_ok", "EXTRA");
    const AtlasSprite* on_missing = atlases.find_sprite("btn_ok", "none");
    ASSERT_TRUE(first && on_extra && on_missing);
    EXPECT_EQ(atlases.sheets[first->sheet].name, "main");
    EXPECT_EQ(atlases.sheets[on_extra->sheet].name, "Extra");
    EXPECT_EQ(on_extra->right, 3);
    EXPECT_EQ(on_missing, first);
}

TEST_F(Atlases, WithoutAtlasDocumentsTheLoadFailsAndLeavesTheSetEmpty)
{
    LobbyAtlases atlases;
    // The set is filled first, so the failed load below has something to clear. Stale sprites
    // would otherwise point into a sheet list that is gone.
    ASSERT_TRUE(load_lobby_atlases(atlases, data));
    // Every lobby archive carries atlas documents of its own.
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/lobby"))
        if (entry.path().extension() == ".mrg") std::filesystem::remove(entry.path());
    ASSERT_TRUE(write_file(folder + "/lobby/bad.atlas.txt", "SHEET {\n"));
    ASSERT_TRUE(data.set_root(folder));
    LogCapture log;
    EXPECT_FALSE(load_lobby_atlases(atlases, data));
    EXPECT_TRUE(atlases.sheets.empty());
    EXPECT_TRUE(atlases.sprites.empty());
    EXPECT_TRUE(atlases.sprite_index.empty());
    EXPECT_TRUE(log.any_containing("CV: bad.atlas.txt: parse error"));
}

} // namespace
