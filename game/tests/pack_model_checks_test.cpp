// The model checks on packs laid out into a data root's patch folder: each
// case builds one pack "demo" (a gun, a character, a map) from a small spec,
// loads it from its image, lays it out and checks a registry naming it.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/game_data.h"
#include "data/stand_in.h"
#include "data/tests/fixtures/model_fixture.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/definitions.h"
#include "game/pack/model_checks.h"
#include "game/pack/pack_set_load.h"
#include "game/tests/pack_fixture.h"

using namespace tln::pack;
using namespace tln::pack::test;

namespace {

// What the pack holds; each case changes one thing.
struct Spec {
    // The character x/demo/cv_c_hero: a chain of nodes and one box mesh.
    int bones = 40;
    // Centimetres, as the expected messages print them. The defaults of 180 by 60 by 20 sit inside
    // the accepted sizes, so a case that moves one of them fails for that reason alone.
    float height = 180;
    float width = 60;        // along x
    // The larger of width and depth is what gets judged as wide: 40 by 230 is reported as 230.
    float depth = 20;        // along z
    bool empty_mesh = false; // its only mesh has no vertices
    bool huge_mesh = false;  // vertices so far apart the extent overflows
    int clips = 9;           // the first n required clips, as its own motions
    bool clips_bind = true;  // the clips animate its nodes
    // The gun x/demo/bhw/gun.
    bool gun_rig_readable = true;
    // The map x-demo-yard.
    std::string map_folder = "x/demo/ground/cv_m_yard"; // where its files lie
    bool world_script = true;

    // The registry's view of the same pack.
    std::string weapon_model = "x/demo/bhw/gun";
    // The registry's names are separate from the paths the files are written under, so a case can
    // make the two disagree by changing one side only.
    std::string force_model = "x/demo/cv_c_hero";
    std::string map_id = "x-demo-yard";
    std::string registry_map_folder = "x/demo/ground/cv_m_yard";
};

// Node i hangs from node i - 1, and node 0 gets parent -1 as the root. With 0 bones the loop adds
// nothing and the skeleton is built from an empty list.
cv::Model hero_rig(int bones)
{
    std::vector<cvtest::NodeSpec> nodes;
    for (int i = 0; i < bones; ++i)
        nodes.push_back({"hero " + std::to_string(i), i - 1, {0, i == 0 ? 0.0f : 1.0f, 0}});
    return cvtest::make_skeleton(nodes);
}

// The body copies the rig's nodes, so both files of the character describe the same skeleton
// whatever the bone count.
cv::Model hero_body(const cv::Model& rig, const Spec& spec)
{
    cv::Model body;
    body.nodes = rig.nodes;
    cv::ModelMesh mesh;
    mesh.name = "body";
    if (!spec.empty_mesh) {
        // Just under the largest float, about 3.4e38: each position is still finite, but the
        // distance from -3e38 to 3e38 is not representable and becomes infinite.
        const float far = 3e38f;
        // The three low bits of k pick a corner of the box: k = 5 gives (width, 0, depth), k = 2
        // gives (0, height, 0).
        for (int k = 0; k < 8; ++k) {
            cv::ModelVertex v;
            v.position = {(k & 1) ? spec.width : 0.0f, (k & 2) ? spec.height : 0.0f,
                          (k & 4) ? spec.depth : 0.0f};
            if (spec.huge_mesh) v.position.x = (k & 1) ? far : -far;
            mesh.vertices.push_back(v);
        }
        // Two triangles are enough. Corners 0, 1, 2 and 4 already reach the full width, height and
        // depth, so the extent is the same over the indexed vertices as over all eight.
        mesh.indices = {0, 1, 2, 4, 5, 6};
    }
    // Added even when it is empty, so that case has a mesh without vertices rather than a model
    // without meshes.
    body.meshes.push_back(mesh);
    return body;
}

std::vector<TestFile> pack_files(const Spec& spec)
{
    std::vector<TestFile> files;
    // The gun's body hangs from the right hand, so gun and hands share one rig; the hands piece
    // below is cut from it too.
    const cv::Model gun_rig = cvtest::make_skeleton({{"hands:root", -1, {0, 0, 0}},
                                                     {"hands:Bip01 R Hand", 0, {10, -5, 5}},
                                                     {"gun:body", 1, {5, 0, 0}}});
    const std::string gun = "x/demo/bhw/gun/";
    files.push_back(
        {Library::weapon, gun + "cv_a_g_gun.lma",
         cvtest::motion_file({cvtest::make_turn_motion("idle", 0.5f, {"gun:body"}, 20)})});
    // The unreadable rig keeps its file name. The folder therefore still counts as holding a gun,
    // and the case gets as far as the read, which fails with bad_magic.
    files.push_back({Library::weapon, gun + "cv_a_g_gun_bone.lma",
                     spec.gun_rig_readable ? cvtest::model_file(gun_rig) : "not a model"});
    files.push_back({Library::weapon, gun + "cv_a_h_gun.lma",
                     cvtest::model_file(cvtest::make_piece(gun_rig, {"hands:Bip01 R Hand"}, 4))});

    const cv::Model rig = hero_rig(spec.bones);
    const std::string hero = "x/demo/cv_c_hero/";
    files.push_back({Library::force, hero + "cv_c_hero_bone.fxa", cvtest::model_file(rig)});
    files.push_back(
        {Library::force, hero + "cv_c_hero_body.fxm", cvtest::model_file(hero_body(rig, spec))});
    // spec.clips indexes required_clips directly, so it must not exceed that array's length.
    for (int i = 0; i < spec.clips; ++i) {
        const char* clip = required_clips[i];
        // With the other node name every clip file is still present, but none moves a node of this
        // skeleton. That separates a clip that exists from one that can be played.
        const std::string node = spec.clips_bind ? "hero 0" : "somebody else";
        files.push_back({Library::force, hero + "motion/" + clip + ".lma",
                         cvtest::motion_file({cvtest::make_turn_motion(clip, 1.0f, {node}, 30)})});
    }

    // Written in every case, so leaving out the script below tests the script alone.
    files.push_back({Library::area, spec.map_folder + "/cv_m_yard.map", "MAP yard"});
    if (spec.world_script)
        files.push_back({Library::area, spec.map_folder + "/cv_m_yard.xml", "<mission/>"});
    return files;
}

// The codes and the map id set here are the prefixes of the expected messages, so changing one
// means changing the table as well.
Registry registry_of(const Spec& spec)
{
    Registry registry;
    tln::WeaponInfo weapon;
    weapon.id = 0x8000;
    weapon.item_code = "x:demo:gun";
    weapon.code = spec.weapon_model;
    registry.weapons.push_back(weapon);
    PackForce force;
    force.code = "x:demo:hero";
    force.model = spec.force_model;
    registry.forces.push_back(force);
    PackMap map;
    map.id = spec.map_id;
    map.folder = spec.registry_map_folder;
    registry.maps.push_back(map);
    return registry;
}

// A data root with no base data of its own over the laid-out pack.
struct ModelChecks : ::testing::Test {
    // Declared before data, so it is destroyed after it and the folder outlives the object that
    // reads from it.
    engtest::TempFolder scratch{"pack-models"};
    cv1::data::GameData data;

    void SetUp() override
    {
        std::filesystem::create_directories(scratch.path + "/base/area");
        std::filesystem::create_directories(scratch.path + "/base/lobby");
        ASSERT_TRUE(data.set_root(scratch.path + "/base"));
    }

    // Returns void because gtest's ASSERT macros need it. A failed one leaves this function only,
    // not the test that called it.
    void lay(const Spec& spec)
    {
        Pack pack;
        std::string error;
        ASSERT_TRUE(parse(make_pack("demo", pack_files(spec)), pack, &error)) << error;
        ASSERT_TRUE(lay_out(scratch.path + "/packs", {pack}, &error)) << error;
        // Set after the layout, so the folder already holds this case's files when data is pointed
        // at it.
        data.set_patch_folder(scratch.path + "/packs");
    }

    // Folds success and failure into one string, so the table can compare both in the same way.
    std::string check(const Spec& spec, const Registry& registry)
    {
        lay(spec);
        std::string error;
        return check_models(data, registry, &error) ? "ok" : error;
    }
};

TEST_F(ModelChecks, TableOfCases)
{
    const std::string size_text =
        " wide: much bigger or smaller than every soldier's hitboxes (PK-6)";
    // Must match the rig path written by pack_files, since the error quotes it.
    const std::string gun_rig = "x/demo/bhw/gun/cv_a_g_gun_bone.lma";
    struct Case {
        const char* name;
        void (*change)(Spec&);
        std::string result;
    };
    // The cases on either side of each limit pin it: 128 bones, 150 to 200 tall, 30 to 220 wide,
    // ends included. Messages print rounded sizes while the check uses exact ones, so 149.9 is
    // refused as "150 cm tall".
    const Case cases[] = {
        {"a sound pack", [](Spec&) {}, "ok"},
        // Weapons.
        {"a base gun's model is not built", [](Spec& s) { s.weapon_model = "m4a1"; }, "ok"},
        {"no model folder", [](Spec& s) { s.weapon_model = ""; }, "ok"},
        {"a folder holding no gun", [](Spec& s) { s.weapon_model = "x/demo/bhw/rifle"; },
         "x:demo:gun: its folder holds no gun (cv_a_g_<name>.lma, its rig and hands)"},
        {"a gun that cannot be read", [](Spec& s) { s.gun_rig_readable = false; },
         "x:demo:gun: its model cannot be read: " +
             cv::file_error(gun_rig, cv1::data::Status::bad_magic)},
        {"weapons are checked before characters",
         [](Spec& s) {
             // Both changes would fail alone; the weapon's message must be the one that comes
             // back.
             s.weapon_model = "x/demo/bhw/rifle";
             s.bones = 129;
         },
         "x:demo:gun: its folder holds no gun (cv_a_g_<name>.lma, its rig and hands)"},
        // Skeletons.
        {"128 bones", [](Spec& s) { s.bones = 128; }, "ok"},
        {"129 bones", [](Spec& s) { s.bones = 129; },
         "x:demo:hero: its skeleton has more than 128 bones, or none"},
        {"no bones (the builder refuses)", [](Spec& s) { s.bones = 0; },
         "x:demo:hero: x/demo/cv_c_hero/cv_c_hero_bone.fxa: missing skeleton"},
        // Sizes.
        {"150 by 30", [](Spec& s) { s.height = 150, s.width = 30, s.depth = 10; }, "ok"},
        {"200 by 220", [](Spec& s) { s.height = 200, s.width = 220; }, "ok"},
        {"149.9 tall", [](Spec& s) { s.height = 149.9f; },
         "x:demo:hero: 150 cm tall and 60" + size_text},
        {"201 tall", [](Spec& s) { s.height = 201; },
         "x:demo:hero: 201 cm tall and 60" + size_text},
        {"220.1 wide", [](Spec& s) { s.width = 220.1f; },
         "x:demo:hero: 180 cm tall and 220" + size_text},
        {"29 wide", [](Spec& s) { s.width = 29, s.depth = 10; },
         "x:demo:hero: 180 cm tall and 29" + size_text},
        {"wide along z", [](Spec& s) { s.width = 40, s.depth = 230; },
         "x:demo:hero: 180 cm tall and 230" + size_text},
        {"no shape", [](Spec& s) { s.empty_mesh = true; }, "x:demo:hero: its model has no shape"},
        {"a size past measuring", [](Spec& s) { s.huge_mesh = true; },
         "x:demo:hero: its model has no size that can be measured"},
        // Clips.
        {"eight of the nine clips", [](Spec& s) { s.clips = 8; },
         "x:demo:hero: its skeleton cannot play every clip the animation code plays"},
        {"clips for another skeleton", [](Spec& s) { s.clips_bind = false; },
         "x:demo:hero: its skeleton cannot play every clip the animation code plays"},
        // Finding the character.
        {"the model name in upper case", [](Spec& s) { s.force_model = "X/DEMO/CV_C_HERO"; }, "ok"},
        {"no character there", [](Spec& s) { s.force_model = "x/demo/cv_c_ghost"; },
         "x:demo:hero: no character's pieces are in x/demo/cv_c_ghost (a rig cv_c_<name>_bone and "
         "its pieces)"},
        // Maps.
        {"a map the pack lacks", [](Spec& s) { s.map_id = "x-demo-moor"; },
         "x-demo-moor: its map is not among its pack's files"},
        {"a map outside its folder", [](Spec& s) { s.map_folder = "x/demo/other/cv_m_yard"; },
         "x-demo-yard: its map is not among its pack's files"},
        {"a map in another pack's folder",
         [](Spec& s) { s.registry_map_folder = "x/else/ground/cv_m_yard"; },
         "x-demo-yard: its map is not among its pack's files"},
        {"no world script", [](Spec& s) { s.world_script = false; },
         "x-demo-yard: it has no world script (cv_m_<name>.xml): nothing could be played on it"},
    };
    // The spec is fresh each time, but scratch and data are shared by all cases. The table
    // therefore relies on each layout replacing the last: a script or ninth clip left from an
    // earlier case would turn an expected failure into "ok".
    for (const Case& c : cases) {
        Spec spec;
        c.change(spec);
        EXPECT_EQ(check(spec, registry_of(spec)), c.result) << c.name;
    }
}

TEST_F(ModelChecks, EmptyRegistryPasses)
{
    // The pack is present but no entry names it, so there is nothing to check.
    lay(Spec{});
    EXPECT_TRUE(check_models(data, Registry{}));
}

TEST_F(ModelChecks, CharacterMeasures)
{
    Spec spec;
    spec.bones = 12;
    spec.height = 175;
    spec.width = 20;
    spec.depth = 45;
    // Two short of the full set. check_character still succeeds and lists what it found; it is
    // check_models that refuses an incomplete set.
    spec.clips = 7;
    lay(spec);
    CharacterSize size;
    // Must be gone afterwards, which shows the list is replaced and not appended to.
    size.clips = {"stale"};
    std::string error;
    ASSERT_TRUE(check_character(data, "x/demo/cv_c_hero", size, &error)) << error;
    EXPECT_EQ(size.bones, 12u);
    EXPECT_FLOAT_EQ(size.height, 175);
    // The depth of 45 wins over the width of 20.
    EXPECT_FLOAT_EQ(size.width, 45);
    EXPECT_EQ(size.clips, (std::vector<std::string>{"l_us", "l_ud", "l_ds", "l_urf_01", "l_urb_01",
                                                    "l_uwf_01", "l_dwf_01"}));

    // A failed measure leaves a cleared record.
    EXPECT_FALSE(check_character(data, "x/demo/cv_c_ghost", size));
    // The record still held 12 bones and seven clips from the call above, so zero and empty here
    // can only come from clearing.
    EXPECT_EQ(size.bones, 0u);
    EXPECT_TRUE(size.clips.empty());
}

TEST_F(ModelChecks, NeitherRegistryNorDataRootChange)
{
    lay(Spec{});
    const Registry registry = registry_of(Spec{});
    // A copy, so the comparison below is with the value from before the check.
    const std::string patch = data.patch_folder();
    ASSERT_TRUE(check_models(data, registry));
    EXPECT_EQ(data.patch_folder(), patch);
    EXPECT_EQ(registry.weapons[0].code, "x/demo/bhw/gun");
    EXPECT_EQ(registry.forces[0].model, "x/demo/cv_c_hero");
    EXPECT_TRUE(registry_empty()); // nothing was installed
}

} // namespace
