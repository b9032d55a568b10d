// Characters, carried weapons, cartridges, cannon models and their motions
// on the fixture folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/assets.h"
#include "data/tests/data_test_util.h"
#include "data/tests/fixtures/model_fixture.h"

namespace {

using namespace cvtest;
using cv::Model;

using AssetTest = FixtureTest;

// Keeps the model's own mesh order, so the comparisons below check the order of merging as well as
// the set of names.
std::vector<std::string> mesh_names(const Model& m)
{
    std::vector<std::string> names;
    for (const cv::ModelMesh& mesh : m.meshes)
        names.push_back(mesh.name);
    return names;
}

// Four gun folders must give four entries, in the order of their names. The short name is the last
// part of the folder path: "bhw/m4a1" becomes "m4a1".
TEST_F(AssetTest, CarriedAssetsAreTheGunFolders)
{
    const auto assets = cv::carried_asset_paths(data);
    std::vector<std::string> names;
    for (const cv::CarriedAsset& a : assets)
        names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"beretta", "m4a1", "m67", "m9"}));
    // Index 1 is "m4a1" in the order just compared. Its files are sorted by role: the clip file,
    // the "_bone" rig, the "cv_a_h_" hands and the "_body" gun piece each land in a field of their
    // own.
    const cv::CarriedAsset& m4 = assets[1];
    EXPECT_EQ(m4.folder, "bhw/m4a1");
    EXPECT_EQ(m4.motion, "bhw/m4a1/cv_a_g_m4a1.lma");
    EXPECT_EQ(m4.rig, "bhw/m4a1/cv_a_g_m4a1_bone.fxa");
    EXPECT_EQ(m4.hands, std::vector<std::string>{"bhw/m4a1/cv_a_h_m4a1.fxm"});
    EXPECT_EQ(m4.weapon, std::vector<std::string>{"bhw/m4a1/cv_a_g_m4a1_body.fxm"});
}

TEST_F(AssetTest, CarriedModelMergesHandsAndGunWithMotionsAndPoints)
{
    // One build takes the paths of an asset and merges rig, hands, gun and clips into a single
    // model. The same expectations hold for all the fixture guns, so the loop names the gun in its
    // messages.
    for (const cv::CarriedAsset& asset : cv::carried_asset_paths(data)) {
        std::string error;
        const auto carried = cv::CarriedModel::build(data, asset, &error);
        ASSERT_TRUE(carried) << asset.name << ": " << error;
        const Model& m = carried->model;
        EXPECT_EQ(m.nodes.size(), 4u) << asset.name;
        // Hands come before the gun in the merged mesh list, and the "hands:" and "gun:" prefixes
        // keep the node names of the two sides apart.
        EXPECT_EQ(mesh_names(m), (std::vector<std::string>{"hands:Bip01 R Hand", "gun:body"}));
        for (const char* motion : {"idle", "draw", "reload", "shoot", "move"})
            EXPECT_TRUE(Model::find_motion(m, motion)) << motion;
        for (const char* point : {"flame", "cartridge", "Camera01"})
            EXPECT_TRUE(Model::find_point(m, point)) << point;
        EXPECT_TRUE(m.nodes[1].box.valid());  // hands:Bip01 R Hand carries the hand mesh
        EXPECT_FALSE(m.nodes[0].box.valid()); // hands:root carries none
        // The point "Camera01" is found in all of these models, yet camera_point is set for the
        // m4a1 alone. The presence of the point therefore does not decide whether a gun has a
        // camera point.
        EXPECT_EQ(carried->camera_point.has_value(), asset.name == "m4a1") << asset.name;
    }
}

TEST_F(AssetTest, CarriedModelWithoutRigOrWithBrokenPieceFails)
{
    cv::CarriedAsset asset = cv::carried_asset_paths(data)[0];
    std::string error;
    // The rig is cleared on a copy, because the second half of the test needs the same asset with
    // its rig intact.
    cv::CarriedAsset no_rig = asset;
    no_rig.rig.clear();
    EXPECT_FALSE(cv::CarriedModel::build(data, no_rig, &error));
    EXPECT_EQ(error, "bhw/beretta: missing skeleton");
    // The absent piece is appended behind the good ones, so one unreadable piece fails the whole
    // build instead of giving a partial gun. The error names that file, whereas a missing rig is
    // reported under the folder name.
    asset.weapon.push_back("bhw/beretta/absent.fxm");
    EXPECT_FALSE(cv::CarriedModel::build(data, asset, &error));
    EXPECT_EQ(error, "bhw/beretta/absent.fxm: entry not found");
}

// The pack rules allow only ".lma" model files in the weapon library, so a
// pack gun's rig and pieces come as ".lma" files beside its clip file.
TEST_F(AssetTest, GunFolderOfLmaFilesOnly)
{
    // The second value of an entry is the index of its parent in this list, with -1 for the root:
    // the gun body hangs on the hand, and the hand on the root.
    const cv::Model rig = make_skeleton({{"hands:root", -1, {0, 0, 0}},
                                         {"hands:Bip01 R Hand", 0, {10, -5, 5}},
                                         {"gun:body", 1, {5, 0, 0}}});
    // This local hides the fixture's member of the same name, hence this->folder for the scratch
    // folder below. The archive names use backslashes, while the paths expected from the lookup
    // use forward slashes.
    const std::string folder = "x\\demo\\bhw\\gun\\";
    ASSERT_TRUE(write_plain_archive(
        this->folder + "/weapon/w09.cvf",
        {{folder + "cv_a_g_body.lma", model_file(make_piece(rig, {"gun:body"}, 6))},
         {folder + "cv_a_g_gun.lma",
          motion_file({make_turn_motion("idle", 0.5f, {"gun:body"}, 20.0f)})},
         {folder + "cv_a_g_gun_bone.lma", model_file(rig)},
         {folder + "cv_a_h_gun.lma", model_file(make_piece(rig, {"hands:Bip01 R Hand"}, 4))}}));
    // The root is set again after the archive is written, so that the lookup sees the new file.
    data.set_root(this->folder);

    const auto assets = cv::carried_asset_paths(data);
    // The gun is searched by name because the fixture's own guns are in the list too. Here the
    // name is the whole folder path, unlike the short "m4a1" for "bhw/m4a1".
    const auto gun = std::find_if(assets.begin(), assets.end(), [](const cv::CarriedAsset& a) {
        return a.name == "x/demo/bhw/gun";
    });
    ASSERT_NE(gun, assets.end());
    // Four files in one folder must make one asset, not several.
    EXPECT_EQ(std::count_if(assets.begin(), assets.end(),
                            [](const cv::CarriedAsset& a) { return a.folder == "x/demo/bhw/gun"; }),
              1);
    // All four files end in ".lma", so the extension cannot tell their roles apart. The clip file,
    // the rig, the hands and the gun piece must still reach their own fields.
    EXPECT_EQ(gun->motion, "x/demo/bhw/gun/cv_a_g_gun.lma");
    EXPECT_EQ(gun->rig, "x/demo/bhw/gun/cv_a_g_gun_bone.lma");
    EXPECT_EQ(gun->hands, std::vector<std::string>{"x/demo/bhw/gun/cv_a_h_gun.lma"});
    EXPECT_EQ(gun->weapon, std::vector<std::string>{"x/demo/bhw/gun/cv_a_g_body.lma"});

    std::string error;
    const auto carried = cv::CarriedModel::build(data, *gun, &error);
    ASSERT_TRUE(carried) << error;
    // The archive lists the gun body first, but the merged model still has the hands in front.
    EXPECT_EQ(mesh_names(carried->model),
              (std::vector<std::string>{"hands:Bip01 R Hand", "gun:body"}));
    EXPECT_TRUE(Model::find_motion(carried->model, "idle"));
}

TEST_F(AssetTest, CharacterAssetsByName)
{
    // Without a name the lookup returns all the characters, "artc" before "mulan". A name narrows
    // the list to that one, and an unknown name gives an empty list rather than an error.
    const auto all = cv::character_asset_paths(data);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "artc");
    EXPECT_EQ(all[0].rig, "cv_c_artc/cv_c_artc_bone.fxa");
    EXPECT_EQ(all[0].pieces, std::vector<std::string>{"cv_c_artc/cv_c_artc_body.fxm"});
    // The motions lie in a folder outside the character's own "cv_c_artc/".
    EXPECT_EQ(all[0].motion_folder, "motion/");
    const auto mulan = cv::character_asset_paths(data, "mulan");
    ASSERT_EQ(mulan.size(), 1u);
    EXPECT_EQ(mulan[0].name, "mulan");
    EXPECT_TRUE(cv::character_asset_paths(data, "gsg9").empty());
}

TEST_F(AssetTest, AssembleCharacterWearsItsParts)
{
    const auto artc = cv::character_asset_paths(data, "artc")[0];
    const auto mulan = cv::character_asset_paths(data, "mulan")[0];
    std::string error;
    // The undressed soldier gives the base counts. The helmet then adds one mesh, 7 + 1 = 8, while
    // the node count stays at 15.
    const auto bare = cv::assemble_character(data, artc, "", {}, &error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(bare->meshes.size(), 7u);
    EXPECT_EQ(bare->nodes.size(), 15u);
    const auto dressed = cv::assemble_character(data, artc, "", {"cv_p_artc_helmet"}, &error);
    ASSERT_TRUE(dressed) << error;
    EXPECT_EQ(dressed->meshes.size(), 8u);
    EXPECT_EQ(dressed->nodes.size(), 15u); // the part joined the rig's nodes
    const auto hat = cv::assemble_character(data, mulan, "", {"cv_p_mulan_hat"}, &error);
    ASSERT_TRUE(hat) << error; // a part named with ".lma"
    for (const cv::ModelMesh& mesh : hat->meshes)
        EXPECT_TRUE(mesh.box.valid());

    // The error repeats the part name as the caller gave it, without an extension, since no file
    // was found for it.
    EXPECT_FALSE(cv::assemble_character(data, artc, "", {"cv_p_none"}, &error));
    EXPECT_EQ(error, "cv_p_none: entry not found");
    // An unknown variant is a failure. There is no fallback to the plain pieces that the bare
    // soldier was built from.
    EXPECT_FALSE(cv::assemble_character(data, artc, "winter", {}, &error));
    EXPECT_EQ(error, "cv_c_artc: no pieces of the variant winter");
}

// The fixture's motions only turn their nodes: posed, a node stays where
// its bind pose puts it, so a soldier keeps his height and a gun stays in
// its hand.
TEST_F(AssetTest, PosedFixtureModelsKeepTheirNodesInPlace)
{
    // Results go out through references because the ASSERT macros of GoogleTest return without a
    // value and need a void function. A failed assertion leaves the lambda only, not the test
    // around it.
    auto bind_and_posed = [](const Model& m, const cv::ModelAnimation& motion, const char* node,
                             eng::Vec3& bind, eng::Vec3& posed) {
        std::vector<eng::Mat4> pose, world;
        Model::bind_pose(m, pose);
        Model::world_matrices(m, pose, world);
        const int n = Model::node_index(m, node, std::char_traits<char>::length(node));
        ASSERT_GE(n, 0) << node;
        // The bind position has to be copied out here, since the next world_matrices call fills
        // the same vector with the posed matrices.
        bind = world[size_t(n)].translation();
        // Half the length samples the clip away from both of its ends, where a pose could match
        // the bind pose without any turn being applied.
        Model::pose(m, motion, motion.length / 2, true, pose);
        Model::world_matrices(m, pose, world);
        posed = world[size_t(n)].translation();
    };
    // The tolerance of 0.01 on each axis absorbs float rounding from chained matrices. The label
    // tells which clip or gun moved.
    auto expect_near = [](eng::Vec3 a, eng::Vec3 b, const std::string& what) {
        EXPECT_NEAR(a.x, b.x, 0.01f) << what;
        EXPECT_NEAR(a.y, b.y, 0.01f) << what;
        EXPECT_NEAR(a.z, b.z, 0.01f) << what;
    };

    const auto artc = cv::character_asset_paths(data, "artc")[0];
    std::string error;
    const auto soldier = cv::assemble_character(data, artc, "", {}, &error);
    ASSERT_TRUE(soldier) << error;
    // These clips are loaded one by one for the assembled soldier, whereas the guns below already
    // carry their clips inside the model.
    for (const char* motion : {"l_us", "l_uwf_01", "u_02_wait", "a_ud_00"}) {
        const auto clip = cv::load_character_motions(data, *soldier, motion);
        ASSERT_TRUE(clip) << motion;
        eng::Vec3 bind, posed;
        bind_and_posed(*soldier, *clip, "Bip01 Head", bind, posed);
        // A head above 150 shows that the bind pose is a standing figure. Without this check, a
        // skeleton collapsed to the origin would pass the comparison that follows.
        EXPECT_GT(bind.y, 150.0f);
        expect_near(posed, bind, motion);
    }

    for (const cv::CarriedAsset& asset : cv::carried_asset_paths(data)) {
        const auto carried = cv::CarriedModel::build(data, asset, &error);
        ASSERT_TRUE(carried) << asset.name << ": " << error;
        const cv::ModelAnimation* idle = Model::find_motion(carried->model, "idle");
        ASSERT_TRUE(idle) << asset.name;
        eng::Vec3 bind, posed;
        bind_and_posed(carried->model, *idle, "gun:body", bind, posed);
        expect_near(posed, bind, asset.name);
    }
}

TEST_F(AssetTest, PartWithNodesOutsideTheRigIsAClearError)
{
    // "Bip01" exists in the soldier's rig and "Tail" does not, so the part fails on that one node.
    // The geometry made in the next step is bound to "Tail".
    Model tail = make_skeleton({{"Bip01", -1, {}}, {"Tail", 0, {0, 0, -20}}});
    tail = make_piece(tail, {"Tail"}, 3);
    ASSERT_TRUE(write_file(folder + "/force/parts/cv_p_tail.fxa", model_file(tail)));
    // Setting the root again makes the new part visible to the lookup, which finds it as
    // "cv_p_tail" without folder or extension. The error then gives the path inside the library,
    // "parts/cv_p_tail.fxa".
    ASSERT_TRUE(data.set_root(folder));
    const auto artc = cv::character_asset_paths(data, "artc")[0];
    std::string error;
    EXPECT_FALSE(cv::assemble_character(data, artc, "", {"cv_p_tail"}, &error));
    EXPECT_EQ(error, "parts/cv_p_tail.fxa: unknown node (Tail is not in the skeleton)");
}

TEST_F(AssetTest, BuildCharacterWithAnExtraMotion)
{
    const auto artc = cv::character_asset_paths(data, "artc")[0];
    std::string error;
    // Assembles the character and stores the requested motion in the model itself, which is why
    // find_motion can look it up afterwards.
    const auto model = cv::build_character(data, artc, "l_us", &error);
    ASSERT_TRUE(model) << error;
    ASSERT_TRUE(Model::find_motion(*model, "l_us"));
    EXPECT_EQ(Model::find_motion(*model, "l_us")->tracks.size(), 3u);
    const cv::Box box = Model::bounds(*model);
    ASSERT_TRUE(box.valid());
    EXPECT_GT(box.max.y - box.min.y, 150.0f);
    // A missing motion fails the whole build. The caller does not get a model without the motion.
    EXPECT_FALSE(cv::build_character(data, artc, "l_none", &error));
    EXPECT_EQ(error, "l_none: missing motion");
}

TEST_F(AssetTest, CharacterMotionsBindToTheModel)
{
    const auto model =
        cv::assemble_character(data, cv::character_asset_paths(data, "artc")[0], "", {}, nullptr);
    ASSERT_TRUE(model);
    std::vector<std::string> names = {
        "l_us",     "l_ud",      "l_ds",        "l_uwf_01",         "l_urf_01",
        "l_urb_01", "l_dwf_01",  "l_uj_00",     "l_uj_01",          "a_ud_06",
        "a_dd_02",  "u_02_wait", "u_05_reload", "u_02_shoot01_stop"};
    for (const std::string& name : names) {
        // A motion is loaded for a given model, because its tracks refer to nodes by index.
        const auto motion = cv::load_character_motions(data, *model, name);
        ASSERT_TRUE(motion) << name;
        EXPECT_EQ(motion->name, name);
        // Each track keeps the node's name beside the index. Comparing the two shows that the
        // index was resolved against this model; used with a model whose nodes are ordered
        // differently, it would turn the wrong node.
        for (const cv::MotionTrack& t : motion->tracks)
            EXPECT_EQ(model->nodes[t.node].name, t.node_name);
    }
    EXPECT_FALSE(cv::load_character_motions(data, *model, "u_04_wait"));

    // A motion that animates none of the model's nodes cannot be loaded for it.
    const Model stranger = make_skeleton({{"root", -1, {}}});
    EXPECT_FALSE(cv::load_character_motions(data, stranger, "l_us"));
}

TEST_F(AssetTest, UndeadFolderModelAndItsMotions)
{
    std::string error;
    // This model is built from a folder name alone, without a character asset, and has the same 15
    // nodes and 7 meshes as the bare soldier.
    const auto zman = cv::build_folder_model(data, "zman", &error);
    ASSERT_TRUE(zman) << error;
    EXPECT_EQ(zman->nodes.size(), 15u);
    EXPECT_EQ(zman->meshes.size(), 7u);
    const auto wait = cv::load_motions(data, "zman", "u_01_wait");
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->name, "u_01_wait");
    // The folder has its own spelling of this clip, without the second underscore. "l_uwf_01"
    // loads for the soldier but not here, so the lookup stays within the named folder and does not
    // fall back to the soldiers' motions.
    EXPECT_TRUE(cv::load_motions(data, "zman", "l_uwf01"));
    EXPECT_FALSE(cv::load_motions(data, "zman", "l_uwf_01"));
    EXPECT_FALSE(cv::build_folder_model(data, "zghost", &error));
    EXPECT_EQ(error, "zghost: entry not found (the folder holds no model pieces)");
}

TEST_F(AssetTest, ThirdPersonWeaponsCartridgesAndCannon)
{
    std::string error;
    for (const char* key :
         {"cv_a_rifle_m4a1", "cv_a_pistol_beretta", "cv_a_knife_m9", "cv_a_hg_m67"}) {
        // The key is a file name without its extension: the failure below reports
        // "cv_a_rifle_ak74.lma" for the key "cv_a_rifle_ak74".
        const auto weapon = cv::load_attachment_points(data, key, &error);
        ASSERT_TRUE(weapon) << key << ": " << error;
        EXPECT_TRUE(weapon->has_grip);
        ASSERT_TRUE(Model::find_point(*weapon, "flame"));
        EXPECT_EQ(Model::find_point(*weapon, "flame")->node, 1u);
        EXPECT_TRUE(Model::find_point(*weapon, "cartridge"));
    }
    EXPECT_FALSE(cv::load_attachment_points(data, "cv_a_rifle_ak74", &error));
    EXPECT_EQ(error, "cv_a_rifle_ak74.lma: entry not found");

    for (const char* name : {"cartridge", "cartridge_sg"})
        EXPECT_TRUE(cv::load_cartridge(data, name, &error)) << name << ": " << error;
    EXPECT_FALSE(cv::load_cartridge(data, "cartridge_none", &error));

    // The first part of the path picks the library and the rest names the file in it. "armoury"
    // further down fails on that first part, which is why its error speaks of the library and not
    // of a missing entry.
    const auto cannon =
        cv::load_model_geometry(data, "weapon/cv_c_cannon_body", "weapon/cv_c_cannon_bone", &error);
    ASSERT_TRUE(cannon) << error;
    EXPECT_EQ(cannon->nodes.size(), 2u);
    EXPECT_EQ(cannon->meshes.size(), 2u);
    const auto ball = cv::load_model_geometry(data, "weapon/cv_a_cannon_bullet", "", &error);
    ASSERT_TRUE(ball) << error;
    EXPECT_TRUE(Model::bounds(*ball).valid());
    EXPECT_FALSE(cv::load_model_geometry(data, "armoury/cv_c_cannon_body", "", &error));
    EXPECT_EQ(error, "armoury/cv_c_cannon_body: unknown library");
}

} // namespace
