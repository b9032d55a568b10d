/*
 * Builds an index over a small base game and asks it, library by library, how many base files
 * carry a name and how many pictures share its stem. The fixture writes the base archives first,
 * then a laid-out pack, and only then builds the index, so the tests can tell base entries from
 * patch entries. The remaining tests cover a second build, an empty data root and the mapping of
 * library numbers.
 */
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/base_index.h"

using namespace tln::pack;

namespace {

class BaseIndexTest : public ::testing::Test {
protected:
    engtest::TempFolder temp{"packs"};
    std::string folder;
    std::string patch;
    cv1::data::GameData data;
    BaseIndex index;

    void SetUp() override
    {
        ASSERT_FALSE(temp.path.empty());
        folder = temp.path + "/corvane";
        std::string error;
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder, &error)) << error;
        // Folders do not count, only the last part of the path: twice.lma stands in two folders
        // and is counted twice. The entry .tga has nothing before its dot.
        ASSERT_TRUE(
            cvtest::write_plain_archive(folder + "/weapon/w01.cvf", {{"bhw\\gun\\gun.dds", "1"},
                                                                     {"bhw\\a\\twice.lma", "2"},
                                                                     {"bhw\\b\\twice.lma", "3"},
                                                                     {"bhw\\c\\.tga", "4"}}));
        // A pack laid out before the index is built: its entries are not the
        // base game's.
        patch = temp.path + "/laid-out";
        ASSERT_TRUE(cvtest::write_plain_archive(
            patch + "/weapon/x000.cvf",
            {{"x\\demo\\bhw\\gun\\gun.dds", "P"}, {"x\\demo\\bhw\\gun\\mine.lma", "P"}}));
        ASSERT_TRUE(data.set_root(folder));
        // Set before the build, so patch entries are within reach. If they were counted, gun.dds
        // would give 2 and mine.lma 1.
        data.set_patch_folder(patch);
        index.build(data);
        ASSERT_TRUE(index.built);
    }

    std::pair<uint32_t, uint32_t> ask(Library library, std::string_view name) const
    {
        const BaseNames n = index.lookup()(library, name);
        return {n.same_name, n.same_stem};
    }
};

} // namespace

TEST_F(BaseIndexTest, NamesAndStemsPerLibrary)
{
    using P = std::pair<uint32_t, uint32_t>;
    struct Case {
        Library library;
        const char* name;
        P expected;
    };
    // The pair is same name, then same stem. Case is ignored, and gun.png gives {0, 1} because
    // only the stem of gun.dds matches. Files that are no pictures add no stem, so twice.lma gives
    // {2, 0}.
    const Case cases[] = {
        {Library::weapon, "gun.dds", {1, 1}},    {Library::weapon, "GUN.dds", {1, 1}},
        {Library::weapon, "gun.png", {0, 1}},    {Library::weapon, "gun", {0, 1}},
        {Library::weapon, "twice.lma", {2, 0}},  // same name in two folders
        {Library::weapon, ".tga", {1, 0}},       // no picture: no stem
        {Library::weapon, "mine.lma", {0, 0}},   // only in the patch folder
        {Library::weapon, "desert.png", {1, 1}}, // the fixture's own
        {Library::area, "gun.dds", {0, 0}},      // another library
        {Library::sound, "bu4.mp3", {1, 0}},     // pack library 3 is the data root's 6
        {Library::effect, "blood.tga", {1, 1}},  {Library::lobby, "sheet_main.jpg", {0, 1}},
        {Library::menu, "0.png", {1, 2}}, // the HUD's digit 0.tga shares the stem
        {Library(7), "gun.dds", {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.library, c.name), c.expected) << c.name;
}

TEST_F(BaseIndexTest, RebuildingCountsAfresh)
{
    // SetUp has already built once; counts that were added to instead of reset would give 4 here.
    index.build(data);
    EXPECT_EQ(ask(Library::weapon, "twice.lma").first, 2u);
}

TEST(BaseIndex, EmptyDataRootAndLibraryTable)
{
    cv1::data::GameData none;
    BaseIndex index;
    index.build(none);
    EXPECT_TRUE(index.built);
    EXPECT_EQ(index.find(Library::area, "a.map").same_name, 0u);
    // The position is the pack's library number and the value the data root's: 3 becomes 6, 4
    // becomes 5. The numbers 0, 7 and 8 map to 0.
    const int expected[] = {0, 1, 2, 6, 5, 3, 4, 0, 0};
    for (int l = 0; l < 9; ++l)
        EXPECT_EQ(library_to_data_library(uint8_t(l)), expected[l]) << l;
}
