/*
 * Checks how the kit prepares its pictures and caches them. The plain tests build tiny pictures in
 * memory, run them through the background, crop and glow rules, which change the picture in place,
 * and hand the decoder input it must refuse. The fixture tests run with a device and the fixture's
 * data, and look both at the picture returned and at the keys in set.images. That map is the state
 * the lookups share: it keeps failures as well as successes, so the order of lookups within a test
 * matters.
 */
#include "ui/kit/images.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "data/clan_marks.h"
#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/tests/display_rig.h"

namespace {

// Each value is unpacked low byte first into R, G, B, A, so 0xFFC83C28 becomes the opaque (40, 60,
// 200). The list must hold w * h values, row by row.
eng::Image picture_of(uint32_t w, uint32_t h, const std::vector<uint32_t>& rgba)
{
    eng::Image p;
    p.width = w;
    p.height = h;
    for (uint32_t c : rgba)
        for (int k = 0; k < 4; ++k) p.pixels.push_back(static_cast<uint8_t>(c >> (8 * k)));
    return p;
}

// Points at the R byte: pixel (4, 2) of a picture 5 wide starts at byte (2 * 5 + 4) * 4 = 56.
const uint8_t* at(const eng::Image& p, uint32_t x, uint32_t y)
{
    return &p.pixels[(size_t(y) * p.width + x) * 4];
}

TEST(PictureRules, WeaponIconsFadeTheirBlueBackdrop)
{
    // (40, 60, 200), (40, 60, 70), (40, 60, 126), white.
    eng::Image icon = picture_of(4, 1, {0xFFC83C28, 0xFF463C28, 0xFF7E3C28, 0xFFFFFFFF});
    tln::ui::remove_background(icon, "inf/weapon/w_m4a1.bmp");
    struct Case {
        uint32_t x;
        uint8_t blue, alpha;
    };
    // How far blue stands above the green of 60 tells the cases apart: 140 over clears the pixel,
    // 10 over leaves it alone, and 66 over gives alpha 149. Where a pixel fades, its blue also
    // drops to 60.
    const Case cases[] = {{0, 60, 0}, {1, 70, 255}, {2, 60, 149}, {3, 255, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(at(icon, c.x, 0)[2], c.blue) << c.x;
        EXPECT_EQ(at(icon, c.x, 0)[3], c.alpha) << c.x;
    }
}

TEST(PictureRules, BitmapsLoseOnlyTheBlueThatTouchesTheirBorder)
{
    // The low byte is red, so 0xFFFF0000 is opaque blue.
    const uint32_t blue = 0xFFFF0000, grey = 0xFF808080;
    std::vector<uint32_t> ring;
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            ring.push_back(x == 0 || y == 0 || x == 4 || y == 4 || (x == 2 && y == 2) ? blue : grey);
    for (const char* name : {"inf/ring.bmp", "inf/ring.png"}) {
        eng::Image p = picture_of(5, 5, ring);
        tln::ui::remove_background(p, name); // a picture with four blue corners too
        EXPECT_EQ(at(p, 0, 0)[3], 0) << name;
        EXPECT_EQ(at(p, 4, 2)[3], 0) << name;
        EXPECT_EQ(at(p, 2, 2)[3], 255) << name; // the spot is not connected
        EXPECT_EQ(at(p, 1, 1)[3], 255) << name;
    }
    // Not a bitmap, and not blue in every corner: untouched.
    ring[24] = grey;
    // Index 24 is the corner (4, 4), so only three corners are still blue and the .png name no
    // longer gets the bitmap's treatment.
    eng::Image p = picture_of(5, 5, ring);
    tln::ui::remove_background(p, "inf/ring.png");
    EXPECT_EQ(at(p, 0, 0)[3], 255);
}

TEST(PictureRules, CropKeepsTheTopLeftWhenThePictureIsLargeEnough)
{
    eng::Image p = picture_of(3, 2, {1, 2, 3, 4, 5, 6});
    tln::ui::crop_picture(p, 2, 1);
    ASSERT_EQ(p.width, 2u);
    ASSERT_EQ(p.height, 1u);
    // The values 1 to 6 sit in the red byte, so a 2 here means the first row was kept from its
    // left end; the second row would give 5.
    EXPECT_EQ(at(p, 1, 0)[0], 2);
    tln::ui::crop_picture(p, 5, 5); // larger than the picture: ignored
    EXPECT_EQ(p.width, 2u);
    eng::Image glow = picture_of(2, 1, {0xFF000000, 0xFF204080});
    tln::ui::make_glow(glow);
    // The brightest channel becomes the alpha and the colour is scaled up to match: (128, 64, 32)
    // gets alpha 128, red 255 and green 64 * 255 / 128 = 127.
    EXPECT_EQ(at(glow, 0, 0)[3], 0);
    EXPECT_EQ(at(glow, 1, 0)[0], 255);
    EXPECT_EQ(at(glow, 1, 0)[1], 0x40 * 255 / 0x80);
    EXPECT_EQ(at(glow, 1, 0)[3], 0x80);
}

TEST(PictureRules, AHugeHeaderIsRefusedBeforeAnyPixel)
{
    // A 24-bit bitmap header claiming 65535 x 65535 with 4 bytes of pixels.
    std::string bmp = cvtest::make_bmp(1, 1, [](uint32_t, uint32_t) { return 0u; });
    // Width and height start at bytes 18 and 22, low byte first. Their upper bytes are zero in the
    // 1 x 1 bitmap, so two 0xFF bytes make 65535.
    for (int offset : {18, 22}) {
        bmp[offset] = '\xFF';
        bmp[offset + 1] = '\xFF';
    }
    eng::Image out;
    EXPECT_FALSE(tln::ui::prepare_picture(reinterpret_cast<const uint8_t*>(bmp.data()),
                                          bmp.size(), "inf/huge.bmp", 0, 0, out));
    EXPECT_TRUE(out.pixels.empty());
    EXPECT_FALSE(tln::ui::prepare_picture(nullptr, 0, "inf/none.png", 4, 4, out));
}

class ImageCache : public uitest::FixtureOnDisplay {
protected:
    cv1::data::ClanMarks marks;

    void SetUp() override
    {
        FixtureOnDisplay::SetUp();
        // A fatal failure in the base leaves only the base's SetUp, so it has to be asked for
        // before the device and data are used.
        if (HasFatalFailure()) return;
        marks.load(data);
        set.data = &data;
        set.clan_marks = &marks;
        set.device = device.get();
    }
};

TEST_F(ImageCache, LookupsAreKeyedAndDecodedOnce)
{
    tln::ui::Picture first = tln::ui::image(set, 4, "inf/class/0.png");
    ASSERT_NE(first.id, ImTextureID(0));
    EXPECT_EQ(first.width, 8.0f);
    // The key is lower-cased, so the same path in capitals finds the same entry.
    tln::ui::Picture again = tln::ui::image(set, 4, "INF/Class/0.PNG");
    EXPECT_EQ(again.texture, first.texture);
    EXPECT_EQ(set.images.size(), 1u);
    EXPECT_EQ(set.images.count("menu|inf/class/0.png"), 1u);

    // Classes outside 0..74 take the nearest; 0 is found under another extension.
    EXPECT_NE(tln::ui::class_icon(set, -5).id, ImTextureID(0));
    EXPECT_NE(tln::ui::class_icon(set, 200).id, ImTextureID(0));
    // The key holds the class after clamping and the .bmp name that was asked for, whatever
    // extension the file was found under.
    EXPECT_EQ(set.images.count("menu|inf/class/0.bmp"), 1u);
    EXPECT_EQ(set.images.count("menu|inf/class/74.bmp"), 1u);

    tln::ui::Picture cropped = tln::ui::image(set, 4, "inf/class/74.bmp", 4, 2);
    EXPECT_EQ(cropped.width, 4.0f);
    EXPECT_EQ(cropped.height, 2.0f);
    EXPECT_EQ(set.images.count("menu|inf/class/74.bmp|4x2"), 1u);
    // The picture is 8 wide, so a crop to 40 x 20 leaves it whole.
    EXPECT_EQ(tln::ui::image(set, 4, "inf/class/74.bmp", 40, 20).width, 8.0f);

    // A crop needs both sides above 0; with one side 0 or below nothing is
    // cropped and the key carries no size: the plain entry is the one given.
    const size_t entries = set.images.size();
    const std::pair<int, int> one_side[] = {{4, 0}, {0, 2}, {-1, 2}, {4, -3}};
    for (const auto& [w, h] : one_side) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        tln::ui::Picture whole = tln::ui::image(set, 4, "inf/class/74.bmp", w, h);
        EXPECT_EQ(whole.width, 8.0f);
        EXPECT_EQ(whole.texture, tln::ui::image(set, 4, "inf/class/74.bmp").texture);
    }
    EXPECT_EQ(set.images.size(), entries);
    EXPECT_EQ(set.images.count("menu|inf/class/74.bmp|4x0"), 0u);
}

TEST_F(ImageCache, MapsLoadingPicturesGlowPixelsAndMarks)
{
    tln::ui::Picture toy = tln::ui::jpg_image(set, "Toy", "");
    EXPECT_EQ(toy.width, 24.0f);
    EXPECT_EQ(set.images.count("lobby|cv_m_toytower.jpg"), 1u);
    EXPECT_EQ(tln::ui::jpg_image(set, "shanghai", "").width, 16.0f);
    EXPECT_EQ(tln::ui::jpg_image(set, "dock", "").id, ImTextureID(0));
    // The missing map picture has left an entry too, under the file name built from the map's
    // name.
    EXPECT_EQ(set.images.count("lobby|cv_m_dock.jpg"), 1u);

    EXPECT_EQ(tln::ui::loading_picture(set, "", "Shanghai").height, 12.0f);
    // With a file name given, the map name plays no part.
    EXPECT_EQ(tln::ui::loading_picture(set, "cv_l_shanghai.jpg", "x").height, 12.0f);
    EXPECT_EQ(tln::ui::loading_picture(set, "", "nowhere").id, ImTextureID(0));

    EXPECT_NE(tln::ui::glow_image(set, 5, "dust/blood.tga").id, ImTextureID(0));
    EXPECT_EQ(set.images.count("effect|glow|dust/blood.tga"), 1u);

    eng::Image made;
    made.width = 2;
    made.height = 3;
    made.pixels.assign(24, 200);
    tln::ui::Picture radar = tln::ui::image_from_pixels(set, "Radar", made);
    EXPECT_EQ(radar.height, 3.0f);
    // A name given by the caller keeps its capitals in the key, unlike a path.
    EXPECT_EQ(set.images.count("image|Radar"), 1u);
    // An empty image gives an empty picture, not the one held under that name before.
    EXPECT_EQ(tln::ui::image_from_pixels(set, "Radar", eng::Image{}).id, ImTextureID(0));

    EXPECT_NE(tln::ui::clan_mark(set, 0, 1).id, ImTextureID(0));
    EXPECT_EQ(tln::ui::clan_mark(set, 0, 99).id, ImTextureID(0));
    EXPECT_EQ(set.images.count("clan|0|99"), 1u);
    tln::ui::clear_images(set);
    EXPECT_TRUE(set.images.empty());
}

TEST_F(ImageCache, AFailedPictureIsNotReadAgain)
{
    EXPECT_EQ(tln::ui::image(set, 4, "inf/broken.jpg").id, ImTextureID(0));
    EXPECT_EQ(set.images.count("menu|inf/broken.jpg"), 1u);
    std::string path = temp.path + "/late.png";
    ASSERT_TRUE(eng::fs::write_file_atomic(path, "not yet", 7));
    EXPECT_EQ(tln::ui::file_image(set, path).id, ImTextureID(0));
    std::string png = cvtest::make_png(4, 4, 0xFF00FF00);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    EXPECT_EQ(tln::ui::file_image(set, path).id, ImTextureID(0)); // the failure was kept
    // A new set has a cache of its own, so its width of 4 shows that the file is readable by now.
    tln::ui::SheetSet fresh;
    fresh.device = device.get();
    EXPECT_EQ(tln::ui::file_image(fresh, path).width, 4.0f);
    // Without a device or data root: empty, and kept empty.
    tln::ui::SheetSet bare;
    EXPECT_EQ(tln::ui::image(bare, 4, "inf/class/0.png").id, ImTextureID(0));
    EXPECT_EQ(bare.images.size(), 1u);
}

} // namespace
