// Accepting a server's packs: the whole set checked again, the manifest
// proved against the files, laid out and its models built; each refusal
// with its text and nothing left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/accept.h"
#include "game/pack/manifest.h"
#include "game/pack/pack_set_load.h"
#include "game/tests/pack_demo_fixture.h"

using namespace tln::pack;
using namespace tln::pack::test;

namespace {

// Each test gets its own scratch folder, with a base game under base, the pack files beside it,
// and mounted as the folder to lay out into. That last path is only named here, not created, so
// its existence afterwards tells whether something was laid out. scratch is declared first and so
// destroyed last, after the data that was pointed into it.
struct Accept : ::testing::Test {
    engtest::TempFolder scratch{"pack-accept"};
    cv1::data::GameData data;
    BaseIndex base;
    std::string folder;

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(scratch.path + "/base"));
        ASSERT_TRUE(data.set_root(scratch.path + "/base"));
        // The index is built from data, so this has to follow set_root. If an assertion above
        // fails, SetUp returns and gtest skips the test body.
        base.build(data);
        folder = scratch.path + "/mounted";
    }

    // Gives back the path even when the write failed. EXPECT only records the failure, since
    // ASSERT cannot be used in a function that returns a value.
    std::string store(const std::string& name, const std::vector<uint8_t>& image)
    {
        const std::string path = scratch.path + "/" + name;
        EXPECT_TRUE(eng::fs::write_file_atomic(path, image.data(), image.size()));
        return path;
    }

    // The manifest the server writes for these images.
    static eng::json::Value manifest_of(const std::vector<std::vector<uint8_t>>& images)
    {
        std::vector<Pack> packs(images.size());
        // Runs parallel to packs: entry i of both describes images[i], and the size is that of the
        // whole image in bytes. With no images both stay empty.
        std::vector<uint32_t> sizes;
        for (size_t i = 0; i < images.size(); ++i) {
            EXPECT_TRUE(parse(images[i], packs[i]));
            sizes.push_back(uint32_t(images[i].size()));
        }
        eng::json::Value manifest;
        manifest_to_json(manifest, packs, sizes);
        return manifest;
    }
};

TEST_F(Accept, DemoSetIsLaidOutAndItsRegistryBuiltAside)
{
    const std::vector<uint8_t> image = demo_pack();
    Registry registry;
    std::string error;
    ASSERT_TRUE(accept_server_packs({store("a.tlnpack", image)}, manifest_of({image}), data, base,
                                    folder, 4096, registry, &error))
        << error;
    EXPECT_EQ(registry.weapons.size(), 2u);
    EXPECT_EQ(registry.forces.size(), 1u);
    EXPECT_EQ(registry.maps.size(), 1u);
    // Accepting leaves the digest unset. registry_empty() below takes no argument, so it asks
    // about the installed registry and not the local one just filled.
    EXPECT_TRUE(registry.digest.empty());
    EXPECT_FALSE(data.patch_folder().empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(registry_empty()); // not installed
}

TEST_F(Accept, PictureSideAgainstTheDevice)
{
    const std::vector<uint8_t> image =
        make_pack("pics", {{Library::menu, "x/pics/big.dds", dds_header(4096, 4096)}});
    const std::string path = store("pics.tlnpack", image);
    Registry registry;
    std::string error;
    EXPECT_TRUE(accept_server_packs({path}, manifest_of({image}), data, base, folder, 4096,
                                    registry, &error))
        << error;
    // Same file and same manifest, only the limit differs: a side of 4096 equals the first limit
    // and is over 2048.
    EXPECT_FALSE(accept_server_packs({path}, manifest_of({image}), data, base, folder, 2048,
                                     registry, &error));
    // rfind from position 0 can match only at the very start, so this is a prefix test; the broken
    // rule is named later in the text.
    EXPECT_EQ(error.rfind("This server's packs are made for a desktop game: ", 0), 0u) << error;
    EXPECT_NE(error.find("(SC-2)"), std::string::npos) << error;
}

TEST_F(Accept, RefusalsBeforeTheLayOutWriteNothing)
{
    const std::vector<uint8_t> image = demo_pack();
    const std::string good = store("a.tlnpack", image);
    std::vector<uint8_t> broken = image;
    // The file can still be read from disk, so this one fails in parsing and not as the missing
    // file does.
    broken[0] = 'X';
    const std::string bad = store("bad.tlnpack", broken);

    // Both copies differ from the right manifest in a single field, so nothing else can cause
    // their refusal.
    eng::json::Value wrong_version = manifest_of({image});
    wrong_version["packs"].items[0]["version"] = eng::json::Value(int64_t(2));
    eng::json::Value wrong_size = manifest_of({image});
    wrong_size["packs"].items[0]["size"] = eng::json::Value(int64_t(image.size() + 1));

    struct Case {
        const char* name;
        std::vector<std::string> paths;
        eng::json::Value manifest;
        std::string text; // the start of the refusal
    };
    // The pack given twice is also listed twice in its manifest. Files and manifest agree there,
    // and the refusal has to come from the rule on ids.
    const std::vector<Case> cases = {
        {"missing file",
         {scratch.path + "/none.tlnpack"},
         manifest_of({image}),
         "One of this server's packs is broken: it cannot be read"},
        {"damaged file", {bad}, manifest_of({image}), "One of this server's packs is broken: "},
        {"same pack twice",
         {good, good},
         manifest_of({image, image}),
         "This server's packs break the rules: a second pack with the id demo (NM-9)"},
        {"wrong version",
         {good},
         wrong_version,
         "This server's manifest does not describe its packs."},
        {"wrong size", {good}, wrong_size, "This server's manifest does not describe its packs."},
        {"pack the manifest lacks",
         {good},
         manifest_of({}),
         "This server's manifest does not describe its packs."},
    };
    for (const Case& c : cases) {
        Registry registry;
        // A refusal must also clear what the caller passed in: without a reset the digest would
        // still read stale below.
        registry.digest = "stale";
        std::string error;
        EXPECT_FALSE(
            accept_server_packs(c.paths, c.manifest, data, base, folder, 4096, registry, &error))
            << c.name;
        EXPECT_EQ(error.rfind(c.text, 0), 0u) << c.name << ": " << error;
        EXPECT_TRUE(registry.weapons.empty() && registry.digest.empty()) << c.name;
        EXPECT_TRUE(data.patch_folder().empty()) << c.name;
        // The cases share one data and one folder, so anything left behind by one would also show
        // in those after it.
        EXPECT_FALSE(std::filesystem::exists(folder)) << c.name;
    }
    // Exactly that text, nothing after it.
    Registry registry;
    std::string error;
    EXPECT_FALSE(
        accept_server_packs({good}, wrong_version, data, base, folder, 4096, registry, &error));
    EXPECT_EQ(error, "This server's manifest does not describe its packs.");
}

TEST_F(Accept, MissingGunUndoesTheLayOut)
{
    // This pack passes the set and manifest checks and fails only over its gun, when its files are
    // already laid out. Both the patch setting and the folder on disk therefore have to be taken
    // back.
    const std::vector<uint8_t> image = demo_pack(false);
    Registry registry;
    std::string error;
    EXPECT_FALSE(accept_server_packs({store("a.tlnpack", image)}, manifest_of({image}), data, base,
                                     folder, 4096, registry, &error));
    EXPECT_EQ(error.rfind("This server's packs cannot be used: x:demo:gun", 0), 0u) << error;
    EXPECT_TRUE(data.patch_folder().empty());
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(registry.weapons.empty());
}

} // namespace
