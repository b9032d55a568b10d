/*
 * Feeds argument lists to the command line reader and compares the options it fills in with the
 * expected ones. Most checks start from a default LaunchOptions, change the fields an option
 * should set and compare nearly the whole object, so an option that also touches another field
 * fails as well. The "--settings" option reaches beyond that object and changes the path held by
 * tln::Settings, which the fixture sets back after each test.
 */
#include "client/settings/launch_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/settings/settings.h"
#include "eng/files.h"

namespace {

using tln::LaunchOptions;

// go_on is the reader's return value: true when the start should continue, false once a help
// option was met.
struct Read {
    LaunchOptions options;
    bool go_on = false;
};

Read read(std::vector<const char*> args)
{
    // The reader skips the first entry as the program name, so without this the first real option
    // would be lost. The array has no null at its end, which means the reader must rely on the
    // count alone.
    args.insert(args.begin(), "tessaline");
    Read r;
    r.go_on = tln::read_command_line(static_cast<int>(args.size()), args.data(), r.options);
    return r;
}

bool same(const LaunchOptions& a, const LaunchOptions& b)
{
    // The list of unknown arguments is not compared here, so tests that care about it check it
    // themselves. A field added to LaunchOptions must be added here too, or a wrong value in it
    // goes unnoticed.
    return a.data_folder == b.data_folder && a.content_folder == b.content_folder &&
           a.device_flags == b.device_flags && a.renderer == b.renderer &&
           a.window_width == b.window_width && a.window_height == b.window_height &&
           a.settings_file_given == b.settings_file_given && a.picture_width == b.picture_width &&
           a.picture_height == b.picture_height && a.bars == b.bars && a.pad_test == b.pad_test &&
           a.quick == b.quick && a.modes == b.modes && a.movement == b.movement &&
           a.killmarks == b.killmarks && a.social == b.social && a.shop == b.shop &&
           a.packs == b.packs && a.wear == b.wear && a.knife == b.knife && a.throws == b.throws &&
           a.games == b.games && a.cannon == b.cannon && a.shot == b.shot &&
           a.autotest == b.autotest && a.map == b.map && a.join == b.join && a.watch == b.watch &&
           a.expect == b.expect && a.daytime == b.daytime && a.user == b.user && a.pass == b.pass &&
           a.server == b.server && a.quas == b.quas && a.weapon == b.weapon && a.pose == b.pose &&
           a.shot_frames == b.shot_frames;
}

class LaunchOptionsTest : public ::testing::Test {
protected:
    // The path is static and outlives a test, so one left by a "--settings" case would otherwise
    // carry over into the next.
    void TearDown() override { tln::Settings::set_path(""); }
};

TEST_F(LaunchOptionsTest, Defaults)
{
    LaunchOptions o;
    EXPECT_EQ(o.renderer, "opengl");
    EXPECT_EQ(o.expect, 1);
    EXPECT_EQ(o.shot_frames, 90);
    EXPECT_EQ(o.window_width, 0);
    EXPECT_EQ(o.device_flags[0], 0);
    EXPECT_EQ(o.device_flags[1], 0);
    EXPECT_FALSE(o.settings_file_given);
    EXPECT_TRUE(o.data_folder.empty() && o.shot.empty() && o.autotest.empty());
    // With the program name alone, the reader must leave the defaults as they are.
    Read none = read({});
    EXPECT_TRUE(none.go_on);
    EXPECT_TRUE(same(none.options, o));
}

TEST_F(LaunchOptionsTest, EveryOption)
{
    // want edits a default LaunchOptions into the expected result, so a case names just the fields
    // that differ.
    struct Case {
        std::vector<const char*> args;
        std::function<void(LaunchOptions&)> want;
    };
    // Numbers are read from the front of the text and stop at the first character that does not
    // fit. "1280X720" gives width 1280 and no height, because the separator is a small x; "x2160"
    // has no leading width, so its height is not taken either. Blanks and signs are accepted, and
    // 99999999999 is held at INT32_MAX. For "--shot-frames", "1e3" gives 1 and "many" gives 0, not
    // the default 90. "--expect" is raised to at least 1, and "--watch" turns on join as well.
    const Case cases[] = {
        {{"--data", "/games/corvane"}, [](LaunchOptions& o) { o.data_folder = "/games/corvane"; }},
        {{"--size", "1280x720"},
         [](LaunchOptions& o) { o.window_width = 1280, o.window_height = 720; }},
        {{"--size", "1280"}, [](LaunchOptions& o) { o.window_width = 1280; }},
        {{"--size", "wide"}, [](LaunchOptions&) {}},
        {{"--size", "1280X720"}, [](LaunchOptions& o) { o.window_width = 1280; }},
        {{"--size", " -5x+7junk"},
         [](LaunchOptions& o) { o.window_width = -5, o.window_height = 7; }},
        {{"--size", "99999999999x1"},
         [](LaunchOptions& o) { o.window_width = INT32_MAX, o.window_height = 1; }},
        {{"--picture", "3840x2160"},
         [](LaunchOptions& o) { o.picture_width = 3840, o.picture_height = 2160; }},
        {{"--picture", "x2160"}, [](LaunchOptions&) {}},
        {{"--console"}, [](LaunchOptions&) {}},
        {{"--user", "neo"}, [](LaunchOptions& o) { o.user = "neo"; }},
        {{"--pass", "secret"}, [](LaunchOptions& o) { o.pass = "secret"; }},
        {{"--server", "10.0.0.2:27240"}, [](LaunchOptions& o) { o.server = "10.0.0.2:27240"; }},
        {{"--quas", "https://q.example"}, [](LaunchOptions& o) { o.quas = "https://q.example"; }},
        {{"--weapon", "A011"}, [](LaunchOptions& o) { o.weapon = "A011"; }},
        {{"--pose", "aim"}, [](LaunchOptions& o) { o.pose = "aim"; }},
        {{"--bars"}, [](LaunchOptions& o) { o.bars = true; }},
        {{"--shot", "out.png"}, [](LaunchOptions& o) { o.shot = "out.png"; }},
        {{"--shot-frames", "12"}, [](LaunchOptions& o) { o.shot_frames = 12; }},
        {{"--shot-frames", "  -3frames"}, [](LaunchOptions& o) { o.shot_frames = -3; }},
        {{"--shot-frames", "many"}, [](LaunchOptions& o) { o.shot_frames = 0; }},
        {{"--shot-frames", "1e3"}, [](LaunchOptions& o) { o.shot_frames = 1; }},
        {{"--autotest", "/tmp/run"}, [](LaunchOptions& o) { o.autotest = "/tmp/run"; }},
        {{"--map", "crossroad"}, [](LaunchOptions& o) { o.map = "crossroad"; }},
        {{"--daytime", "night"}, [](LaunchOptions& o) { o.daytime = "night"; }},
        {{"--join"}, [](LaunchOptions& o) { o.join = true; }},
        {{"--watch"}, [](LaunchOptions& o) { o.join = o.watch = true; }},
        {{"--expect", "3"}, [](LaunchOptions& o) { o.expect = 3; }},
        {{"--expect", "0"}, [](LaunchOptions& o) { o.expect = 1; }},
        {{"--expect", "-5"}, [](LaunchOptions& o) { o.expect = 1; }},
        {{"--expect", "2"}, [](LaunchOptions& o) { o.expect = 2; }},
        {{"--pad-test"}, [](LaunchOptions& o) { o.pad_test = true; }},
        {{"--quick"}, [](LaunchOptions& o) { o.quick = true; }},
        {{"--modes"}, [](LaunchOptions& o) { o.modes = true; }},
        {{"--movement"}, [](LaunchOptions& o) { o.movement = true; }},
        {{"--killmarks"}, [](LaunchOptions& o) { o.killmarks = true; }},
        {{"--social"}, [](LaunchOptions& o) { o.social = true; }},
        {{"--shop"}, [](LaunchOptions& o) { o.shop = true; }},
        {{"--packs"}, [](LaunchOptions& o) { o.packs = true; }},
        {{"--wear"}, [](LaunchOptions& o) { o.wear = true; }},
        {{"--settings", "/tmp/x.cfg"}, [](LaunchOptions& o) { o.settings_file_given = true; }},
        // Later options overwrite earlier ones.
        {{"--map", "alpha", "--map", "bravo"}, [](LaunchOptions& o) { o.map = "bravo"; }},
    };
    for (const Case& c : cases) {
        LaunchOptions want;
        c.want(want);
        Read got = read(c.args);
        EXPECT_TRUE(got.go_on);
        EXPECT_TRUE(same(got.options, want))
            << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    }
}

TEST_F(LaunchOptionsTest, MissingValuesAreEmpty)
{
    struct Case {
        const char* option;
        std::function<void(LaunchOptions&)> want;
    };
    // An option in last place gets an empty value, which is not the same as leaving the option
    // out: "--shot-frames" falls from 90 to 0, while "--expect" reads 0 and is raised to 1.
    // "--settings" still counts as given.
    const Case cases[] = {
        {"--data", [](LaunchOptions&) {}},
        {"--shot-frames", [](LaunchOptions& o) { o.shot_frames = 0; }},
        {"--expect", [](LaunchOptions& o) { o.expect = 1; }},
        {"--size", [](LaunchOptions&) {}},
        {"--user", [](LaunchOptions&) {}},
        {"--settings", [](LaunchOptions& o) { o.settings_file_given = true; }},
    };
    for (const Case& c : cases) {
        LaunchOptions want;
        c.want(want);
        EXPECT_TRUE(same(read({c.option}).options, want)) << c.option;
    }
}

TEST_F(LaunchOptionsTest, SettingsOptionSetsTheFilePath)
{
    // Starting from a different path proves that the option replaced it.
    tln::Settings::set_path("/config/tessaline/settings.cfg");
    read({"--settings", "/tmp/mine.cfg"});
    EXPECT_EQ(tln::Settings::path(), "/tmp/mine.cfg");
    // Given with no file, the settings live beside the program.
    read({"--settings"});
    EXPECT_EQ(tln::Settings::path(), eng::fs::exe_dir() + "/settings.cfg");
}

TEST_F(LaunchOptionsTest, ValueIsTheNextArgumentWhateverItLooksLike)
{
    // "--user" consumes "--pass" and "--map" consumes "--help", so no password is set and the help
    // option never takes effect.
    Read r = read({"--user", "--pass", "--map", "--help"});
    EXPECT_TRUE(r.go_on);
    EXPECT_EQ(r.options.user, "--pass");
    EXPECT_EQ(r.options.map, "--help");
    EXPECT_TRUE(r.options.pass.empty());
}

TEST_F(LaunchOptionsTest, OptionArgumentAdvancesOnlyWhenThereIsOne)
{
    const char* argv[] = {"tessaline", "--data", "/d"};
    // The index stands on the option itself. The first call moves it from 1 to 2 and returns "/d";
    // for the second, the next position would be 3, equal to the count, so it returns an empty
    // text and the index stays.
    int index = 1;
    EXPECT_EQ(tln::option_argument(index, 3, argv), "/d");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(tln::option_argument(index, 3, argv), "");
    EXPECT_EQ(index, 2);
}

TEST_F(LaunchOptionsTest, UnknownArgumentsAreIgnored)
{
    // Names must match exactly, including case, and "--bars=1" is not split at the equals sign.
    // The final "--quick" shows that reading continues after unknown arguments.
    Read r = read({"--fullscreen", "-x", "DATA", "--DATA", "/d", "--bars=1", "", "--quick"});
    LaunchOptions want;
    want.quick = true;
    EXPECT_TRUE(r.go_on);
    EXPECT_TRUE(same(r.options, want));
    const std::vector<std::string> unknown = {"--fullscreen", "-x",       "DATA", "--DATA",
                                              "/d",           "--bars=1", ""};
    // Unknown arguments are kept in command line order, the empty one included.
    EXPECT_EQ(r.options.unknown, unknown);
    // Values of known options and the accepted "--console" are not unknown.
    EXPECT_TRUE(read({"--data", "--x", "--console", "--size", "1x1"}).options.unknown.empty());
}

TEST_F(LaunchOptionsTest, HelpStopsTheReadingAtOnce)
{
    for (const char* help : {"--help", "-h"}) {
        // Options before the help argument keep their effect and later ones are not read, so map
        // stays "a" and quick stays false.
        Read r = read({"--map", "a", help, "--quick", "--map", "b"});
        EXPECT_FALSE(r.go_on) << help;
        EXPECT_EQ(r.options.map, "a");
        EXPECT_FALSE(r.options.quick);
    }
    // None of these is a help option: case counts and the dashes are required.
    EXPECT_TRUE(read({"--HELP", "-H", "help"}).go_on);
    // The text is compared letter by letter. The help test in launch_test.cpp expects the same
    // line on standard output, so a change to the wording must be made in both.
    EXPECT_STREQ(tln::launch_usage,
                 "tessaline [--data <Corvane data folder>] [--size WxH] [--settings <file>] "
                 "[--console]");
}

} // namespace
