// The server's pack set: which files of the packs folder it offers, the
// manifest, digest, lay-out folder and registry it makes of them, the texts
// it fails with, what unload and destruction undo, and the self-test's
// broken sets.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "game/pack/manifest.h"
#include "game/pack/pack_set_load.h"
#include "game/pack/registry.h"
#include "game/tests/pack_fixture.h"
#include "server/maps/cache.h"
#include "server/options.h"
#include "server/packs/set.h"
#include "server/server.h"
#include "server/tests/log_lines.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"

namespace tlns {
namespace {

namespace stdfs = std::filesystem;
using tln::pack::Library;
using tln::pack::test::TestFile;

// A pack holding one sound of `payload` bytes, which sets its size.
std::vector<uint8_t> sound_pack(const std::string& id, size_t payload = 64,
                                const std::string& definitions = "{}")
{
    // The id goes into the folder and the file name as well, so packs with different ids never
    // hold the same path. The pack file comes out larger than `payload`, by its definitions and
    // its framing.
    return tln::pack::test::make_pack(
        id, {{Library::sound, "x/" + id + "/snd/" + id + "_shot.wav", std::string(payload, 's')}},
        definitions);
}

// A base-model weapon with a note that the manifest copies as it stands.
std::string noted_weapons(size_t count, size_t note)
{
    // noted_weapons(1, 3) gives one weapon "w0" with the note "nnn". The comma goes in front of
    // each weapon but the first, so a count of 0 still gives a valid empty list. The `count` times
    // `note` bytes of notes are what push a manifest over its limit.
    std::string text = R"({"weapons": [)";
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ",";
        text += R"({"name": "w)" + std::to_string(i) +
                R"(", "class": 6, "price": 50, "model": "base:m9", "like": "m9", "note": ")" +
                std::string(note, 'n') + "\"}";
    }
    return text + "]}";
}

// 64 characters, each in a folder of its own holding one body file.
std::vector<uint8_t> crowd_pack(const std::string& id)
{
    // The names carry the pack's id, so two crowds never share a character or a folder: for "aaa"
    // the fourth one is "aaaf3" in x/aaa/cv_c_aaaf3. The definition's "model" must be that same
    // folder.
    std::vector<TestFile> files;
    std::string defs = R"({"forces": [)";
    for (int i = 0; i < 64; ++i) {
        const std::string name = id + "f" + std::to_string(i);
        const std::string folder = "x/" + id + "/cv_c_" + name;
        files.push_back({Library::force, folder + "/cv_c_" + name + "_body.fxm", "body"});
        if (i) defs += ",";
        defs += R"({"name": ")" + name + R"(", "bones": 15, "height": 172, "width": 60,
                  "clips": ["l_us", "l_ud", "l_ds", "l_urf_01", "l_urb_01", "l_uwf_01",
                            "l_dwf_01", "l_uj_00", "l_uj_01"],
                  "model": ")" + folder + R"(", "art": "artc", "price": 500})";
    }
    return tln::pack::test::make_pack(id, files, defs + "]}");
}

// Gives each test a private TMPDIR and packs folder and an empty pack registry. TMPDIR and the
// registry belong to the whole process, so both are put back afterwards; otherwise one test's
// content would show up in the next.
class PackSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string, because the setenv below may invalidate the pointer that getenv
        // returned. The optional keeps an unset variable apart from an empty one.
        if (const char* old = std::getenv("TMPDIR")) old_tmpdir = old;
        stdfs::create_directories(tmp);
        stdfs::create_directories(packs_dir);
        // Must come before any build: the lay-out folder is made under TMPDIR, and laid_out()
        // looks nowhere else.
        setenv("TMPDIR", tmp.c_str(), 1);
        tln::pack::clear_registry();
    }
    void TearDown() override
    {
        // A variable that was not set before is removed again, not left as an empty string.
        if (old_tmpdir)
            setenv("TMPDIR", old_tmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        // Needed even though `set` is destroyed after this, since a set's destruction leaves the
        // registry as it is.
        tln::pack::clear_registry();
    }
    // Gives `maps` a data folder. Tests that skip this get a set that is offered and installed but
    // not laid out.
    void with_data()
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(dir / "base"));
        ASSERT_TRUE(maps.set_folder(dir / "base"));
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and a build that follows reads all of it. An existing file of that name is
        // replaced.
        std::ofstream(packs_dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The lay-out folders under the test's TMPDIR.
    std::vector<std::string> laid_out() const
    {
        // Directory order is unspecified, so the result is only fit for comparing with an empty
        // list or a single folder.
        std::vector<std::string> out;
        for (const auto& e : stdfs::directory_iterator(tmp)) out.push_back(e.path().string());
        return out;
    }
    static std::string expected_manifest(const std::vector<std::vector<uint8_t>>& images)
    {
        // Makes the manifest by the same calls a build is expected to make, from the raw pack
        // images. The images must be given in file name order, and the sizes are those of the
        // whole pack files, not of their contents.
        std::vector<tln::pack::Pack> packs(images.size());
        std::vector<uint32_t> sizes;
        for (size_t i = 0; i < images.size(); ++i) {
            EXPECT_TRUE(tln::pack::parse(images[i], packs[i]));
            sizes.push_back(uint32_t(images[i].size()));
        }
        eng::json::Value doc;
        tln::pack::manifest_to_json(doc, packs, sizes);
        return doc.dump();
    }

    // The order of these members matters: `tmp` and `packs_dir` are initialised from `dir`, and
    // destruction runs backwards, so `set` removes its lay-out folder before `dir` goes.
    test::TempFolder dir;
    const std::string tmp = dir / "tmp";
    const std::string packs_dir = dir / "packs";
    std::optional<std::string> old_tmpdir;
    MapCache maps;
    PackSet set;
};

// Having no packs is a success, not an error. It holds for an empty path, a missing folder and a
// folder without a matching file alike.
TEST_F(PackSetTest, NoPackFilesOfferNothing)
{
    write("pack.TLNPACK", sound_pack("upper")); // the suffix is case-sensitive
    write("notes.txt", sound_pack("notes"));
    write("pack.tlnpack.bak", sound_pack("backup"));
    // The file inside has the right suffix but is no pack, so a search that went into subfolders
    // would not come out empty.
    stdfs::create_directories(packs_dir + "/sub");
    {
        std::ofstream(packs_dir + "/sub/inner.tlnpack") << "not looked at";
    }
    // With no packs there is still a manifest, the one made of an empty list, while the digest is
    // the empty string and not the hash of that manifest.
    const std::string no_packs = expected_manifest({});
    for (const std::string& folder : {std::string(), dir / "missing", packs_dir}) {
        SCOPED_TRACE(folder);
        // A start value that shows a successful build writes nothing to the error text.
        std::string error = "untouched";
        ASSERT_TRUE(set.build(folder, maps, &error, 0));
        EXPECT_EQ(error, "untouched");
        EXPECT_TRUE(set.entries.empty());
        EXPECT_EQ(set.digest, "");
        EXPECT_EQ(set.manifest, no_packs);
        EXPECT_EQ(set.folder, "");
        EXPECT_FALSE(set.installed);
        EXPECT_TRUE(tln::pack::registry_empty());
        EXPECT_TRUE(laid_out().empty());
        EXPECT_EQ(set.total_bytes(), 0u);
    }
}

// Follows one good set through its whole life: offered, laid out, installed and unloaded.
TEST_F(PackSetTest, OffersLaysOutAndInstallsThePacksInFileNameOrder)
{
    with_data();
    test::LogLines log;
    const std::vector<std::vector<uint8_t>> images = {
        sound_pack("alpha", 100),
        sound_pack("bravo", 200, noted_weapons(1, 3)),
        sound_pack("charlie", 300),
    };
    // Written out of order: the file names decide.
    write("c.tlnpack", images[2]);
    // Together with c.tlnpack above, this makes the order of writing c, a, b, which differs from
    // the order expected below.
    write("a.tlnpack", images[0]);
    write("b.tlnpack", images[1]);

    std::string error;
    ASSERT_TRUE(set.build(packs_dir, maps, &error, 0)) << error;
    ASSERT_EQ(set.entries.size(), 3u);
    const char* ids[] = {"alpha", "bravo", "charlie"};
    const char* files[] = {"a.tlnpack", "b.tlnpack", "c.tlnpack"};
    for (size_t i = 0; i < 3; ++i) {
        const PackEntry& e = set.entries[i];
        EXPECT_EQ(e.id, ids[i]);
        EXPECT_EQ(e.sha256, tln::sha256_hex(images[i].data(), images[i].size()));
        EXPECT_EQ(e.size, images[i].size());
        EXPECT_EQ(e.bytes, images[i]);
        EXPECT_EQ(stdfs::path(e.path).filename(), files[i]);
        // The pointer must be to the element inside `entries`, not to a copy. The key is the hash,
        // so looking up by pack id below finds nothing.
        EXPECT_EQ(set.find(e.sha256), &e);
    }
    EXPECT_EQ(set.find("alpha"), nullptr);
    EXPECT_EQ(set.manifest, expected_manifest(images));
    // The digest covers the manifest text, which itself carries each pack's hash and size, so a
    // change to any pack file changes the digest too.
    EXPECT_EQ(set.digest, tln::sha256_hex(set.manifest.data(), set.manifest.size()));
    EXPECT_EQ(set.total_bytes(), images[0].size() + images[1].size() + images[2].size());
    EXPECT_EQ(set.names(), (std::vector<std::string>{"alpha:" + set.entries[0].sha256,
                                                     "bravo:" + set.entries[1].sha256,
                                                     "charlie:" + set.entries[2].sha256}));

    // Laid out in a fresh folder of TMPDIR, one archive per pack and library.
    ASSERT_EQ(laid_out(), std::vector<std::string>{set.folder});
    // The name is the 10 characters of "tln-packs-" and 8 lower-case hex digits, 18 in all. The
    // search for another character therefore starts at index 10.
    const std::string leaf = stdfs::path(set.folder).filename().string();
    EXPECT_EQ(leaf.size(), 18u);
    EXPECT_EQ(leaf.rfind("tln-packs-", 0), 0u);
    EXPECT_EQ(leaf.find_first_not_of("0123456789abcdef", 10), std::string::npos);
    for (const char* archive : {"x001.cvf", "x002.cvf", "x003.cvf"})
        EXPECT_TRUE(stdfs::exists(set.folder + "/sound/" + archive)) << archive;
    // The data reader has to be pointed at the lay-out folder, or the packs' files would lie there
    // unread.
    EXPECT_EQ(maps.data.patch_folder(), set.folder);

    EXPECT_TRUE(set.installed);
    EXPECT_EQ(tln::pack::registry().digest, set.digest);
    // Registered names are built as x:, the pack's id, a colon and the weapon's own name. This is
    // the only weapon in the three packs, and it gets the first pack weapon id, 0x8000.
    ASSERT_NE(tln::pack::registry_weapon_by_name("x:bravo:w0"), nullptr);
    EXPECT_EQ(tln::pack::registry_weapon_by_name("x:bravo:w0")->id, 0x8000);

    // Copied first, because unload empties `set.folder` and the path is needed to see that the
    // folder is gone.
    const std::string folder = set.folder;
    set.unload(maps);
    EXPECT_FALSE(set.installed);
    EXPECT_TRUE(tln::pack::registry_empty());
    EXPECT_FALSE(stdfs::exists(folder));
    EXPECT_EQ(set.folder, "");
    EXPECT_EQ(maps.data.patch_folder(), "");
    EXPECT_EQ(set.entries.size(), 3u); // kept until the next build
    EXPECT_FALSE(set.digest.empty());
}

TEST_F(PackSetTest, LogsCountSizeAndDigestHead)
{
    test::LogLines log;
    // The payloads add up to 1572624 bytes, and the 120 taken off each leaves room for the pack's
    // framing. In units of 1048576 bytes that is 1.5; in units of a million it would be nearer
    // 1.6.
    write("big.tlnpack", sound_pack("big", 1048576 - 120));
    write("half.tlnpack", sound_pack("half", 524288 - 120));
    // The error pointer may be null, for a caller that does not want the text.
    ASSERT_TRUE(set.build(packs_dir, maps, nullptr, 0));
    // Only the first 12 of the digest's 64 hex digits are logged.
    EXPECT_TRUE(log.has_line(1, "Packs: 2, 1.5 MB, manifest " + set.digest.substr(0, 12)));
    // Without a data folder nothing is laid out, yet the content is there.
    EXPECT_EQ(set.folder, "");
    EXPECT_TRUE(laid_out().empty());
    EXPECT_TRUE(set.installed);
    EXPECT_EQ(tln::pack::registry().digest, set.digest);
}

// A second build on the same set must undo the first one completely: its folder, its entries and
// its registry content.
TEST_F(PackSetTest, RebuildLeavesNoOldFolderOrContentBehind)
{
    with_data();
    write("a.tlnpack", sound_pack("alpha", 100, noted_weapons(1, 1)));
    ASSERT_TRUE(set.build(packs_dir, maps, nullptr, 0));
    // Kept as a copy, since the next build replaces `set.folder`.
    const std::string first = set.folder;
    stdfs::remove(packs_dir + "/a.tlnpack");
    write("b.tlnpack", sound_pack("bravo"));
    ASSERT_TRUE(set.build(packs_dir, maps, nullptr, 0));
    EXPECT_NE(set.folder, first);
    // Comparing with a list of one folder also proves that the first build's folder was deleted.
    EXPECT_EQ(laid_out(), std::vector<std::string>{set.folder});
    ASSERT_EQ(set.entries.size(), 1u);
    EXPECT_EQ(set.entries[0].id, "bravo");
    // The registry is replaced and not added to: alpha's weapon is gone although unload was never
    // called by the test.
    EXPECT_EQ(tln::pack::registry_weapon_by_name("x:alpha:w0"), nullptr);
    EXPECT_EQ(tln::pack::registry().digest, set.digest);
}

TEST_F(PackSetTest, DestructionRemovesTheFolderAndLeavesTheRegistry)
{
    with_data();
    write("a.tlnpack", sound_pack("alpha", 100, noted_weapons(1, 1)));
    std::string folder;
    {
        // A set of its own, so that the end of the block destroys it while the test can still
        // look. The path is kept outside the block for the same reason.
        PackSet other;
        ASSERT_TRUE(other.build(packs_dir, maps, nullptr, 0));
        folder = other.folder;
        ASSERT_TRUE(stdfs::exists(folder));
    }
    EXPECT_FALSE(stdfs::exists(folder));
    // Clearing the registry is the work of unload, not of the destructor, so the weapon can still
    // be found here until TearDown clears it.
    EXPECT_NE(tln::pack::registry_weapon_by_name("x:alpha:w0"), nullptr);
}

// Each case writes its files, builds and compares the text; a failed build
// leaves nothing offered and nothing installed.
TEST_F(PackSetTest, RefusalsGiveTheirTexts)
{
    const std::vector<uint8_t> small = sound_pack("small");
    // `expected` is compared with the start of the error only, so a case may give just the fixed
    // head of its text.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        std::string expected;
    };
    // Seven packs of 200 weapons with 2400-byte notes carry 3360000 bytes of notes, above the
    // 3145728 of 3 MiB. Six would carry only 2880000. The sound is kept tiny, as only the
    // definitions count here.
    std::vector<std::vector<uint8_t>> noted;
    for (int i = 0; i < 7; ++i)
        noted.push_back(sound_pack("note" + std::to_string(i), 10, noted_weapons(200, 2400)));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> too_long;
    for (int i = 0; i < 7; ++i) too_long.push_back({"n" + std::to_string(i) + ".tlnpack", noted[i]});
    // The parser's own text is fetched here rather than spelled out, so the case checks just that
    // the build puts the file name in front of it.
    std::string not_a_pack_text;
    {
        tln::pack::Pack p;
        tln::pack::parse(tln::pack::test::to_bytes("TLNPACK0 nothing"), p, &not_a_pack_text);
    }
    // Likewise the text of the check across packs. It concerns the set and not one file, so no
    // file name is expected before it.
    std::string repeated_text;
    {
        std::vector<tln::pack::Pack> two(2);
        tln::pack::parse(small, two[0]);
        tln::pack::parse(small, two[1]);
        tln::pack::check_set(two, {}, &repeated_text);
    }
    const Case cases[] = {
        {"not a pack", {{"a.tlnpack", small}, {"b.tlnpack", tln::pack::test::to_bytes("TLNPACK0 nothing")}},
         "b.tlnpack: " + not_a_pack_text},
        {"one id twice", {{"a.tlnpack", small}, {"b.tlnpack", small}}, repeated_text},
        {"manifest over 3 MiB", too_long, "the packs define more than a manifest can carry"},
        {"128 characters", {{"a.tlnpack", crowd_pack("aaa")}, {"b.tlnpack", crowd_pack("bbb")}},
         "the manifest: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, as files left from the one before would join the set and change
        // which check fails first.
        stdfs::remove_all(packs_dir);
        stdfs::create_directories(packs_dir);
        for (const auto& [name, bytes] : c.files) write(name, bytes);
        std::string error;
        EXPECT_FALSE(set.build(packs_dir, maps, &error, 0));
        // Cuts the error to the length of the expected head. An error that is too short fails the
        // comparison without throwing, since the cut starts at 0.
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << error;
        // Only the head of this text is fixed, so something must follow it to tell the reason.
        if (c.expected == "the manifest: ") {
            EXPECT_GT(error.size(), c.expected.size());
        }
        EXPECT_TRUE(set.entries.empty());
        EXPECT_EQ(set.digest, "");
        EXPECT_FALSE(set.installed);
        EXPECT_TRUE(tln::pack::registry_empty());
    }
    // Without these two checks an empty reference text would weaken its case: an empty head
    // matches every error.
    EXPECT_FALSE(repeated_text.empty());
    EXPECT_FALSE(not_a_pack_text.empty());
}

// Two files whose sizes add up to one byte over 50 MiB: the second, which
// would not even load, is never read.
TEST_F(PackSetTest, SetOverFiftyMegabytesFailsBeforeTheLastFileLoads)
{
    const std::vector<uint8_t> first = sound_pack("first", 1000);
    write("a.tlnpack", first);
    {
        std::ofstream f(packs_dir + "/b.tlnpack", std::ios::binary);
        f << "garbage";
    }
    // Growing the file fills it with zeros, so nothing large has to be written. If the first pack
    // took 1200 bytes, this one would get 52428800 + 1 - 1200 = 52427601, and the sum is one over
    // the limit.
    stdfs::resize_file(packs_dir + "/b.tlnpack", pack_set_limit + 1 - first.size());
    std::string error;
    EXPECT_FALSE(set.build(packs_dir, maps, &error, 0));
    EXPECT_EQ(error, "the packs come to more than 50 MB together (DL-6)");

    // One byte less makes the sum exactly the limit, which is allowed. Now the second file is
    // read, and the error is about its content, as its name in front shows.
    stdfs::resize_file(packs_dir + "/b.tlnpack", pack_set_limit - first.size());
    EXPECT_FALSE(set.build(packs_dir, maps, &error, 0));
    EXPECT_EQ(error.rfind("b.tlnpack: ", 0), 0u) << error;
}

TEST_F(PackSetTest, ModelCheckFailureLeavesNoFolderNoContentAndNoPatchFolder)
{
    with_data();
    // The weapon's model folder does exist in the pack, but the file there is plain text. The
    // error therefore names the weapon, x:demo:gun, and not the pack file.
    const std::string defs =
        R"({"weapons": [{"name": "gun", "class": 0, "price": 100, "model": "x/demo/bhw/gun",
                         "like": "m4a1"}]})";
    write("demo.tlnpack",
          tln::pack::test::make_pack(
              "demo", {{Library::weapon, "x/demo/bhw/gun/cv_a_g_gun.lma", "not a model"}}, defs));
    std::string error;
    ASSERT_FALSE(set.build(packs_dir, maps, &error, 0));
    EXPECT_EQ(error.rfind("x:demo:gun", 0), 0u) << error;
    // This failure cleans up at once, unlike a failed lay-out, which leaves its folder for the
    // next unload.
    EXPECT_TRUE(laid_out().empty());
    EXPECT_EQ(set.folder, "");
    EXPECT_TRUE(tln::pack::registry_empty());
    EXPECT_FALSE(set.installed);
    EXPECT_EQ(maps.data.patch_folder(), "");
    EXPECT_TRUE(set.entries.empty());
}

// A full disk, made by a file size limit: the lay-out text, and the folder
// stays recorded until the next unload removes it.
TEST_F(PackSetTest, LayOutFailureKeepsTheFolderForTheNextUnload)
{
    with_data();
    // Has to be written before the limit below is set, since that limit holds for the test's own
    // writes too.
    write("a.tlnpack", sound_pack("alpha", 200000));
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, as on a full disk.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = old;
    // Half of the 200000-byte sound, so writing its archive must fail. Only the soft limit is
    // lowered, which lets the process raise it again afterwards.
    low.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &low);
    std::string error;
    // The result is checked only after the limit and the handler are back: an ASSERT here would
    // return early and leave both in force for the tests that follow.
    const bool built = set.build(packs_dir, maps, &error, 0);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(built);
    EXPECT_EQ(error, "alpha: its files cannot be written: is the disk full?");
    ASSERT_FALSE(set.folder.empty());
    EXPECT_TRUE(stdfs::exists(set.folder));
    EXPECT_FALSE(set.installed);
    const std::string folder = set.folder;
    // Unload has to remove the folder even though the set was never installed.
    set.unload(maps);
    EXPECT_FALSE(stdfs::exists(folder));
    EXPECT_EQ(set.folder, "");
}

// The self-test's sets: every file offered as it is, nothing checked, laid
// out or installed.
TEST_F(PackSetTest, FaultBuildsOfferBrokenSets)
{
    // With a data folder present, the missing lay-out checked below comes from the faults and not
    // from a lack of data.
    with_data();
    // One weapon states its damage and the other does not, so the damage fault has to both replace
    // a value and add one.
    const std::vector<uint8_t> gun = sound_pack(
        "gunner", 100,
        R"({"weapons": [{"name": "a", "class": 6, "price": 5, "model": "base:m9", "like": "m9",
                         "damage": 20}, {"name": "b", "class": 6, "price": 5,
                         "model": "base:m9", "like": "m9"}]})");
    const std::vector<uint8_t> junk = tln::pack::test::to_bytes("no pack at all");
    write("a.tlnpack", gun);
    write("b_junk.tlnpack", junk);
    write("c.tlnpack", gun); // the same id twice passes too

    struct Case {
        uint32_t faults;
        uint32_t claimed; // 0: the real sizes
        bool damage_499;
    } cases[] = {
        {fault_read_every_pack, 0, false},
        {fault_pack_size_60_mib, fault_pack_size, false},
        {fault_weapon_damage_499, 0, true},
        {fault_read_every_pack | fault_no_chunks, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        std::string error;
        ASSERT_TRUE(set.build(packs_dir, maps, &error, c.faults)) << error;
        ASSERT_EQ(set.entries.size(), 3u);
        EXPECT_EQ(set.entries[0].id, "gunner");
        EXPECT_EQ(set.entries[1].id, "b_junk"); // the file's stem
        EXPECT_EQ(set.entries[1].bytes, junk);
        EXPECT_EQ(set.entries[1].size, junk.size());
        EXPECT_EQ(set.entries[2].id, "gunner");
        EXPECT_EQ(set.entries[0].size, gun.size());
        // The digest is made from the altered manifest, so it matches what is offered and a
        // client's check of it would pass.
        EXPECT_EQ(set.digest, tln::sha256_hex(set.manifest.data(), set.manifest.size()));
        EXPECT_FALSE(set.installed);
        EXPECT_TRUE(tln::pack::registry_empty());
        EXPECT_TRUE(laid_out().empty());

        eng::json::Value doc;
        ASSERT_TRUE(eng::json::parse(set.manifest, doc));
        const eng::json::Value& heads = doc.find("packs");
        ASSERT_EQ(heads.items.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(heads.at(i).find("size").as_uint(0),
                      c.claimed ? c.claimed : set.entries[i].size);
            EXPECT_EQ(heads.at(i).find("sha256").as_string(), set.entries[i].sha256);
        }
        const eng::json::Value& weapons = doc.find("weapons");
        // The pack with two weapons is offered twice, which makes four. The junk file has a head
        // in "packs" but adds no weapon.
        ASSERT_EQ(weapons.items.size(), 4u);
        for (const eng::json::Value& w : weapons.items) {
            if (c.damage_499)
                EXPECT_EQ(w.find("damage").as_int(0), 499);
            else
                EXPECT_NE(w.find("damage").as_int(0), 499);
        }
    }
}

// A failed build stops the start itself, before the host runs. The error is the server's own
// opening, then the build's text with the file name, and the same text is logged.
TEST_F(PackSetTest, AServerThatCannotBuildItsSetDoesNotStart)
{
    test::LogLines log;
    // Eight bytes and nothing after them, which is too little for a pack.
    write("a.tlnpack", tln::pack::test::to_bytes("TLNPACK1"));
    ServerOptions options = test::test_server_options(dir);
    options.packs_dir = packs_dir;
    Server server;
    std::string error;
    ASSERT_FALSE(server.start(options, &error));
    EXPECT_EQ(error.rfind("A pack failed its checks: a.tlnpack: ", 0), 0u) << error;
    EXPECT_TRUE(log.has_line(3, "Server: " + error));
    EXPECT_FALSE(server.host.running);
}

} // namespace
} // namespace tlns
