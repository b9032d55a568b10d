/*
 * Takes packs through loading, the checks on a whole set, lay-out into archives and removal, with
 * inputs that pass and inputs that are refused. Packs come from two sources: parsed() sends a
 * built image through the real parser, while record() fills a Pack directly, for sizes and states
 * that need no real image. The lay-out tests write to a temporary folder and read the archives
 * back. Many refusals are compared by exact text, so a changed wording fails here.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "data/archive.h"
#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/pack_set_load.h"
#include "game/tests/pack_fixture.h"

using namespace tln::pack;
using namespace tln::pack::test;
namespace stdfs = std::filesystem;

namespace {

Pack parsed(const std::string& id, const std::vector<TestFile>& files,
            const std::string& definitions = "{}")
{
    Pack pack;
    std::string error;
    EXPECT_TRUE(parse(make_pack(id, files, definitions), pack, &error)) << error;
    return pack;
}

// Every regular file below the folder, as "/"-separated relative paths.
std::set<std::string> files_below(const std::string& folder)
{
    std::set<std::string> out;
    // Only files are listed, so an empty folder leaves no trace here. The set makes the result
    // independent of the order in which the folder is walked.
    for (const auto& e : stdfs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.insert(stdfs::relative(e.path(), folder).generic_string());
    return out;
}

std::string as_text(const std::optional<std::vector<uint8_t>>& bytes)
{
    // The marker keeps a missing file apart from an empty one.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// [SECTION] Loading one pack

// A pack image of exactly `size` bytes: one area file takes up the rest.
std::vector<uint8_t> pack_of_size(size_t size)
{
    // The image with an empty fill.db measures the fixed part, and letters fill the rest. The size
    // asked for must be at least that much, or the unsigned subtraction wraps round to a huge
    // count.
    const size_t overhead = make_pack("big", {{Library::area, "x/big/fill.db", ""}}).size();
    return make_pack("big", {{Library::area, "x/big/fill.db", std::string(size - overhead, 'z')}});
}

TEST(PackLoad, FileAtTheLimitLoadsWithItsDigestAndImage)
{
    engtest::TempFolder folder("pack-load");
    const std::string path = folder.path + "/big.tlnpack";
    const std::vector<uint8_t> image = pack_of_size(max_pack_size);
    // 50 * 1048576. The limit is inclusive, and asserting the built size makes sure that the load
    // below is tried exactly at it.
    ASSERT_EQ(image.size(), 52428800u);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, image.data(), image.size()));

    Pack pack;
    std::string error;
    ASSERT_TRUE(load_file(path, pack, &error)) << error;
    EXPECT_EQ(pack.id, "big");
    EXPECT_EQ(pack.sha256, tln::sha256_hex(image.data(), image.size()));
    EXPECT_EQ(pack.sha256.size(), 64u);
    EXPECT_TRUE(pack.bytes == image);
}

TEST(PackLoad, FileOverTheLimitIsRefused)
{
    engtest::TempFolder folder("pack-load");
    const std::string path = folder.path + "/huge.tlnpack";
    {
        std::ofstream(path) << "not a pack";
    }
    // One byte over the limit, reached by extending the file rather than writing 50 MB. The
    // content is no pack either, so the text expected below shows that the size is judged first.
    ASSERT_EQ(truncate(path.c_str(), 52428801), 0);
    Pack pack;
    std::string error;
    EXPECT_FALSE(load_file(path, pack, &error));
    EXPECT_EQ(error, "a pack over 50 MB (DL-6)");
}

TEST(PackLoad, RefusalsGiveTheirTexts)
{
    engtest::TempFolder folder("pack-load");
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder.path + "/" + name;
        EXPECT_TRUE(eng::fs::write_file_atomic(path, bytes.data(), bytes.size()));
        return path;
    };
    struct Case {
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        {folder.path + "/missing.tlnpack", "it cannot be read"},
        {folder.path, "it cannot be read"}, // a folder
        {write("text.tlnpack", to_bytes("hello")), "not a pack (it is no TLNPACK1 file)"},
        // The content checks run on a loaded pack.
        {write("sound.tlnpack", make_pack("demo", {{Library::weapon, "x/demo/shot.wav", "RIFF"}})),
         "shot.wav is not a kind of file the weapon library holds (PK-1: packs are data only)"},
    };
    for (const Case& c : cases) {
        Pack pack;
        std::string error = "old text";
        EXPECT_FALSE(load_file(c.path, pack, &error)) << c.path;
        EXPECT_EQ(error, c.text) << c.path;
        EXPECT_FALSE(load_file(c.path, pack)) << "without a text: " << c.path;
    }
}

TEST(PackParse, ResetsThePackAndTakesTheImage)
{
    Pack pack;
    // Leftovers that a parse has to replace, so that one Pack can be used again without clearing
    // it first.
    pack.id = "stale";
    pack.sha256 = "old";
    pack.bytes = {1, 2, 3};
    const std::vector<uint8_t> image =
        make_pack("demo", {{Library::sound, "x/demo/a.wav", "RIFF"}}, R"({"maps":[]})", 7);
    ASSERT_TRUE(parse(image, pack));
    EXPECT_EQ(pack.id, "demo");
    EXPECT_EQ(pack.version, 7u);
    EXPECT_EQ(pack.definitions, R"({"maps":[]})");
    ASSERT_EQ(pack.files.size(), 1u);
    EXPECT_EQ(pack.sha256, tln::sha256_hex(image.data(), image.size()));
    EXPECT_TRUE(pack.bytes == image);

    // The file's digest no longer matches its last byte.
    std::vector<uint8_t> broken =
        make_pack("demo", {{Library::sound, "x/demo/a.wav", "RIFF"}}, R"({"maps":[]})", 7);
    // The only file's four bytes end the image, so writing "RIFG" over them changes one letter and
    // no length, and the digest is what no longer fits.
    std::string last = "RIFG";
    std::copy(last.begin(), last.end(), broken.end() - 4);
    std::string error;
    EXPECT_FALSE(parse(broken, pack, &error));
    EXPECT_FALSE(error.empty());
}

// [SECTION] Set checks

// A record as a load leaves it, with an image of `size` bytes (the set
// checks read its length only).
Pack record(const std::string& id, size_t size = 100, const std::string& definitions = "{}",
            const std::vector<TestFile>& files = {})
{
    Pack pack = make_pack_record(id, files, definitions);
    pack.bytes.resize(size);
    return pack;
}

// Gives one text for either outcome, so a table row needs a single expected value. An empty
// lookup, the default, leaves out the check against base names.
std::string set_result(const std::vector<Pack>& packs, const BaseLookup& lookup = {})
{
    std::string error;
    return check_set(packs, lookup, &error) ? "ok" : error;
}

// A count of 2 gives {"extra":[[1]]}. The object is a level of its own, so 63 arrays make 64
// levels, which are accepted, and 64 arrays make 65, which are not.
std::string nested_definitions(int arrays)
{
    return R"({"extra":)" + std::string(size_t(arrays), '[') + "1" +
           std::string(size_t(arrays), ']') + "}";
}

TEST(PackSet, ChecksInTheirOrder)
{
    constexpr size_t mib = 1048576;
    const std::vector<TestFile> gun = {{Library::weapon, "x/one/bhw/g/gun.lma", ""}};
    // The paths differ but the last part, gun.lma, is the same. That part has to be unique within
    // a library, across all packs of a set.
    const std::vector<TestFile> gun_too = {{Library::weapon, "x/two/bhw/g/gun.lma", ""}};
    const std::vector<TestFile> ground = {{Library::area, "x/one/texture/ground.tga", ""}};
    // Stands in for the base index: the base game holds one ground.tga.
    const BaseLookup base = [](Library, std::string_view name) {
        return BaseNames{name == "ground.tga" ? 1u : 0u, 0u};
    };
    struct Case {
        const char* name;
        std::vector<Pack> packs;
        BaseLookup lookup;
        std::string result;
    };
    // The size limit is on the sum: two images of 25 MiB come to exactly 52428800 bytes and pass,
    // while two of 30 MiB are refused though either would fit alone. Refusals over one pack's
    // content start with its id.
    const Case cases[] = {
        {"empty set", {}, {}, "ok"},
        {"50 MiB together", {record("one", 25 * mib), record("two", 25 * mib)}, {}, "ok"},
        {"one byte over 50 MiB",
         {record("one", 25 * mib), record("two", 25 * mib + 1)},
         {},
         "the packs come to more than 50 MB together (DL-6)"},
        {"two of 30 MiB",
         {record("one", 30 * mib), record("two", 30 * mib)},
         {},
         "the packs come to more than 50 MB together (DL-6)"},
        {"one id twice",
         {record("one"), record("two"), record("one")},
         {},
         "a second pack with the id one (NM-9)"},
        {"definitions not JSON",
         {record("one"), record("two", 100, "{\"weapons\": [")},
         {},
         "two: its definitions cannot be read"},
        {"definitions at the nesting limit",
         {record("one", 100, nested_definitions(63))},
         {},
         "ok"},
        {"definitions nested too deeply",
         {record("one", 100, nested_definitions(64))},
         {},
         "one: its definitions cannot be read"},
        {"definitions refused",
         {record("one", 100, "[]")},
         {},
         "one: the pack's definitions are not readable"},
        {"a name across packs",
         {record("one", 100, "{}", gun), record("two", 100, "{}", gun_too)},
         [](Library, std::string_view) { return BaseNames{}; },
         "two: two files with the same name in one library (NM-2): gun.lma"},
        {"a base file's name",
         {record("one", 100, "{}", ground)},
         base,
         "one: a file named like one of Corvane's own (NM-2): ground.tga"},
        {"base names unchecked without a lookup", {record("one", 100, "{}", ground)}, {}, "ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set_result(c.packs, c.lookup), c.result) << c.name;
}

// These two packs clash when checked together. Checked one at a time they pass, so check_set must
// keep no names from one call to the next.
TEST(PackSet, NamesMayRepeatAcrossSeparateChecks)
{
    const std::vector<TestFile> gun = {{Library::weapon, "x/one/bhw/g/gun.lma", ""}};
    const std::vector<TestFile> gun_too = {{Library::weapon, "x/two/bhw/g/gun.lma", ""}};
    const BaseLookup none = [](Library, std::string_view) { return BaseNames{}; };
    EXPECT_EQ(set_result({record("one", 100, "{}", gun)}, none), "ok");
    EXPECT_EQ(set_result({record("two", 100, "{}", gun_too)}, none), "ok");
}

// [SECTION] Lay-out

struct LayOut : ::testing::Test {
    engtest::TempFolder scratch{"pack-layout"};
    // Built from scratch.path, so scratch has to stay declared above it. The folder is only named
    // here; lay_out has to make it.
    std::string folder = scratch.path + "/packs";

    std::string lay(const std::vector<Pack>& packs, const std::string& where)
    {
        std::string error = "old text";
        return lay_out(where, packs, &error) ? "ok" : error;
    }
};

TEST_F(LayOut, ReadBackThroughTheDataRoot)
{
    const std::string base = scratch.path + "/base";
    ASSERT_TRUE(cvtest::write_corvane_fixture(base));
    const std::vector<Pack> packs = {
        parsed("demo", {{Library::weapon, "x/demo/bhw/gun/gun.lma", "GUN"},
                        {Library::area, "x/demo/ground/cv_m_yard/cv_m_yard.map", "MAP"},
                        {Library::weapon, "x/demo/bhw/gun/cv_a_g_gun.lma", "CLIPS"},
                        {Library::sound, "x/demo/bang.wav", "BANG"}}),
        parsed("extra", {{Library::sound, "x/extra/hum.wav", "HUM"}}),
    };
    ASSERT_EQ(lay(packs, folder), "ok");
    // A pack adds an archive only to the libraries it has files for: extra has one sound file and
    // so no area or weapon archive. Sound holds x001 from demo and x002 from extra.
    EXPECT_EQ(files_below(folder), (std::set<std::string>{"area/x001.cvf", "weapon/x001.cvf",
                                                          "sound/x001.cvf", "sound/x002.cvf"}));

    // Entries in table order, named with backslashes.
    const auto weapon = eng::fs::read_file(folder + "/weapon/x001.cvf");
    ASSERT_TRUE(weapon);
    std::vector<cv1::data::ArchiveEntry> table;
    ASSERT_EQ(cv1::data::read_archive_image(weapon->data(), weapon->size(), table),
              cv1::data::Status::ok);
    // gun.lma stays first although cv_a_g_gun.lma sorts before it, so the pack's own order is
    // kept.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].name, "x\\demo\\bhw\\gun\\gun.lma");
    EXPECT_EQ(table[1].name, "x\\demo\\bhw\\gun\\cv_a_g_gun.lma");

    cv1::data::GameData data;
    ASSERT_TRUE(data.set_root(base));
    data.set_patch_folder(folder);
    const int area = int(cv1::data::LibraryId::area);
    const int weapons = int(cv1::data::LibraryId::weapon);
    const int sound = int(cv1::data::LibraryId::sound);
    EXPECT_EQ(as_text(data.read_named(weapons, "x/demo/bhw/gun/gun.lma")), "GUN");
    EXPECT_EQ(as_text(data.read_named(weapons, "x/demo/bhw/gun/cv_a_g_gun.lma")), "CLIPS");
    EXPECT_EQ(as_text(data.read_named(area, "x/demo/ground/cv_m_yard/cv_m_yard.map")), "MAP");
    EXPECT_EQ(as_text(data.read_named(sound, "x/demo/bang.wav")), "BANG");
    EXPECT_EQ(as_text(data.read_named(sound, "x/extra/hum.wav")), "HUM");
    const auto pack_entry = data.find(sound, "x/extra/hum.wav");
    ASSERT_TRUE(pack_entry);
    EXPECT_TRUE(data.from_patch(sound, *pack_entry));
    // The base data is still there, and not from the patch folder.
    const auto base_entry = data.find(area, "texture/ground.tga");
    ASSERT_TRUE(base_entry);
    EXPECT_FALSE(data.from_patch(area, *base_entry));
}

// One leftover is no archive by its name, the other has a number this set does not write. Merely
// overwriting files would spare both, so the folder has to be emptied first.
TEST_F(LayOut, OldFilesGoFirst)
{
    ASSERT_TRUE(cvtest::write_file(folder + "/stale.txt", "old"));
    ASSERT_TRUE(cvtest::write_file(folder + "/area/x009.cvf", "old"));
    ASSERT_EQ(lay({parsed("demo", {{Library::sound, "x/demo/a.wav", "A"}})}, folder), "ok");
    EXPECT_EQ(files_below(folder), (std::set<std::string>{"sound/x001.cvf"}));
}

TEST_F(LayOut, EmptySetLeavesAnEmptyFolder)
{
    ASSERT_TRUE(cvtest::write_file(folder + "/area/x001.cvf", "old"));
    ASSERT_EQ(lay({}, folder), "ok");
    EXPECT_TRUE(stdfs::is_directory(folder));
    EXPECT_TRUE(stdfs::is_empty(folder));
}

TEST_F(LayOut, TwelfthPackWritesX012)
{
    std::vector<Pack> packs;
    for (int i = 0; i < 12; ++i) {
        const std::string id = "pack" + std::to_string(i);
        packs.push_back(parsed(id, {{Library::menu, "x/" + id + "/a.png", png_header(4, 4)}}));
    }
    // The number in the name is padded to three digits, so 12 gives x012. Twelve files in all mean
    // one for each pack.
    ASSERT_EQ(lay(packs, folder), "ok");
    EXPECT_TRUE(stdfs::exists(folder + "/menu/x012.cvf"));
    EXPECT_EQ(files_below(folder).size(), 12u);
}

TEST_F(LayOut, RefusalsGiveTheirTexts)
{
    ASSERT_TRUE(cvtest::write_file(scratch.path + "/a_file", "x"));

    // Cut after the parse, so the table still promises ten bytes while nine are left. lay_out has
    // to check the range itself rather than rely on the parser having done so.
    Pack short_pack = parsed("demo", {{Library::area, "x/demo/a.db", "0123456789"}});
    short_pack.bytes.resize(short_pack.bytes.size() - 1);

    Pack long_name = record("demo", 0);
    // The 7 characters of "x/demo/" and 121 letters make a name of 128, which is refused.
    long_name.files.push_back(
        {uint8_t(Library::area), "x/demo/" + std::string(121, 'a'), 0, 0, {}});

    // The records are left blank, since their count alone is to cause the refusal.
    Pack many = record("demo", 0);
    many.files.resize(100001);

    struct Case {
        const char* name;
        std::string where;
        std::vector<Pack> packs;
        std::string result;
    };
    const Case cases[] = {
        {"no folder", "", {}, "there is nowhere to lay the packs out"},
        {"folder under a file",
         scratch.path + "/a_file/packs",
         {},
         "the packs' folder cannot be made"},
        {"short file", folder, {short_pack}, "demo: a file that runs past the pack's end"},
        {"name too long",
         folder,
         {long_name},
         "demo: its files cannot be laid out: malformed record"},
        {"too many files", folder, {many}, "demo: its files cannot be laid out: too many entries"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lay(c.packs, c.where), c.result) << c.name;
}

// A file size limit fails a write as a full disk does.
struct FileSizeLimit {
    struct rlimit old_limit {};
    void (*old_handler)(int) = nullptr;

    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_limit);
        // By default SIGXFSZ ends the process. Ignored, it lets a write past the limit fail with
        // an error that the code under test can handle.
        old_handler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old_limit;
        // Only the soft limit goes down. A process without privileges may raise that again up to
        // the hard limit, but could not raise a lowered hard limit, and the destructor has to
        // restore the old values.
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so there is no moment when the small limit meets
        // a handler that may end the process.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        signal(SIGXFSZ, old_handler);
    }
};

TEST_F(LayOut, FullDiskLeavesNoTornArchive)
{
    const std::vector<Pack> packs = {
        parsed("small", {{Library::area, "x/small/a.db", "tiny"}}),
        parsed("large", {{Library::area, "x/large/b.db", std::string(65536, 'b')}}),
    };
    std::string result;
    {
        // 16384 bytes have room for the archive with "tiny" but not for the one with 65536
        // letters, so the first write succeeds and the second fails. The block lifts the limit
        // before the results are checked.
        FileSizeLimit limit(16384);
        result = lay(packs, folder);
    }
    EXPECT_EQ(result, "large: its files cannot be written: is the disk full?");
    // What was written before is whole; the failed archive is not there at
    // all, nor its temporary file.
    EXPECT_EQ(files_below(folder), (std::set<std::string>{"area/x001.cvf"}));
    const auto first = eng::fs::read_file(folder + "/area/x001.cvf");
    ASSERT_TRUE(first);
    std::vector<cv1::data::ArchiveEntry> table;
    EXPECT_EQ(cv1::data::read_archive_image(first->data(), first->size(), table),
              cv1::data::Status::ok);

    // With room again the same set lays out.
    EXPECT_EQ(lay(packs, folder), "ok");
    EXPECT_EQ(files_below(folder), (std::set<std::string>{"area/x001.cvf", "area/x002.cvf"}));
}

TEST(PackFolder, RemovesTheTreeAndIgnoresErrors)
{
    engtest::TempFolder scratch("pack-remove");
    const std::string folder = scratch.path + "/packs";
    ASSERT_TRUE(cvtest::write_file(folder + "/area/x001.cvf", "a"));
    ASSERT_TRUE(cvtest::write_file(folder + "/sound/x001.cvf", "b"));
    EXPECT_EQ(remove_folder(folder), 5u); // two files, three folders
    EXPECT_FALSE(stdfs::exists(folder));
    // A folder already gone and an empty path both count as nothing removed, so a caller can clean
    // up without asking first whether there is anything to remove.
    EXPECT_EQ(remove_folder(folder), 0u);
    EXPECT_EQ(remove_folder(""), 0u);
}

} // namespace
