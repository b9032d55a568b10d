/*
 * Checks how text files are read from the lobby library and how the map name table is parsed. The
 * fixture tests go through the data object, while the last one feeds the parser a string with one
 * example of nearly each kind of line it can meet.
 */
#include "data/text_files.h"

#include <gtest/gtest.h>

#include "data/tests/data_test_util.h"

namespace {

using namespace cv1::data;
using namespace cvtest;

using TextFiles = FixtureTest;

TEST_F(TextFiles, ReadTextFileReadsTheLobbyLibrary)
{
    auto notice = read_text_file(data, "Notice.txt");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->starts_with("*VERSION 1.0\n"));
    // File names are found whatever their case.
    EXPECT_TRUE(read_text_file(data, "notice.TXT"));
    EXPECT_FALSE(read_text_file(data, "News.txt"));
    EXPECT_FALSE(read_text_file(data, "cv_script.txt")); // another library's file
}

TEST_F(TextFiles, MapNamesOfTheFixture)
{
    std::vector<MapNameRow> rows = load_map_names(data);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "1");
    EXPECT_EQ(rows[0].map_name, "cv_m_shanghai.map");
    EXPECT_EQ(rows[0].title, "Shanghai");
    EXPECT_EQ(rows[0].picture(), "cv_l_shanghai.jpg");
    EXPECT_EQ(rows[1].title, "Missile Base");
    // The blank stays inside the map name, so the row can't have been split at bare blanks.
    EXPECT_EQ(rows[2].map_name, "cv_m_art center");
    EXPECT_EQ(rows[2].picture(), "cv_l_artcenter.jpg");
}

TEST_F(TextFiles, MissingMapNamesGiveAnEmptyTable)
{
    std::filesystem::remove(folder + "/lobby/MapName.txt");
    // The root is set again so that the removed file is no longer known to the data object.
    ASSERT_TRUE(data.set_root(folder));
    EXPECT_TRUE(load_map_names(data).empty());
}

TEST(MapNames, ColumnsSplitAtTabsElseAtBlanksWithQuotes)
{
    // The odd start value shows that the parser sets the count itself and does not add to it.
    size_t skipped = 99;
    std::vector<MapNameRow> rows =
        parse_map_names("// notes\n"
                        "; more notes\n"
                        "*HEADER line\n"
                        "\n"
                        "7 cv_m_canyon \"Red Canyon\" cv_l_canyon.jpg extra\r\n"
                        "8\t cv_m_snow \tSnow Field\t\t\n"
                        "9 only two\n"
                        "10 \"unclosed title\n"
                        "11 cv_m_a Title endl\n"
                        "endl\n",
                        &skipped);
    // Rows 7, 8, 9 and 11 remain. "9 only two" does have three columns, counting the id. The lone
    // endl becomes an empty line, which is passed over without being counted as skipped.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, "7");
    EXPECT_EQ(rows[0].title, "Red Canyon");
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"cv_l_canyon.jpg", "extra"}));
    EXPECT_EQ(rows[1].map_name, "cv_m_snow");
    EXPECT_EQ(rows[1].title, "Snow Field");
    EXPECT_TRUE(rows[1].fields.empty());
    EXPECT_EQ(rows[1].picture(), "");
    EXPECT_EQ(rows[2].id, "9");
    EXPECT_EQ(rows[2].title, "two");
    EXPECT_EQ(rows[3].id, "11");
    EXPECT_EQ(rows[3].title, "Title");
    EXPECT_EQ(skipped, 1u); // "10" has only two columns
}

} // namespace
