// The checker that judges a self-test run's folder: its table, the log's
// failing lines, the pictures and the match sound, on small fixtures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "autotest/tests/checker/checker.h"
#include "eng/image.h"

namespace tln::autotest {
namespace {

// Each test builds its input in code, passes it to the checker and compares the verdict, so no
// stored fixture files are needed. Tests that need files make a TempFolder on the stack: the
// constructor creates a fresh directory, write fills it, and the destructor removes it however the
// test ends. The text tests go through table_of, which turns a few lines into a RunTable for
// judge_log or judge_run. The picture and sound tests get their bytes from png_of and wave_of,
// sometimes cut short or altered to make a broken file.
struct TempFolder {
    std::string path;
    TempFolder()
    {
        // mkdtemp overwrites the six X in place, so the pattern has to be a writable string of our
        // own; on success that same string is the new folder's path.
        std::string pattern = (std::filesystem::temp_directory_path() / "checker-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // An empty path means that no folder was made, so there is nothing to remove. The
        // error_code overload reports a failed removal through its argument instead of throwing
        // out of a destructor.
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps PNG and WAVE bytes unchanged. The stream is a temporary, closed at the
        // end of this statement, so the checker can read the whole file straight after; writing
        // the same name again replaces the old contents.
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
    }
};

RunTable table_of(const std::string& text)
{
    RunTable table;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a table.
    EXPECT_TRUE(read_run_table(text, table, &error)) << error;
    return table;
}

// A picture of one colour with its first `others` pixels in a second one.
std::string png_of(uint32_t width, uint32_t height, size_t others)
{
    eng::Image image;
    image.width = width;
    image.height = height;
    // Sets all four bytes of each pixel to 255; the loop then replaces the first three, so the
    // fourth stays 255 everywhere.
    image.pixels.assign(size_t(width) * height * 4, 255);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // The two colours differ by one step in a single channel, so a checker that merged close
        // shades would call these pictures flat. Pixels are filled row by row: 64 * 9 others in a
        // 64 x 36 picture are its top nine rows, a quarter of it.
        image.pixels[i * 4] = i < others ? 31 : 30;
        image.pixels[i * 4 + 1] = 60;
        image.pixels[i * 4 + 2] = 90;
    }
    const std::vector<uint8_t> bytes = eng::encode_png(image);
    return std::string(bytes.begin(), bytes.end());
}

// Builds a 44-byte header followed by data_bytes bytes of sound, all non-zero. With 0 the data
// chunk is still there but empty.
std::string wave_of(uint32_t data_bytes)
{
    std::string w = "RIFF";
    auto u32 = [&](uint32_t v) {
        // RIFF numbers are stored lowest byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) w.push_back(char(v >> (8 * i) & 0xFF));
    };
    // The RIFF size leaves out its own eight bytes: 44 of header less 8 is 36, plus the data.
    u32(36 + data_bytes);
    w += "WAVEfmt ";
    u32(16);
    // The length is given because the second byte is zero; without it the string would end after
    // one byte and the chunk would be shorter than the 16 announced above.
    w += std::string("\x01\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00", 16);
    w += "data";
    u32(data_bytes);
    w += std::string(data_bytes, '\x01');
    return w;
}

TEST(RunTable, ReadsEveryEntryAndItsReason)
{
    const RunTable t = table_of("# the walk\n"
                                "include start.inc\n"
                                "match\n"
                                "shot 01_boot   # first\n"
                                "expect autotest: the map loaded\n"
                                "outcome autotest: stuck at stage 4\n"
                                "gap line no wall ahead | the fixture map has no wall there\n"
                                "gap shot 35_scope_first | nothing scoped carried\n"
                                "gap sound | muted\n");
    EXPECT_TRUE(t.match);
    EXPECT_FALSE(t.no_log);
    ASSERT_EQ(t.shots, std::vector<std::string>{"01_boot"});
    // read_run_table only records the name. No start.inc exists here, and the read still succeeds.
    ASSERT_EQ(t.includes, std::vector<std::string>{"start.inc"});
    ASSERT_EQ(t.expects, std::vector<std::string>{"autotest: the map loaded"});
    ASSERT_EQ(t.outcomes, std::vector<std::string>{"autotest: stuck at stage 4"});
    // Stops the test here on a wrong count, since the lines below index three gaps.
    ASSERT_EQ(t.gaps.size(), 3u);
    EXPECT_EQ(t.gaps[0].kind, RunGap::Line);
    EXPECT_EQ(t.gaps[0].what, "no wall ahead");
    EXPECT_EQ(t.gaps[0].reason, "the fixture map has no wall there");
    EXPECT_EQ(t.gaps[1].kind, RunGap::Shot);
    EXPECT_EQ(t.gaps[1].what, "35_scope_first");
    EXPECT_EQ(t.gaps[2].kind, RunGap::Sound);
}

TEST(RunTable, RefusesWhatItCannotJudge)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"shot a\nshots b\n", "line 2: unknown entry 'shots'"},
        {"gap line stuck\n", "line 1: a gap needs '| <reason>'"},
        {"gap line stuck |   \n", "line 1: a gap needs '| <reason>'"},
        {"gap shot ../x | why\n", "line 1: a gap is"},
        {"gap sound loud | why\n", "line 1: a gap is"},
        {"gap picture x | why\n", "line 1: a gap is"},
        {"shot ../../etc/x\n", "line 1: a shot needs a plain file name"},
        {"shot\n", "line 1: a shot needs"},
        {"expect\n", "line 1: expect needs"},
        {"outcome  \n", "line 1: outcome needs"},
        {"match now\n", "line 1: unknown entry 'match'"},
        {"include sub/other.run\n", "line 1: include needs"},
    };
    for (const auto& c : cases) {
        RunTable t;
        t.shots.push_back("kept");
        std::string error;
        EXPECT_FALSE(read_run_table(c.text, t, &error)) << c.text;
        // The expected text is only a part of the message, so its wording may grow, but the line
        // number must be right.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(t.shots, std::vector<std::string>{"kept"}) << "a refused table leaves the old one";
    }
}

TEST(RunTable, IncludesJoinAndALoopEnds)
{
    TempFolder f;
    f.write("start.inc", "shot 01_boot\ngap line slow | the fixture is slow\n");
    // The include comes first, so 01_boot from start.inc must land before 06_lobby in the joined
    // list.
    f.write("walk.run", "include start.inc\nmatch\nshot 06_lobby\n");
    // These two name each other, so only the depth limit can end the load.
    f.write("a.run", "include b.run\n");
    f.write("b.run", "include a.run\n");
    RunTable t;
    std::string error;
    ASSERT_TRUE(load_run_table(f.path + "/walk.run", t, &error)) << error;
    EXPECT_EQ(t.shots, (std::vector<std::string>{"01_boot", "06_lobby"}));
    EXPECT_EQ(t.gaps.size(), 1u);
    EXPECT_TRUE(t.match);
    EXPECT_FALSE(load_run_table(f.path + "/a.run", t, &error));
    EXPECT_NE(error.find("four deep"), std::string::npos) << error;
    EXPECT_FALSE(load_run_table(f.path + "/none.run", t, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(CheckerLog, FailsOnFailedStuckAndErrorLinesOnly)
{
    const struct {
        const char* log;
        const char* table;
        // The count matters as well as the text: a run stuck at stage 5 whose table expects stage
        // 4 fails twice, once for the unexpected failing line and once for the outcome that never
        // came.
        size_t failures;
        const char* first_failure; // a part of it; empty when it passes
    } cases[] = {
        {"10:00:00 [info ] autotest: in the air 0.50 s\n", "", 0, ""},
        {"10:00:00 [info ] autotest: pad: B: the menu is still open  <-- FAILED\n", "", 1,
         "failed: autotest: pad: B"},
        {"10:00:00 [error] autotest: no weapon X9\n", "", 1, "failed: autotest: no weapon X9"},
        {"10:00:00 [error] autotest: stuck at stage 0 on boot\n", "", 1, "stuck at stage 0"},
        // Only the self-test's own error lines count; others are the program's.
        {"10:00:00 [error] Screenshot failed\n10:00:00 [warn ] autotest: slow\n", "", 0, ""},
        {"10:00:00 [info ] autotest: blood  <-- FAILED\n", "gap line blood | the map has no walls", 0, ""},
        {"10:00:00 [info ] autotest: blood  <-- FAILED\n", "gap line smoke | other", 1, "blood"},
        {"10:00:00 [error] autotest: stuck at stage 4 on servers\n", "outcome stuck at stage 4 on servers", 0,
         ""},
        {"10:00:00 [error] autotest: stuck at stage 5 on servers\n", "outcome stuck at stage 4 on servers", 2,
         "stuck at stage 5"},
        // An outcome must be a failing line; an expected line must only be there.
        {"10:00:00 [info ] autotest: signing in went through\n", "outcome autotest: signing in", 1,
         "no failing line holds: autotest: signing in"},
        {"10:00:00 [info ] autotest: the ladder climbed 650 cm\n", "expect the ladder climbed", 0, ""},
        {"10:00:00 [info ] autotest: the ladder climbed 20 cm  <-- FAILED\n", "expect the ladder climbed", 1,
         "failed: autotest: the ladder climbed 20 cm"},
        {"10:00:00 [info ] autotest: the stairs\n", "expect the ladder climbed", 1,
         "no line holds: the ladder climbed"},
        {"10:00:00 [info ] autotest: match sound peak 0.80, rms 0.100 (3 voices at the end)\n", "match", 0,
         ""},
        {"10:00:00 [info ] autotest: back on room\n", "match", 1, "no \"match sound peak\" line"},
        {"10:00:00 [info ] autotest: back on room\n", "match\ngap sound | muted here", 0, ""},
        {"autotest: a line without its time  <-- FAILED\n", "", 1, "without its time"},
    };
    for (const auto& c : cases) {
        // A new Verdict for each case, so that failures from one do not count in the next.
        Verdict v;
        judge_log(c.log, table_of(c.table), v);
        ASSERT_EQ(v.failures.size(), c.failures) << c.log << "| " << c.table;
        if (c.failures) {
            EXPECT_NE(v.failures[0].find(c.first_failure), std::string::npos) << v.failures[0];
        }
    }
}

TEST(CheckerLog, AGapUsedIsSaidWithItsReason)
{
    Verdict v;
    // This line has no FAILED mark; it fails by its error level, and the gap matches on a part of
    // its text.
    judge_log("10:00:00 [error] autotest: no wall ahead for the blood\n",
              table_of("gap line no wall ahead | crossroad is open ground"), v);
    EXPECT_TRUE(v.passed());
    ASSERT_EQ(v.notes.size(), 1u);
    EXPECT_NE(v.notes[0].find("crossroad is open ground"), std::string::npos) << v.notes[0];
}

TEST(CheckerPictures, TellsFineMissingBrokenAndBlank)
{
    TempFolder f;
    f.write("fine.png", png_of(64, 36, 64 * 9));
    f.write("blank.png", png_of(64, 36, 0));
    // A PNG's signature and header chunk take 33 bytes, so 40 bytes keep a valid start but no
    // complete picture data. A check of the signature alone would accept it.
    f.write("broken.png", png_of(64, 36, 64 * 9).substr(0, 40));
    f.write("text.png", "not a picture");
    EXPECT_EQ(judge_picture(f.path + "/fine.png"), PictureState::Fine);
    EXPECT_EQ(judge_picture(f.path + "/blank.png"), PictureState::OneColour);
    EXPECT_EQ(judge_picture(f.path + "/broken.png"), PictureState::Undecodable);
    EXPECT_EQ(judge_picture(f.path + "/text.png"), PictureState::Undecodable);
    EXPECT_EQ(judge_picture(f.path + "/none.png"), PictureState::Missing);
}

// A flat screen with a status line or a cursor on it shows no layout; the
// share is counted over the whole picture, either colour the larger.
TEST(CheckerPictures, APictureNearlyAllOfOneColourIsBlank)
{
    TempFolder f;
    const struct {
        const char* name;
        // At a share of 0.98 the limit is 14112 pixels of one colour. 280 others leave 14120,
        // which is nearly one colour; 300 leave 14100, which is fine.
        size_t others; // of 160 x 90 = 14400 pixels
        PictureState state;
    } cases[] = {
        {"one pixel", 1, PictureState::NearlyOneColour},
        {"a status line", 72, PictureState::NearlyOneColour},
        {"just under the share", 280, PictureState::NearlyOneColour},
        {"just over the share", 300, PictureState::Fine},
        {"a panel", 1600, PictureState::Fine},
        {"the other colour nearly everywhere", 14400 - 10, PictureState::NearlyOneColour},
    };
    for (const auto& c : cases) {
        // Every case writes the same shot.png, so this name is what tells a failing case apart.
        SCOPED_TRACE(c.name);
        f.write("shot.png", png_of(160, 90, c.others));
        EXPECT_EQ(judge_picture(f.path + "/shot.png"), c.state);
    }
    f.write("02_servers.png", png_of(160, 90, 30));
    // The folder holds no game.log, so the table says no-log; otherwise the missing log would be a
    // second failure.
    const Verdict v = judge_run(f.path, table_of("no-log\nshot 02_servers"), 0);
    ASSERT_EQ(v.failures.size(), 1u);
    EXPECT_NE(v.failures[0].find("02_servers is nearly all of one colour"), std::string::npos)
        << v.failures[0];
}

TEST(CheckerSound, AWaveNeedsSamples)
{
    TempFolder f;
    f.write("sound.wav", wave_of(8));
    f.write("empty.wav", wave_of(0));
    // 44 bytes is the header alone. It still announces 8 bytes of data, so the answer must come
    // from what the file holds, not from the size it claims.
    f.write("cut.wav", wave_of(8).substr(0, 44));
    // Only the first four bytes change; the chunks after them are intact.
    f.write("other.wav", "RIFX" + wave_of(8).substr(4));
    EXPECT_TRUE(wave_has_samples(f.path + "/sound.wav"));
    EXPECT_FALSE(wave_has_samples(f.path + "/empty.wav"));
    EXPECT_FALSE(wave_has_samples(f.path + "/cut.wav"));
    EXPECT_FALSE(wave_has_samples(f.path + "/other.wav"));
    EXPECT_FALSE(wave_has_samples(f.path + "/none.wav"));
}

TEST(CheckerRun, JudgesTheWholeFolder)
{
    TempFolder f;
    // The screenshot is on the first line, which is time zero for the figures, hence the note 'at
    // 0 s' looked for below.
    f.write("game.log", "10:00:00 [info ] Screenshot: " + f.path + "/01_boot.png\n"
                        "10:00:07 [info ] autotest: match sound peak 0.50, rms 0.050 (1 voices at the end)\n");
    f.write("01_boot.png", png_of(32, 18, 32 * 6));
    // A blank picture that the first table does not list: that run must still pass, as only listed
    // shots are judged.
    f.write("11_match.png", png_of(32, 18, 0));
    f.write("match_audio.wav", wave_of(4));

    Verdict good = judge_run(f.path, table_of("match\nshot 01_boot\n"), 0);
    EXPECT_TRUE(good.passed()) << (good.failures.empty() ? "" : good.failures[0]);
    bool timed = false;
    // Searches all the notes, since judge_run may add others and their order is not part of this
    // test.
    for (const std::string& note : good.notes) timed = timed || note == "at 0 s: 01_boot.png";
    EXPECT_TRUE(timed) << "the screenshot's time is among the notes";

    // Each table is otherwise satisfied by the folder, so exactly one failure is expected and it
    // must be the one named.
    const struct {
        const char* table;
        int exit_status;
        const char* failure;
    } cases[] = {
        {"shot 01_boot\n", 1, "exited with status 1"},
        {"shot 11_match\n", 0, "screenshot 11_match is of one colour"},
        {"shot 12_match_2\n", 0, "screenshot 12_match_2 is missing"},
        {"no-log\n", 0, "game.log was written"},
    };
    for (const auto& c : cases) {
        Verdict v = judge_run(f.path, table_of(c.table), c.exit_status);
        ASSERT_EQ(v.failures.size(), 1u) << c.table;
        EXPECT_NE(v.failures[0].find(c.failure), std::string::npos) << v.failures[0];
    }
    EXPECT_TRUE(judge_run(f.path, table_of("shot 12_match_2\ngap shot 12_match_2 | not yet\n"), 0).passed());

    // The log still holds its match sound peak line, so the one failure left can only come from
    // the missing file. The removals come last because the cases above need both files.
    std::filesystem::remove(f.path + "/match_audio.wav");
    Verdict mute = judge_run(f.path, table_of("match\n"), 0);
    ASSERT_EQ(mute.failures.size(), 1u);
    EXPECT_NE(mute.failures[0].find("match_audio.wav"), std::string::npos);

    std::filesystem::remove(f.path + "/game.log");
    // The same table failed above while game.log was there.
    EXPECT_TRUE(judge_run(f.path, table_of("no-log\n"), 0).passed());
    // 01_boot.png is still in place, so the missing log is the only fault.
    Verdict silent = judge_run(f.path, table_of("shot 01_boot\n"), 0);
    ASSERT_EQ(silent.failures.size(), 1u);
    EXPECT_NE(silent.failures[0].find("no game.log"), std::string::npos);
}

} // namespace
} // namespace tln::autotest
