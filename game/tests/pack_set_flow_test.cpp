// The whole road of a pack set over a base game: each pack parsed from its
// image, the set checked against the base names, laid out into the data
// root's patch folder, described by a manifest, turned into a registry and
// its models built from the laid-out files, then installed and found.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "data/tests/fixtures/model_fixture.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/base_index.h"
#include "game/pack/manifest.h"
#include "game/pack/model_checks.h"
#include "game/pack/pack_set_load.h"
#include "game/pack/registry.h"
#include "game/tests/pack_fixture.h"

using namespace tln::pack;
using namespace tln::pack::test;

namespace {

// The character wears the base soldier's skeleton and so plays the base
// game's clips without shipping its own.
const char* const demo_definitions = R"({
  "weapons": [{"name": "gun", "class": 0, "price": 100, "model": "x/demo/bhw/gun", "like": "m4a1"},
              {"name": "knife", "class": 6, "price": 50, "model": "base:m9", "like": "m9"}],
  "forces": [{"name": "hero", "bones": 15, "height": 172, "width": 60,
              "clips": ["l_us", "l_ud", "l_ds", "l_urf_01", "l_urb_01", "l_uwf_01", "l_dwf_01",
                        "l_uj_00", "l_uj_01"],
              "model": "x/demo/cv_c_hero", "art": "artc", "price": 500}],
  "maps": [{"name": "yard", "folder": "x/demo/ground/cv_m_yard"}]
})";

std::vector<TestFile> demo_files()
{
    const cv::Model gun_rig = cvtest::make_skeleton({{"hands:root", -1, {0, 0, 0}},
                                                     {"hands:Bip01 R Hand", 0, {10, -5, 5}},
                                                     {"gun:body", 1, {5, 0, 0}}});
    const cv::Model soldier = cvtest::make_soldier_rig();
    const std::vector<std::string> body = {"Bip01 Pelvis", "Bip01 L Calf", "Bip01 R Calf",
                                           "Bip01 Head",   "Bip01 L Hand", "Bip01 R Hand"};
    return {
        {Library::weapon, "x/demo/bhw/gun/cv_a_g_gun.lma",
         cvtest::motion_file({cvtest::make_turn_motion("idle", 0.5f, {"gun:body"}, 20)})},
        {Library::weapon, "x/demo/bhw/gun/cv_a_g_gun_bone.lma", cvtest::model_file(gun_rig)},
        {Library::weapon, "x/demo/bhw/gun/cv_a_h_gun.lma",
         cvtest::model_file(cvtest::make_piece(gun_rig, {"hands:Bip01 R Hand"}, 4))},
        {Library::force, "x/demo/cv_c_hero/cv_c_hero_bone.fxa", cvtest::model_file(soldier)},
        {Library::force, "x/demo/cv_c_hero/cv_c_hero_body.fxm",
         cvtest::model_file(cvtest::make_piece(soldier, body, 12))},
        {Library::area, "x/demo/ground/cv_m_yard/cv_m_yard.map", "MAP yard"},
        {Library::area, "x/demo/ground/cv_m_yard/cv_m_yard.xml", "<mission/>"},
    };
}

TEST(PackSetFlow, LaidOutSetPassesItsModelChecksAndInstalls)
{
    engtest::TempFolder scratch("pack-flow");
    ASSERT_TRUE(cvtest::write_corvane_fixture(scratch.path + "/base"));
    cv1::data::GameData data;
    ASSERT_TRUE(data.set_root(scratch.path + "/base"));
    BaseIndex base;
    base.build(data);

    std::vector<Pack> packs(1);
    std::string error;
    ASSERT_TRUE(parse(make_pack("demo", demo_files(), demo_definitions), packs[0], &error))
        << error;
    ASSERT_TRUE(check_set(packs, base.lookup(), &error)) << error;
    const std::string folder = scratch.path + "/packs";
    ASSERT_TRUE(lay_out(folder, packs, &error)) << error;
    data.set_patch_folder(folder);

    eng::json::Value manifest;
    const std::vector<uint32_t> sizes = {uint32_t(packs[0].bytes.size())};
    manifest_to_json(manifest, packs, sizes);
    Registry registry;
    ASSERT_TRUE(registry_from_manifest(manifest, registry, &error)) << error;
    ASSERT_EQ(registry.weapons.size(), 2u);
    ASSERT_EQ(registry.forces.size(), 1u);
    ASSERT_EQ(registry.maps.size(), 1u);
    EXPECT_TRUE(check_models(data, registry, &error)) << error;

    CharacterSize size;
    ASSERT_TRUE(check_character(data, registry.forces[0].model, size, &error)) << error;
    EXPECT_EQ(size.clips.size(), 9u); // the base game's clips, on the base skeleton

    install_registry(registry);
    EXPECT_TRUE(registry_weapon_by_name("x:demo:gun"));
    EXPECT_TRUE(registry_map_by_name("x-demo-yard"));
    clear_registry();
}

} // namespace
