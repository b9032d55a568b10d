// A damaged file in the Corvane data is named to the player, once, and the
// program goes on without it. (The screens are not linked here: the boot
// screen's move on to the servers is the screens' tests' concern.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/tests/live_app.h"
#include "data/damage.h"
#include "data/names.h"

namespace {

struct DamagedData : apptest::LiveApp {
    void prepare_data(const std::string& folder) override
    {
        cv1::data::forget_damaged_files();
        const std::string archive = folder + "/lobby/l12.mrg";
        std::filesystem::resize_file(archive, std::filesystem::file_size(archive) / 2);
    }
    void TearDown() override
    {
        apptest::LiveApp::TearDown();
        cv1::data::forget_damaged_files();
    }
    static int naming(const std::string& part)
    {
        int n = 0;
        for (const std::string& text : notifications())
            n += text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(DamagedData, ATruncatedArchiveIsNamedOnceAndTheRestOfTheDataIsRead)
{
    const std::string told = "A Corvane data file is damaged and was skipped: lobby/l12.mrg (";
    ASSERT_TRUE(frames_until([] { return naming("lobby/l12.mrg") > 0; }, 60.0))
        << ::testing::PrintToString(notifications());
    EXPECT_EQ(naming(told), 1) << ::testing::PrintToString(notifications());
    ASSERT_TRUE(frames_until([this] { return app->loaded.load(); }, 60.0));
    for (int i = 0; i < 10; ++i)
        app->frame();
    EXPECT_EQ(naming("lobby/l12.mrg"), 1) << "told once";
    // The rest of the data is there all the same.
    EXPECT_TRUE(app->data.read_named(int(cv1::data::LibraryId::lobby), "Page1.txt").has_value());
    EXPECT_FALSE(app->data.read_named(int(cv1::data::LibraryId::lobby), "Page2.txt").has_value());
}

} // namespace
