/*
 * Checks how GameData resolves names to entries, reads them and layers its sources. Tests on the
 * fixture folder add or spoil archives and loose files on disk, then call set_root, which drops
 * the libraries already built so that the next lookup sees the change. Lookups give entry ids,
 * which entry_name, read and from_patch take together with the library number. A patch folder can
 * be laid over the root, and changing it also replaces the libraries.
 */
#include "data/game_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "data/archive.h"
#include "data/tests/data_test_util.h"

namespace {

using namespace cv1::data;
using namespace cvtest;
namespace stdfs = std::filesystem;

using GameDataTest = FixtureTest;

std::vector<std::string> keys_of(const std::vector<ListedEntry>& listed)
{
    std::vector<std::string> keys;
    for (const ListedEntry& e : listed)
        keys.push_back(e.key);
    return keys;
}

// [SECTION] The root

TEST_F(GameDataTest, RootIsTheCanonicalFolderAndARefusedFolderChangesNothing)
{
    EXPECT_EQ(data.root(), stdfs::canonical(folder).string());
    // Holding this handle keeps the old library alive, so the rebuilt one below cannot land at the
    // same address and make the final comparison fail by chance.
    auto lobby_before = data.library(lobby);
    ASSERT_TRUE(lobby_before);

    EXPECT_FALSE(data.set_root(temp.path)); // no area or lobby folder
    EXPECT_FALSE(data.set_root(""));
    EXPECT_EQ(data.root(), stdfs::canonical(folder).string());
    EXPECT_EQ(data.library(lobby), lobby_before);

    // The path goes into area and back out, so the root reads the same afterwards, yet the
    // libraries are still replaced.
    ASSERT_TRUE(data.set_root(folder + "/area/../"));
    EXPECT_EQ(data.root(), stdfs::canonical(folder).string());
    EXPECT_NE(data.library(lobby), lobby_before); // dropped and rebuilt
}

TEST(GameDataEmpty, WithoutARootEveryLookupIsEmpty)
{
    GameData data;
    EXPECT_EQ(data.root(), "");
    EXPECT_EQ(data.library(lobby), nullptr);
    EXPECT_FALSE(data.read_named(lobby, "MapName.txt"));
    EXPECT_FALSE(data.find(lobby, "MapName.txt"));
    EXPECT_TRUE(data.list(lobby, "", "").empty());
    EXPECT_EQ(data.entry_name(lobby, 0), "");
    EXPECT_FALSE(data.from_patch(lobby, 0));
}

TEST_F(GameDataTest, EveryLibraryOfTheFixtureBuildsAndOtherIdsGiveNothing)
{
    for (int id = 0; id < library_count; ++id)
        EXPECT_TRUE(data.library(id)) << id;
    EXPECT_EQ(data.library(-1), nullptr);
    EXPECT_EQ(data.library(9), nullptr);
    EXPECT_EQ(data.library(lobby), data.library(lobby)); // kept once built

    // The root is still accepted without scr; only that library becomes null. set_root has to run
    // again because the library built in the loop above would otherwise still be returned.
    stdfs::remove_all(folder + "/scr");
    ASSERT_TRUE(data.set_root(folder));
    EXPECT_EQ(data.library(scr), nullptr);
}

// [SECTION] Lookups

TEST_F(GameDataTest, FindTakesTheExactKeyThenTheOneEndingInTheName)
{
    struct Case {
        int library;
        const char* name;
        const char* key; // "" for not found
    };
    // A name matches the tail of a key only from a folder boundary: killimage.txt is found, but
    // image.txt and effect/killimage.txt start in the middle of a part and are not. Case,
    // backslashes and extra slashes are evened out first.
    const Case cases[] = {
        {menu, "inf/killeffect/killimage.txt", "inf/killeffect/killimage.txt"},
        {menu, "INF\\KillEffect\\KillImage.TXT", "inf/killeffect/killimage.txt"},
        {menu, "/inf//killeffect/killimage.txt", "inf/killeffect/killimage.txt"},
        {menu, "killimage.txt", "inf/killeffect/killimage.txt"},
        {menu, "killeffect/killimage.txt", "inf/killeffect/killimage.txt"},
        {menu, "image.txt", ""},
        {menu, "effect/killimage.txt", ""},
        {lobby, "PageServer.txt", "pageserver.txt"},
        {lobby, "MapName.txt", "mapname.txt"},
        {sound, "Spent_sp_cash.mp3", "spent_sp_cash.mp3"},
        {sound, "soil1.wav", "walk/soil1.wav"},
        {area, "ground.tga", "texture/ground.tga"},
        {menu, "", ""},
        {menu, "inf/", ""},
    };
    for (const Case& c : cases) {
        auto id = data.find(c.library, c.name);
        EXPECT_EQ(id ? data.entry_name(c.library, *id) : std::string(), c.key) << c.name;
    }
}

TEST_F(GameDataTest, SeveralKeysEndingInTheNameGiveTheFirstInKeyOrder)
{
    // zeta is written first, so an answer in archive order would give zeta/blood.tga; key order
    // gives alpha/blood.tga.
    ASSERT_TRUE(write_plain_archive(folder + "/effect/e01.cvf",
                                    {{"zeta\\blood.tga", "z"}, {"alpha\\blood.tga", "a"}}));
    ASSERT_TRUE(data.set_root(folder));
    auto id = data.find(effect, "blood.tga");
    ASSERT_TRUE(id);
    EXPECT_EQ(data.entry_name(effect, *id), "alpha/blood.tga");
}

// The extension may differ or be absent, and the tail of a path is enough, but the stem must match
// in full: deser.jpg does not reach desert.png. Plain find stays strict.
TEST_F(GameDataTest, FindAnyExtensionAcceptsTheSameNameWithAnotherExtension)
{
    auto same = data.find_any_extension(weapon, "bhw/cv_a_texture/desert.png");
    auto other = data.find_any_extension(weapon, "bhw/cv_a_texture/Desert.jpg");
    auto bare = data.find_any_extension(weapon, "bhw/cv_a_texture/desert");
    auto by_suffix = data.find_any_extension(weapon, "cv_a_texture/desert.dds");
    ASSERT_TRUE(same && other && bare && by_suffix);
    EXPECT_EQ(*other, *same);
    EXPECT_EQ(*bare, *same);
    EXPECT_EQ(*by_suffix, *same);
    EXPECT_EQ(data.entry_name(weapon, *other), "bhw/cv_a_texture/desert.png");
    EXPECT_FALSE(data.find(weapon, "bhw/cv_a_texture/desert.jpg"));
    EXPECT_FALSE(data.find_any_extension(weapon, "bhw/cv_a_texture/deser.jpg"));
}

TEST_F(GameDataTest, FindInLooksOnlyUnderTheFolder)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* key;
    };
    // Inside the folder the looser rules still apply: load/ with cv_l_shanghai.png gives the .jpg,
    // and inf with 0.png reaches inf/class/0.png. An empty folder searches the whole library.
    const Case cases[] = {
        {"load/", "cv_l_shanghai.jpg", "load/cv_l_shanghai.jpg"},
        {"load", "CV_L_Shanghai.jpg", "load/cv_l_shanghai.jpg"},
        {"load/", "cv_l_shanghai.png", "load/cv_l_shanghai.jpg"},
        {"load/", "cv_l_missile.jpg", ""},
        {"load/", "0.png", ""},
        {"inf", "0.png", "inf/class/0.png"},
        {"inf", "killeffect/killimage.txt", "inf/killeffect/killimage.txt"},
        {"", "0.png", "inf/class/0.png"},
    };
    for (const Case& c : cases) {
        auto id = data.find_in(menu, c.folder, c.name);
        EXPECT_EQ(id ? data.entry_name(menu, *id) : std::string(), c.key)
            << c.folder << " " << c.name;
    }
}

TEST_F(GameDataTest, ReadNamedGivesTheEntryBytesAndNothingWhenMissing)
{
    EXPECT_EQ(text_of(force, "gsg9/cv_o_gsg9.fxm"), "FXM gsg9");
    EXPECT_EQ(text_of(scr, "cv_script.txt"), "script");
    EXPECT_EQ(text_of(lobby, "Notice.txt").substr(0, 8), "*VERSION");
    EXPECT_EQ(text_of(force, "missing.fxm"), "<missing>");
    EXPECT_EQ(text_of(12, "gsg9/cv_o_gsg9.fxm"), "<missing>");

    auto id = data.find(force, "gsg9/cv_o_gsg9.fxm");
    ASSERT_TRUE(id);
    auto bytes = data.read(force, *id);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "FXM gsg9");
    // An id is built from two numbers; 99 in either place is out of range here and must give no
    // bytes.
    EXPECT_FALSE(data.read(force, make_entry_id(0, 99)));
    EXPECT_FALSE(data.read(force, make_entry_id(99, 0)));
    EXPECT_EQ(data.entry_name(force, make_entry_id(0, 99)), "");
}

TEST_F(GameDataTest, ListFiltersByPrefixAndSuffixInKeyOrder)
{
    EXPECT_EQ(keys_of(data.list(menu, "inf/", ".png")),
              std::vector<std::string>{"inf/class/0.png"});
    EXPECT_EQ(keys_of(data.list(menu, "", "")),
              (std::vector<std::string>{
                  "inf/0.tga", "inf/1.tga", "inf/2.tga", "inf/3.tga", "inf/4.tga", "inf/5.tga",
                  "inf/6.tga", "inf/7.tga", "inf/8.tga", "inf/9.tga", "inf/broken.jpg",
                  "inf/class/0.png", "inf/class/74.bmp", "inf/killeffect/icon_head.tga",
                  "inf/killeffect/killimage.txt", "inf/killeffect/text_head.tga", "inf/ring.bmp",
                  "inf/slash.tga", "inf/weapon/h_m4a1.bmp", "inf/weapon/w_m4a1.bmp",
                  "load/cv_l_shanghai.jpg"}));
    // The prefix counts from the start of the key, so map scripts under ground/ are not listed.
    // Prefix and suffix are matched without regard to case.
    EXPECT_EQ(keys_of(data.list(area, "CV_M_", ".XML")),
              (std::vector<std::string>{"cv_m_missile/cv_m_missile.xml",
                                        "cv_m_shanghai/cv_m_shanghai.xml"}));
    EXPECT_TRUE(data.list(menu, "nothing/", "").empty());
    // The suffix is plain text, slash included: in cv_o_gsg9.fxm an underscore stands before gsg9,
    // so nothing matches. The next line's backslash is read as a slash.
    EXPECT_TRUE(data.list(force, "", "/gsg9.fxm").empty());
    EXPECT_EQ(data.list(force, "", "\\CV_O_GSG9.FXM").size(), 1u);
    for (const ListedEntry& e : data.list(lobby, "", ""))
        EXPECT_EQ(data.entry_name(lobby, e.id), e.key);
}

TEST_F(GameDataTest, LooseFilesOverrideArchiveEntriesOfTheirFolder)
{
    ASSERT_TRUE(write_file(folder + "/lobby/PageCommon.txt", "LOOSE"));
    ASSERT_TRUE(data.set_root(folder));
    EXPECT_EQ(text_of(lobby, "pagecommon.txt"), "LOOSE");
    // One entry, not two: the loose file replaces the archive entry with the same lower-case key.
    EXPECT_EQ(data.list(lobby, "pagecommon", "").size(), 1u);
}

TEST_F(GameDataTest, LaterArchivesOverrideEarlierOnesInNameOrder)
{
    // f01.cvf is written before a00.mrg, so write order would let "older" win. Sorted by name,
    // f01.cvf comes later and its entry hides the other.
    ASSERT_TRUE(write_plain_archive(folder + "/force/f01.cvf", {{"GSG9\\cv_o_gsg9.fxm", "newer"}}));
    ASSERT_TRUE(write_plain_archive(folder + "/force/a00.mrg", {{"gsg9\\cv_o_gsg9.fxm", "older"}}));
    ASSERT_TRUE(data.set_root(folder));
    EXPECT_EQ(text_of(force, "gsg9/cv_o_gsg9.fxm"), "newer");
}

// [SECTION] Broken archives

TEST_F(GameDataTest, AnArchiveTheReaderRefusesIsSkippedWithALogLine)
{
    ASSERT_TRUE(write_plain_archive(folder + "/effect/e01.cvf", {{"extra\\one.tga", "1"}}));
    // Each case spoils a fresh copy of these bytes, so one case's damage does not carry into the
    // next.
    std::vector<uint8_t> good;
    {
        auto bytes = eng::fs::read_file(folder + "/effect/e01.cvf");
        ASSERT_TRUE(bytes);
        good = *bytes;
    }
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
        const char* status;
    };
    // The edits follow the layout: a count in bytes 0 to 3, then a record with a 128-byte name and
    // an offset at byte 4 + 128. Setting b[0] to 9 claims nine records where one exists; setting
    // b[2] to 0x10 raises the count from 1 to 1,048,577. A name filling all 128 bytes leaves no
    // room for a terminator.
    const Case cases[] = {
        {"truncated", [](std::vector<uint8_t>& b) { b.resize(100); }, "short read"},
        {"count out of range", [](std::vector<uint8_t>& b) { b[0] = 9; }, "short read"},
        {"count above the limit", [](std::vector<uint8_t>& b) { b[2] = 0x10; }, "too many entries"},
        {"offset out of range", [](std::vector<uint8_t>& b) { b[4 + 128] = 9; },
         "header out of range"},
        {"name fills 128 bytes",
         [](std::vector<uint8_t>& b) { std::memset(b.data() + 4, 'n', 128); }, "malformed record"},
        {"empty name", [](std::vector<uint8_t>& b) { b[4] = 0xCC; }, "malformed record"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        const std::string path = folder + "/effect/e01.cvf";
        ASSERT_TRUE(eng::fs::write_file_atomic(path, bytes.data(), bytes.size()));

        // The capture has to exist before the library is built, as the refusal is logged during
        // the build.
        LogCapture log;
        ASSERT_TRUE(data.set_root(folder));
        auto lib = data.library(effect);
        ASSERT_TRUE(lib) << c.what;
        EXPECT_TRUE(lib->find("dust/blood.tga")) << c.what;
        EXPECT_FALSE(lib->find("extra/one.tga")) << c.what;
        EXPECT_TRUE(log.any_containing(std::string("CV: ") + path + ": " + c.status)) << c.what;
    }
}

// The literal is two backslashes, which leave nothing once separators are removed. The whole
// archive is refused for it, so the valid ok.tga is lost as well.
TEST_F(GameDataTest, AnEntryNameThatIsOnlySeparatorsSpoilsItsArchive)
{
    ASSERT_TRUE(write_plain_archive(folder + "/effect/e01.cvf", {{"ok.tga", "1"}, {"\\\\", "2"}}));
    LogCapture log;
    ASSERT_TRUE(data.set_root(folder));
    EXPECT_FALSE(data.find(effect, "ok.tga"));
    EXPECT_TRUE(log.any_containing("e01.cvf: malformed record"));
}

// [SECTION] The patch folder

class PatchTest : public FixtureTest {
protected:
    std::string patch;
    void SetUp() override
    {
        // gtest calls only the most derived SetUp, so the base one must be called by hand. A
        // failed ASSERT in here skips the test body.
        FixtureTest::SetUp();
        patch = temp.path + "/mounted/0badf00d";
        // As the pack lay-out writes them: one archive per pack and library.
        ASSERT_TRUE(write_plain_archive(
            patch + "/weapon/x001.cvf",
            {{"x\\demo\\bhw\\gun\\gun.fxa", "GUN"}, {"x\\demo\\bhw\\gun\\gun.dds", "TEX"}}));
        ASSERT_TRUE(write_plain_archive(patch + "/sound/x002.cvf",
                                        {{"x\\other\\shot.wav", "WAV"}, {"bu4.mp3", "PATCHED"}}));
    }
};

TEST_F(PatchTest, PatchArchivesOverlayTheBaseAndAreMarked)
{
    EXPECT_FALSE(data.find(weapon, "x/demo/bhw/gun/gun.fxa"));
    const size_t base_entries = data.list(weapon, "", "").size();
    const std::string base_click = text_of(sound, "bu4.mp3");

    data.set_patch_folder(patch + "/../0badf00d");
    EXPECT_EQ(data.patch_folder(), stdfs::canonical(patch).string());
    auto gun = data.find(weapon, "x/demo/bhw/gun/gun.fxa");
    ASSERT_TRUE(gun);
    EXPECT_EQ(data.entry_name(weapon, *gun), "x/demo/bhw/gun/gun.fxa");
    EXPECT_EQ(file_name(data.entry_name(weapon, *gun)), "gun.fxa");
    EXPECT_TRUE(data.from_patch(weapon, *gun));
    EXPECT_EQ(text_of(weapon, "x/demo/bhw/gun/gun.fxa"), "GUN");

    auto base = data.find(weapon, "flare/4.tga");
    ASSERT_TRUE(base);
    EXPECT_FALSE(data.from_patch(weapon, *base));

    // This key exists in both places; the patch copy wins and its id is marked, so from_patch
    // tells where the chosen bytes came from.
    auto click = data.find(sound, "bu4.mp3");
    ASSERT_TRUE(click);
    EXPECT_TRUE(data.from_patch(sound, *click));
    EXPECT_EQ(text_of(sound, "bu4.mp3"), "PATCHED");

    // Only laid-out entries are marked: counting base names skips them.
    size_t base_count = 0, patch_count = 0;
    // The conditional picks the counter itself, not its value, so the ++ after the brackets raises
    // one of the two.
    for (const ListedEntry& e : data.list(weapon, "", ""))
        (data.from_patch(weapon, e.id) ? patch_count : base_count)++;
    EXPECT_EQ(base_count, base_entries);
    EXPECT_EQ(patch_count, 2u);

    data.set_patch_folder("");
    EXPECT_EQ(data.patch_folder(), "");
    EXPECT_FALSE(data.find(weapon, "x/demo/bhw/gun/gun.fxa"));
    EXPECT_EQ(text_of(sound, "bu4.mp3"), base_click);
}

TEST_F(PatchTest, LibrariesAreRebuiltAfterThePatchFolderChangesAndOldHandlesKeepWorking)
{
    // The held library stays as it was built: it does not gain the two patch entries, and it can
    // still read its own after being replaced.
    auto before = data.library(weapon);
    ASSERT_TRUE(before);
    data.set_patch_folder(patch);
    auto after = data.library(weapon);
    ASSERT_TRUE(after);
    EXPECT_NE(before, after);
    EXPECT_EQ(after->size(), before->size() + 2);
    EXPECT_FALSE(before->find("x/demo/bhw/gun/gun.fxa"));
    auto flare = before->find("flare/4.tga");
    ASSERT_TRUE(flare);
    EXPECT_TRUE(before->read(*flare));
}

TEST_F(PatchTest, SameFileNameInTwoFoldersIsListedTwice)
{
    ASSERT_TRUE(write_plain_archive(folder + "/weapon/w01.cvf",
                                    {{"bhw\\a\\gun.dds", "1"}, {"bhw\\b\\gun.dds", "2"}}));
    ASSERT_TRUE(data.set_root(folder));
    data.set_patch_folder(patch);
    size_t base_named_gun = 0;
    // The patch also holds a gun.dds, so without the from_patch test the count would be 3. The
    // base entries differ in folder and so in key.
    for (const ListedEntry& e : data.list(weapon, "", ""))
        if (!data.from_patch(weapon, e.id) && file_name(e.key) == "gun.dds") ++base_named_gun;
    EXPECT_EQ(base_named_gun, 2u);
}

// [SECTION] Threads

TEST_F(GameDataTest, ConcurrentFirstUsesBuildALibraryOnce)
{
    LogCapture log;
    constexpr int threads = 8;
    std::vector<std::shared_ptr<const AssetLibrary>> got(threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            ++ready;
            // Threads wait until all eight have arrived, which makes their first library calls
            // overlap; without it an early thread might finish the build alone.
            while (ready.load() < threads)
                std::this_thread::yield();
            got[t] = data.library(t % 2 == 0 ? area : sound);
        });
    }
    for (auto& th : pool)
        th.join();
    for (int t = 0; t < threads; ++t) {
        ASSERT_TRUE(got[t]);
        EXPECT_EQ(got[t], got[t % 2]);
    }
    // One log line per library shows that no caller repeated the build, even though four threads
    // asked for each.
    EXPECT_EQ(log.count_starting("CV: library area:"), 1u);
    EXPECT_EQ(log.count_starting("CV: library sound:"), 1u);
}

TEST_F(GameDataTest, ReadsFromManyThreadsWhileTheRootChanges)
{
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                auto bytes = data.read_named(force, "gsg9/cv_o_gsg9.fxm");
                // An absent result counts as bad too, so a reader must not meet a library that is
                // half replaced.
                if (!bytes || std::string(bytes->begin(), bytes->end()) != "FXM gsg9") ++bad;
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        // The root stays the same folder while the patch folder alternates, so the expected text
        // holds throughout although libraries are replaced under the readers.
        ASSERT_TRUE(data.set_root(folder));
        data.set_patch_folder(i % 2 ? temp.path : "");
    }
    // Set before the joins, since a reader leaves its loop only on this flag.
    stop = true;
    for (auto& th : readers)
        th.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
