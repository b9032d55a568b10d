// The run fixture (the data scripts/run plays on without a Corvane folder)
// arms every weapon of the catalogue: whatever a player rents, buys, is
// issued or is handed, his hands hold it in first person, found as a
// match's loading finds it (the carried asset named as the weapon's code),
// and the others see it in his hands (its third-person model, by the
// catalogue's carried name). And it dresses every force: a soldier of any,
// a Training target among them, has a body to be seen by.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "data/assets.h"
#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/forces.h"
#include "game/rules/weapons.h"

namespace {

struct RunFixtureModels : testing::Test {
    static inline std::unique_ptr<engtest::TempFolder> folder;
    static inline std::unique_ptr<cv1::data::GameData> data;
    static void SetUpTestSuite()
    {
        folder = std::make_unique<engtest::TempFolder>("fixture-models");
        std::string error;
        ASSERT_TRUE(cvtest::write_run_fixture(folder->path, &error)) << error;
        data = std::make_unique<cv1::data::GameData>();
        ASSERT_TRUE(data->set_root(folder->path));
    }
    static void TearDownTestSuite()
    {
        data.reset();
        folder.reset();
    }
};

// The parts the first-person view draws and frames: hands and gun.
size_t parts_with_boxes(const cv::Model& model, std::string_view prefix)
{
    size_t n = 0;
    for (const cv::ModelNode& node : model.nodes)
        n += node.name.size() > prefix.size() && node.name.starts_with(prefix) && node.box.valid();
    return n;
}

TEST_F(RunFixtureModels, EveryWeaponOfTheCatalogueIsHeldAndSeen)
{
    ASSERT_TRUE(data);
    const std::vector<cv::CarriedAsset> assets = cv::carried_asset_paths(*data);
    for (const tln::WeaponInfo& w : tln::weapons()) {
        const cv::CarriedAsset* asset = nullptr;
        for (const cv::CarriedAsset& a : assets)
            if (a.name == w.code) asset = &a;
        if (!asset) {
            ADD_FAILURE() << w.name << " (" << w.code
                          << "): no first-person model, the hands are empty";
            continue;
        }
        std::string why;
        const std::optional<cv::CarriedModel> held = cv::CarriedModel::build(*data, *asset, &why);
        if (!held) {
            ADD_FAILURE() << w.code << ": " << why;
            continue;
        }
        EXPECT_GT(parts_with_boxes(held->model, "hands:"), 0u) << w.code << " has no hands";
        EXPECT_GT(parts_with_boxes(held->model, "gun:"), 0u) << w.code << " has no gun";
        EXPECT_FALSE(held->model.motions.empty()) << w.code << " has no motions";
        if (w.carried.empty()) continue; // none in others' hands
        why.clear();
        const std::optional<cv::Model> seen = cv::load_attachment_points(*data, w.carried, &why);
        EXPECT_TRUE(seen && !seen->meshes.empty()) << w.carried << ": " << why;
    }
}

TEST_F(RunFixtureModels, EveryForceHasABody)
{
    ASSERT_TRUE(data);
    for (const tln::ForceInfo& force : tln::forces()) {
        // As a match's loading finds a soldier's model: the character named
        // as the force's code.
        const std::vector<cv::CharacterAsset> assets = cv::character_asset_paths(*data, force.code);
        if (assets.empty()) {
            ADD_FAILURE() << force.name << " (" << force.code
                          << "): no character, its soldiers are unseen";
            continue;
        }
        std::string why;
        const std::optional<cv::Model> body =
            cv::assemble_character(*data, assets.front(), "", {}, &why);
        EXPECT_TRUE(body && !body->meshes.empty()) << force.code << ": " << why;
    }
}

} // namespace
