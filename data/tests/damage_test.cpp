// Damaged data files are noted for the player once each, besides the log.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/atlases.h"
#include "data/damage.h"
#include "data/document.h"
#include "data/sound_table.h"
#include "data/tests/data_test_util.h"

namespace {

using cv1::data::take_damaged_files;

// The list of damaged files belongs to the process and not to a data root, so it is cleared on
// both sides of a test. In SetUp this comes after the base class has set its root, which discards
// whatever that step noted.
class DamagedFiles : public cvtest::FixtureTest {
protected:
    void SetUp() override
    {
        cvtest::FixtureTest::SetUp();
        cv1::data::forget_damaged_files();
    }
    void TearDown() override { cv1::data::forget_damaged_files(); }
};

TEST_F(DamagedFiles, ATruncatedArchiveIsSkippedAndNotedOnce)
{
    const std::string archive = folder + "/lobby/l12.mrg";
    const auto size = std::filesystem::file_size(archive);
    // Half the length keeps the start of the archive but cuts off the rest. "Page2.txt" is served
    // from this archive and goes missing, while "Page1.txt" comes from another one.
    std::filesystem::resize_file(archive, size / 2);
    // The second pass opens the same damaged archive again and must not add a second note.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(data.set_root(folder));
        EXPECT_EQ(text_of(cvtest::lobby, "Page2.txt"), "<missing>");
        EXPECT_NE(text_of(cvtest::lobby, "Page1.txt"), "<missing>") << "the other archives stay";
    }
    // Taking hands over the notes and empties the list, so the result has to be kept for the
    // checks that follow.
    cv1::data::DamagedFiles noted = take_damaged_files();
    ASSERT_EQ(noted.files.size(), 1u);
    EXPECT_EQ(noted.files[0].path, archive);
    EXPECT_FALSE(noted.files[0].why.empty());
    EXPECT_EQ(noted.more, 0u);
    EXPECT_TRUE(take_damaged_files().files.empty()) << "taken once";
}

TEST_F(DamagedFiles, AnEmptyOrBrokenSoundTableIsNotedButAMissingOneIsNot)
{
    struct Case {
        const char* content; // null: no file
        size_t noted;
    } cases[] = {{nullptr, 0}, {"", 1}, {"<cvsound><event name=\"a\"></cvsound>", 1}};
    for (const Case& c : cases) {
        cv1::data::forget_damaged_files();
        // Removed before each case, so the null case really runs without a file and no content is
        // left from the case before.
        std::filesystem::remove(folder + "/sound/cvsound.xml");
        if (c.content) {
            ASSERT_TRUE(eng::fs::write_text_atomic(folder + "/sound/cvsound.xml", c.content));
        }
        ASSERT_TRUE(data.set_root(folder));
        cv1::data::SoundTable table;
        // The load fails in all three cases. What differs is the note: a file that is absent is
        // not damage.
        EXPECT_FALSE(table.load(data, nullptr));
        cv1::data::DamagedFiles noted = take_damaged_files();
        EXPECT_EQ(noted.files.size(), c.noted) << (c.content ? c.content : "(none)");
        if (!noted.files.empty()) {
            EXPECT_EQ(noted.files[0].path, "cvsound.xml");
        }
    }
}

// A page layout or sprite atlas that does not parse leaves a page empty or
// its pictures missing; each is noted once, however often it is read.
TEST_F(DamagedFiles, ALayoutOrAtlasThatDoesNotParseIsNotedOnce)
{
    ASSERT_TRUE(eng::fs::write_text_atomic(folder + "/lobby/Broken.txt", "A {\n B {\n}\n"));
    ASSERT_TRUE(eng::fs::write_text_atomic(folder + "/lobby/broken.atlas.txt",
                                           "SHEET { NAME x; FILE x.png }\n}\n"));
    ASSERT_TRUE(data.set_root(folder));
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(cv1::data::TextDocument::load(data, "Broken"));
        EXPECT_TRUE(cv1::data::TextDocument::load(data, "PageServer"))
            << "an intact layout is not noted";
        cv1::data::LobbyAtlases atlases;
        EXPECT_TRUE(cv1::data::load_lobby_atlases(atlases, data)) << "the other atlases stay";
    }
    cv1::data::DamagedFiles noted = take_damaged_files();
    // Two passes over two broken files leave two notes, in the order in which the files were first
    // read.
    ASSERT_EQ(noted.files.size(), 2u);
    EXPECT_EQ(noted.files[0].path, "Broken.txt");
    EXPECT_EQ(noted.files[0].why, "parse error at line 4");
    EXPECT_EQ(noted.files[1].path, "broken.atlas.txt");
    EXPECT_EQ(noted.files[1].why, "parse error at line 2");
    EXPECT_EQ(noted.more, 0u);
}

TEST_F(DamagedFiles, PastTheBoundTheRestAreOnlyCounted)
{
    // The names differ, so none is dropped as a repeat. Three go beyond the bound and show up in
    // the count alone, without path or reason.
    for (size_t i = 0; i < cv1::data::damaged_files_max + 3; ++i)
        cv1::data::note_damaged_file("file" + std::to_string(i), "short read");
    cv1::data::DamagedFiles noted = take_damaged_files();
    EXPECT_EQ(noted.files.size(), cv1::data::damaged_files_max);
    EXPECT_EQ(noted.more, 3u);
}

} // namespace
