// A small pack that passes every check over the Corvane fixture data: a gun
// with its rig and hands, a knife on a base model, a character on the base
// soldier's skeleton and a map. Tests of the pack download and acceptance
// use it; `gun` false keeps only the hands in the gun's folder, so the set
// checks pass and the model checks refuse it. Test code.
#pragma once

#include <string>
#include <vector>

#include "data/tests/fixtures/model_fixture.h"
#include "game/tests/pack_fixture.h"

namespace tln::pack::test {

inline const char* const demo_definitions = R"({
  "weapons": [{"name": "gun", "class": 0, "price": 100, "model": "x/demo/bhw/gun", "like": "m4a1"},
              {"name": "knife", "class": 6, "price": 50, "model": "base:m9", "like": "m9"}],
  "forces": [{"name": "hero", "bones": 15, "height": 172, "width": 60,
              "clips": ["l_us", "l_ud", "l_ds", "l_urf_01", "l_urb_01", "l_uwf_01", "l_dwf_01",
                        "l_uj_00", "l_uj_01"],
              "model": "x/demo/cv_c_hero", "art": "artc", "price": 500}],
  "maps": [{"name": "yard", "folder": "x/demo/ground/cv_m_yard"}]
})";

inline std::vector<TestFile> demo_files(bool gun = true)
{
    const cv::Model gun_rig = cvtest::make_skeleton({{"hands:root", -1, {0, 0, 0}},
                                                     {"hands:Bip01 R Hand", 0, {10, -5, 5}},
                                                     {"gun:body", 1, {5, 0, 0}}});
    const cv::Model soldier = cvtest::make_soldier_rig();
    const std::vector<std::string> body = {"Bip01 Pelvis", "Bip01 L Calf", "Bip01 R Calf",
                                           "Bip01 Head",   "Bip01 L Hand", "Bip01 R Hand"};
    std::vector<TestFile> files;
    if (gun) {
        files.push_back(
            {Library::weapon, "x/demo/bhw/gun/cv_a_g_gun.lma",
             cvtest::motion_file({cvtest::make_turn_motion("idle", 0.5f, {"gun:body"}, 20)})});
        files.push_back(
            {Library::weapon, "x/demo/bhw/gun/cv_a_g_gun_bone.lma", cvtest::model_file(gun_rig)});
    }
    files.push_back({Library::weapon, "x/demo/bhw/gun/cv_a_h_gun.lma",
                     cvtest::model_file(cvtest::make_piece(gun_rig, {"hands:Bip01 R Hand"}, 4))});
    files.push_back(
        {Library::force, "x/demo/cv_c_hero/cv_c_hero_bone.fxa", cvtest::model_file(soldier)});
    files.push_back({Library::force, "x/demo/cv_c_hero/cv_c_hero_body.fxm",
                     cvtest::model_file(cvtest::make_piece(soldier, body, 12))});
    files.push_back({Library::area, "x/demo/ground/cv_m_yard/cv_m_yard.map", "MAP yard"});
    files.push_back({Library::area, "x/demo/ground/cv_m_yard/cv_m_yard.xml", "<mission/>"});
    return files;
}

inline std::vector<uint8_t> demo_pack(bool gun = true, uint32_t version = 1)
{
    return make_pack("demo", demo_files(gun), demo_definitions, version);
}

} // namespace tln::pack::test
