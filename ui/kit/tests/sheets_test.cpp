/*
 * Follows sprite sheets from picture files to drawable sprites: load_sheet_pixels decodes into a
 * SheetSet, upload_sheets turns the pixels into textures and frees them, and sprite answers a name
 * with a texture and a rectangle on it. The set's vectors run parallel, so one index from
 * sheet_index serves sheets, pixels and textures. The decoding tests need no device; the Sprites
 * fixture has one, and a lookup there gives a texture only after the upload.
 */
#include "ui/kit/sheets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/tests/data_test_util.h"
#include "ui/kit/tests/display_rig.h"

namespace {

size_t sheet_index(const tln::ui::SheetSet& set, const char* name)
{
    for (size_t i = 0; i < set.sheets.size(); ++i)
        if (set.sheets[i].name == name) return i;
    // ADD_FAILURE fails the test without leaving it and, unlike the ASSERT_ macros, works in a
    // function that returns a value; the test then goes on with sheet 0.
    ADD_FAILURE() << "no sheet " << name;
    return 0;
}

uint8_t alpha_at(const eng::Image& image, uint32_t x, uint32_t y)
{
    // Four bytes a pixel, row by row, alpha last: (10, 15) on the 40-wide sheet is byte (15 * 40 +
    // 10) * 4 + 3 = 2443. The point must lie inside the picture, as nothing here checks it.
    return image.pixels[(size_t(y) * image.width + x) * 4 + 3];
}

using SheetLoading = cvtest::FixtureTest;

TEST_F(SheetLoading, BitmapsLoseTheirKeyColoursOthersKeepTheirAlpha)
{
    cvtest::LogCapture log;
    tln::ui::SheetSet set;
    ASSERT_TRUE(tln::ui::load_sheet_pixels(set, data));
    // A sheet without a usable picture still takes its place, as an image of width 0, so the
    // indices keep matching.
    ASSERT_EQ(set.pixels.size(), set.sheets.size());
    const eng::Image& keyed = set.pixels[sheet_index(set, "keyed")];
    ASSERT_EQ(keyed.width, 40u);
    struct Case {
        uint32_t x, y;
        uint8_t alpha;
    };
    const Case cases[] = {
        {0, 0, 0},     // pure red
        {25, 0, 0},    // pure blue
        {10, 15, 255}, // the grey body
        {5, 95, 0},    // (250, 8, 5): within 12 of red
        {25, 95, 255}, // (240, 0, 0): 15 away
    };
    for (const Case& c : cases)
        EXPECT_EQ(alpha_at(keyed, c.x, c.y), c.alpha) << c.x << ", " << c.y;
    // ".BMP" is not ".bmp": no key.
    EXPECT_EQ(alpha_at(set.pixels[sheet_index(set, "upper")], 0, 0), 255);
    EXPECT_EQ(alpha_at(set.pixels[sheet_index(set, "glass")], 3, 3), 0x80);
    // A missing picture is skipped without a word; a broken one is logged.
    EXPECT_EQ(set.pixels[sheet_index(set, "gone")].width, 0u);
    EXPECT_EQ(set.pixels[sheet_index(set, "broken")].width, 0u);
    EXPECT_EQ(log.count_starting("UI: sheet broken: "), 1u);
    EXPECT_FALSE(log.any_containing("UI: sheet gone"));
}

TEST_F(SheetLoading, NoAtlasDescriptionsDecodeNothing)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/lobby"))
        if (entry.path().extension() == ".mrg") std::filesystem::remove(entry.path());
    ASSERT_TRUE(data.set_root(folder));
    tln::ui::SheetSet set;
    EXPECT_FALSE(tln::ui::load_sheet_pixels(set, data));
    EXPECT_TRUE(set.pixels.empty());
    EXPECT_EQ(tln::ui::sprite(set, "btn_one", 0, 1).texture, ImTextureID(0));
}

TEST(MakeTexture, NothingToUploadMakesNoTexture)
{
    eng::TextureImage none;
    EXPECT_EQ(tln::make_texture(nullptr, none), nullptr);
    eng::Image flat;
    // One zero dimension is enough to make no texture, here 16 rows of no columns.
    flat.width = 0;
    flat.height = 16;
    EXPECT_EQ(tln::make_texture(nullptr, eng::prepare_texture(flat, false)), nullptr);
}

// Sprites need the sheets on the device.
class Sprites : public uitest::FixtureOnDisplay {
protected:
    void SetUp() override
    {
        FixtureOnDisplay::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the load would run on a half-made fixture.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tln::ui::load_sheet_pixels(set, data));
    }
};

TEST_F(Sprites, FramesOfASpriteAreEqualSlicesTopToBottom)
{
    EXPECT_EQ(tln::ui::sprite(set, "btn_three", 0, 3).texture, ImTextureID(0)); // not uploaded
    ASSERT_TRUE(tln::ui::upload_sheets(set, device.get()));
    EXPECT_TRUE(set.uploaded);
    EXPECT_EQ(set.device, device.get());
    size_t keyed = sheet_index(set, "keyed");
    ASSERT_NE(set.textures[keyed], nullptr);
    EXPECT_EQ(set.pixels[keyed].width, 0u); // freed once uploaded
    EXPECT_EQ(set.textures[sheet_index(set, "gone")], nullptr);
    EXPECT_EQ(set.textures[sheet_index(set, "broken")], nullptr);

    struct Case {
        const char* name;
        int k, n;
        float top, bottom; // rows of the 100-row sheet
        float left, right; // columns of the 40-column sheet
    };
    // A frame is its sprite's height divided by n: 90 rows in 3 give 30 each, so frame 1 is rows
    // 30 to 60. Out of range k is clamped, not wrapped: -2 gives frame 0, where wrapping would
    // give frame 1. An n of 0 counts as 1, and slices need not be whole rows.
    const Case cases[] = {
        {"btn_three", 1, 3, 30, 60, 0, 20},   {"btn_three", 5, 3, 60, 90, 0, 20},
        {"btn_three", -2, 3, 0, 30, 0, 20},   {"btn_three", 0, 0, 0, 90, 0, 20},
        {"btn_three", 0, 1, 0, 90, 0, 20},    {"BTN_Three", 2, 3, 60, 90, 0, 20},
        {"hundred", 1, 3, 100.0f / 3, 200.0f / 3, 20, 40},
        {"btn_two", 1, 2, 30, 60, 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.k << " of " << c.n);
        tln::ui::Sprite s = tln::ui::sprite(set, c.name, c.k, c.n);
        EXPECT_EQ(s.texture, ImTextureID(set.textures[keyed]->native_handle()));
        // Texture coordinates are fractions of the whole sheet, 30 / 100 = 0.3 for the first case,
        // while width and height stay in sheet pixels.
        EXPECT_FLOAT_EQ(s.v0, c.top / 100.0f);
        EXPECT_FLOAT_EQ(s.v1, c.bottom / 100.0f);
        EXPECT_FLOAT_EQ(s.u0, c.left / 40.0f);
        EXPECT_FLOAT_EQ(s.u1, c.right / 40.0f);
        EXPECT_FLOAT_EQ(s.width, c.right - c.left);
        EXPECT_FLOAT_EQ(s.height, c.bottom - c.top);
    }
    // On a named sheet, any case; not found anywhere: the empty sprite.
    EXPECT_NE(tln::ui::sprite(set, "btn_four", 0, 4, "GLASS").texture, ImTextureID(0));
    for (const char* name : {"nothing", "lost", ""}) {
        tln::ui::Sprite none = tln::ui::sprite(set, name, 0, 1);
        EXPECT_EQ(none.texture, ImTextureID(0)) << name;
        EXPECT_EQ(none.u1, 1.0f);
        EXPECT_EQ(none.width, 0.0f);
    }
}

} // namespace
