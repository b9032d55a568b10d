// The weapon lobby picture's search through the categories and endings, and
// the spray's picture with its fallback, read from a fixture library on a
// real device so that each found picture shows by its own size.
#include "client/art.h"

#include "client/app.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/images.h"
#include "ui/kit/tests/display_rig.h"

namespace {

class MenuArt : public uitest::DisplayRig {
protected:
    engtest::TempFolder temp{"menu-art"};
    tln::App app;

    void SetUp() override
    {
        DisplayRig::SetUp();
        if (HasFatalFailure()) return;
        const std::string folder = temp.path + "/corvane";
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        ASSERT_TRUE(cvtest::write_effect_art_fixture(folder));
        // Each picture has a size of its own, so the one found shows which.
        ASSERT_TRUE(cvtest::write_plain_archive(
            folder + "/lobby/l07.mrg",
            {{"cv_a_rifle_m4a1_lb.tga", cvtest::make_tga(8, 4, 0xFF3060C0)},
             {"cv_a_rifle_m4a1_lb.bmp", cvtest::make_tga(2, 2, 0xFF3060C0)},
             {"cv_a_sniper_m4a1_lb.tga", cvtest::make_tga(4, 4, 0xFF3060C0)},
             {"cv_a_sniper_awp_lb.bmp", cvtest::make_tga(6, 3, 0xFF3060C0)},
             {"cv_a_sniper_awp_lb.tga", cvtest::make_tga(10, 5, 0xFF3060C0)},
             {"cv_a_smg_mp5_lb.bmp", cvtest::make_bmp(12, 6, [](uint32_t, uint32_t) {
                  return 0x204080u;
              })},
             {"cv_a_rifle_bad_lb.tga", "not a picture"},
             {"cv_a_sniper_bad_lb.tga", cvtest::make_tga(4, 4, 0xFF3060C0)},
             {"spraycan_001_lb.bmp", cvtest::make_tga(14, 7, 0xFF3060C0)}}));
        ASSERT_TRUE(app.data.set_root(folder));
        app.sheets.data = &app.data;
        app.sheets.device = device.get();
    }
    void TearDown() override
    {
        tln::ui::clear_images(app.sheets);
        DisplayRig::TearDown();
    }
};

TEST_F(MenuArt, TheFirstCategoryAndEndingTheLibraryHoldsWins)
{
    struct Case {
        const char* code;
        const char* like;
        float width, height; // 0: the empty picture
    };
    const std::vector<Case> cases = {
        {"m4a1", "", 8, 4},      // rifle before sniper, ".tga" before ".bmp"
        {"pk_m4x", "m4a1", 8, 4}, // a pack weapon borrows the built-in looks
        {"m4a1", "awp", 10, 5},  // the borrowed code wins over the own
        {"awp", "", 10, 5},
        {"mp5", "", 12, 6},      // after fifteen misses
        {"bad", "", 0, 0},       // the first found name ends the search, even broken
        {"nothing", "", 0, 0},
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.like);
        tln::WeaponInfo weapon;
        weapon.code = c.code;
        weapon.like = c.like;
        const tln::ui::Picture p = tln::load_weapon_category_art(app, weapon);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.texture != nullptr, c.width > 0);
        // Asked again, the cache hands out the same texture.
        EXPECT_EQ(tln::load_weapon_category_art(app, weapon).texture, p.texture);
    }
}

TEST_F(MenuArt, ASprayShowsItsCanElseItsOwnPicture)
{
    tln::SprayInfo spray = tln::sprays()[0];
    const tln::ui::Picture can = tln::spray_picture(app, spray);
    EXPECT_EQ(can.width, 14);
    EXPECT_EQ(can.height, 7);
    for (const char* picture : {"", "spraycan_missing_lb.bmp"}) {
        SCOPED_TRACE(picture);
        spray.picture = picture;
        const tln::ui::Picture own = tln::spray_picture(app, spray);
        EXPECT_EQ(own.width, 8);
        EXPECT_EQ(own.height, 8);
    }
    spray.texture = "spray/none.tga";
    EXPECT_EQ(tln::spray_picture(app, spray).texture, nullptr);
}

} // namespace
