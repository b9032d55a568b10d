/*
 * Checks the small name helpers of the data layer and the test that recognises a data folder. The
 * lookups by number take plain integers and answer with a fixed fallback outside their tables, so
 * both ends are tried. Just the folder test touches the disk, and its steps build on one another
 * in a single temporary folder.
 */
#include "data/names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "eng/tests/temp_folder.h"

namespace {

using namespace cv1::data;

TEST(DataNames, LibraryNamesFollowTheIdsAndOthersAreAQuestionMark)
{
    const char* expected[] = {"area",   "weapon", "force", "lobby", "menu",
                              "effect", "sound",  "clan",  "scr"};
    for (int id = 0; id < library_count; ++id)
        EXPECT_STREQ(library_name(id), expected[id]);
    // Fixes the last id, so that a library inserted in the middle is noticed.
    EXPECT_EQ(static_cast<int>(LibraryId::scr), 8);
    EXPECT_STREQ(library_name(9), "?");
    EXPECT_STREQ(library_name(-1), "?");
}

TEST(DataNames, MaterialNamesKeepTheTableSpellingAndDefaultOutsideIt)
{
    const char* expected[] = {"Soil", "Metal",   "Grass", "Water",   "Rock",   "Wood", "Snow",
                              "Mud",  "Concret", "Glass", "Default", "Fabric", "Sand"};
    for (int m = 0; m < 13; ++m)
        EXPECT_STREQ(material_name(m), expected[m]);
    EXPECT_STREQ(material_name(13), "Default");
    EXPECT_STREQ(material_name(-1), "Default");
}

TEST(DataNames, LowerNameLowersAsciiOnly)
{
    EXPECT_EQ(lower_name("Spent_SP_Cash.MP3"), "spent_sp_cash.mp3");
    EXPECT_EQ(lower_name("A\\B/C"), "a\\b/c");
    // The two bytes are one letter in UTF-8. They must pass through unchanged, while the Z after
    // them is lowered.
    EXPECT_EQ(lower_name("\xC3\x84Z"), "\xC3\x84z");
    EXPECT_EQ(lower_name(""), "");
}

TEST(DataNames, FileNameIsThePartAfterTheLastSlash)
{
    EXPECT_EQ(file_name("x/demo/bhw/gun/gun.fxa"), "gun.fxa");
    EXPECT_EQ(file_name("gun.fxa"), "gun.fxa");
    EXPECT_EQ(file_name("folder/"), "");
    // A backslash does not separate folders here, so the whole text counts as the name.
    EXPECT_EQ(file_name("a\\b.txt"), "a\\b.txt");
    EXPECT_EQ(file_name(""), "");
}

TEST(DataNames, DataFolderNeedsAreaAndLobbyFolders)
{
    engtest::TempFolder temp("names");
    ASSERT_FALSE(temp.path.empty());
    namespace fs = std::filesystem;
    EXPECT_FALSE(is_data_folder(""));
    EXPECT_FALSE(is_data_folder(temp.path + "/missing"));
    fs::create_directories(temp.path + "/area");
    EXPECT_FALSE(is_data_folder(temp.path));
    // A plain file with the right name must not pass for the folder. It has to be removed again
    // before the folder of that name can be created.
    std::ofstream(temp.path + "/lobby") << "a file, not a folder";
    EXPECT_FALSE(is_data_folder(temp.path));
    fs::remove(temp.path + "/lobby");
    fs::create_directories(temp.path + "/lobby");
    EXPECT_TRUE(is_data_folder(temp.path));
}

} // namespace
