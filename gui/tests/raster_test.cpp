// The image buffer and the software rasteriser on draw lists built by hand:
// coverage, ownership of shared edges, winding, clipping, texture sampling
// and blending, and the whole-frame entry's sizing and clearing.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <vector>

#include "gui/draw/image.h"
#include "gui/draw/raster.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

using TlnGui::RasterizeOptions;
using TlnGui::TlnImage;

// Half transparent on purpose: a pixel blended twice differs from one blended once, which an
// opaque colour would hide.
constexpr ImU32 half_red = IM_COL32(255, 0, 0, 128);
// A texture id the rasteriser cannot resolve: drawn untextured.
const ImTextureRef plain{ImTextureID(7)};

// A test calls start(), adds triangles and then draw() or a rasteriser entry. Drawing leaves the
// list as it is, so one list can be drawn several times.
class Raster : public drawtest::DrawList {
protected:
    // The texture is pushed before any triangle because a draw command carries the texture that is
    // current when its indices are added.
    void start(ImTextureRef texture = plain)
    {
        reset(ImDrawListFlags_None);
        list->PushTexture(texture);
    }
    // Adds three vertices of their own per call, so neighbouring triangles share positions but no
    // vertices. One uv for all three corners makes the texture sample constant across the
    // triangle.
    void triangle(ImVec2 a, ImVec2 b, ImVec2 c, ImU32 col, ImVec2 uv = ImVec2(0, 0))
    {
        list->PrimReserve(3, 3);
        // Read after PrimReserve, which may start a new vertex offset and set the index back to 0,
        // and before PrimWriteVtx, which advances it.
        const ImDrawIdx base = ImDrawIdx(list->_VtxCurrentIdx);
        list->PrimWriteVtx(a, uv, col);
        list->PrimWriteVtx(b, uv, col);
        list->PrimWriteVtx(c, uv, col);
        list->PrimWriteIdx(base);
        list->PrimWriteIdx(ImDrawIdx(base + 1));
        list->PrimWriteIdx(ImDrawIdx(base + 2));
    }
    // Origin (0, 0) and scale 1 make one list unit one pixel, with pixel centres at .5. The image
    // is filled with clear first, and the default options are used for the drawing.
    TlnImage draw(int w, int h, ImU32 clear = 0)
    {
        TlnImage image;
        image.Resize(w, h, clear);
        TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), RasterizeOptions{}, 1.0f);
        return image;
    }
    static ImU32 at(const TlnImage& image, int x, int y) { return image.Pixels[y * image.Width + x]; }
    // Lists the non-zero pixels in ascending index order. It means "drawn" only on an image
    // cleared to 0, the default of draw().
    static std::vector<int> covered(const TlnImage& image)
    {
        std::vector<int> out;
        for (int i = 0; i < image.Pixels.Size; ++i)
            if (image.Pixels[i] != 0) out.push_back(i);
        return out;
    }
};

TEST_F(Raster, AQuadSplitAlongEitherDiagonalCoversEachPixelOnce)
{
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        SCOPED_TRACE(diagonal);
        start();
        // Fractional far sides put no pixel centre on the outline. Centres 1.5 to 6.5 lie left of
        // 7.3 and 1.5 to 5.5 above 6.4, hence columns 1..6 and rows 1..5 below.
        const ImVec2 p[4] = {{1.0f, 1.0f}, {7.3f, 1.0f}, {7.3f, 6.4f}, {1.0f, 6.4f}};
        if (diagonal == 0) {
            triangle(p[0], p[1], p[2], half_red);
            triangle(p[0], p[2], p[3], half_red);
        } else {
            triangle(p[0], p[1], p[3], half_red);
            triangle(p[1], p[2], p[3], half_red);
        }
        const TlnImage image = draw(10, 10);
        // Once: 0.502 of red and alpha; twice would read 192.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 5;
                // Colour is stored multiplied by its alpha: red 255 at alpha 128 over zero gives
                // 128 in both red and alpha.
                EXPECT_EQ(at(image, x, y), inside ? IM_COL32(128, 0, 0, 128) : 0u) << x << "," << y;
            }
    }
}

TEST_F(Raster, ASquareBetweenPixelCentresOwnsItsRightAndBottomSides)
{
    const ImU32 red = IM_COL32(255, 0, 0, 255);
    // All four sides run exactly through pixel centres. Centre 0.5 lies on the left and top sides
    // and stays empty; centre 3.5 lies on the right and bottom sides and is drawn, so columns and
    // rows 1..3 remain.
    const ImVec2 a(0.5f, 0.5f), b(3.5f, 0.5f), c(3.5f, 3.5f), d(0.5f, 3.5f);
    // The square split along a-c, then along b-d, then along a-c again with both windings
    // reversed. Either diagonal also passes through pixel centres, which must not drop out between
    // the two triangles.
    const struct {
        ImVec2 t[6];
    } cases[] = {{{a, b, c, a, c, d}}, {{a, b, d, b, c, d}}, {{c, b, a, d, c, a}}};
    for (const auto& k : cases) {
        start();
        triangle(k.t[0], k.t[1], k.t[2], red);
        triangle(k.t[3], k.t[4], k.t[5], red);
        const TlnImage image = draw(5, 5);
        // Built row by row (6, 7, 8, 11, ...), the order in which covered() reports, so the
        // vectors compare directly.
        std::vector<int> expected;
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 3; ++x) expected.push_back(y * 5 + x);
        EXPECT_EQ(covered(image), expected);
    }
}

TEST_F(Raster, WindingDoesNotChangeThePixels)
{
    const ImVec2 a(1.2f, 0.7f), b(8.9f, 3.1f), c(3.3f, 9.4f);
    start();
    triangle(a, b, c, IM_COL32(10, 200, 90, 200));
    const TlnImage one = draw(12, 12);
    start();
    // Exchanging b and c reverses the winding and keeps the outline.
    triangle(a, c, b, IM_COL32(10, 200, 90, 200));
    const TlnImage other = draw(12, 12);
    // Two empty images would also be equal, so the comparison below needs something drawn.
    EXPECT_FALSE(covered(one).empty());
    EXPECT_EQ(std::vector<ImU32>(one.Pixels.begin(), one.Pixels.end()),
              std::vector<ImU32>(other.Pixels.begin(), other.Pixels.end()));
}

// All the triangles go into one list and one image, so a single pixel from any of them fails the
// test.
TEST_F(Raster, DegenerateOrClippedAwayTrianglesDrawNothing)
{
    start();
    triangle({1, 1}, {5, 5}, {9, 9}, IM_COL32_WHITE); // no area
    triangle({1, 1}, {1, 1}, {1, 1}, IM_COL32_WHITE);
    // The colour channels are full, so only the zero alpha can keep this one out.
    triangle({0, 0}, {9, 0}, {0, 9}, IM_COL32(255, 255, 255, 0)); // transparent
    // A non-finite corner drops the whole triangle, although its other two corners are inside the
    // image.
    triangle({drawtest::nan_f, 0}, {9, 0}, {0, 9}, IM_COL32_WHITE);
    triangle({-drawtest::inf_f, 0}, {9, 0}, {0, 9}, IM_COL32_WHITE);
    list->PushClipRect(ImVec2(20, 20), ImVec2(30, 30));
    triangle({0, 0}, {9, 0}, {0, 9}, IM_COL32_WHITE); // outside its clip
    list->PopClipRect();
    EXPECT_TRUE(covered(draw(10, 10)).empty());
}

TEST_F(Raster, AClipRectangleCutsATriangle)
{
    start();
    // The minimum is inclusive and the maximum exclusive: columns 2 and 3 may be drawn, column 4
    // may not.
    list->PushClipRect(ImVec2(2, 0), ImVec2(4, 10));
    triangle({0, 0}, {10, 0}, {0, 10}, IM_COL32_WHITE);
    const TlnImage image = draw(10, 10);
    for (int i : covered(image)) {
        EXPECT_GE(i % 10, 2);
        EXPECT_LT(i % 10, 4);
    }
    // The loop above passes on an empty image too. Centre (3.5, 3.5) lies inside both the clip and
    // the triangle, since 3.5 + 3.5 < 10.
    EXPECT_EQ(at(image, 3, 3), IM_COL32_WHITE);
}

TEST_F(Raster, TexelsAreSampledClampedFromTheLibrarysTexturesAndFromLookups)
{
    // GetTexRef() refers to the ImTextureData itself, not to an id, so both textures have to
    // outlive the drawing below.
    ImTextureData alpha;
    alpha.Create(ImTextureFormat_Alpha8, 2, 2);
    const unsigned char a8[4] = {10, 60, 130, 250};
    std::memcpy(alpha.Pixels, a8, 4);
    ImTextureData rgba;
    rgba.Create(ImTextureFormat_RGBA32, 2, 1);
    const ImU32 left = IM_COL32(255, 0, 0, 255), right = IM_COL32(0, 0, 255, 255);
    std::memcpy(rgba.Pixels, &left, 4);
    std::memcpy(rgba.Pixels + 4, &right, 4);
    TlnImage image_texture;
    image_texture.Resize(1, 1, IM_COL32(20, 40, 60, 255));

    struct Case {
        const char* name;
        ImTextureRef texture;
        ImVec2 uv;
        ImU32 expected; // over transparent black
    };
    // Each uv within 0..1 names a texel centre, so the expected value does not depend on
    // filtering. In the 2 x 2 texture (0.75, 0.75) is texel (1, 1), byte 3, value 250; white at
    // alpha 250 is then stored as 250 in all four channels.
    const Case cases[] = {
        {"one byte: white with the byte as alpha", alpha.GetTexRef(), {0.75f, 0.75f}, IM_COL32(250, 250, 250, 250)},
        {"one byte, first texel", alpha.GetTexRef(), {0.25f, 0.25f}, IM_COL32(10, 10, 10, 10)},
        {"rgba texel", rgba.GetTexRef(), {0.25f, 0.5f}, left},
        {"left of 0 clamps to the edge", rgba.GetTexRef(), {-3.0f, 0.5f}, left},
        {"right of 1 clamps, never wraps", rgba.GetTexRef(), {5.0f, 0.5f}, right},
        {"an image from the lookup", ImTextureRef(ImTextureID(42)), {0.5f, 0.5f}, IM_COL32(20, 40, 60, 255)},
        {"a lookup that finds nothing: untextured", ImTextureRef(ImTextureID(43)), {0.5f, 0.5f}, IM_COL32_WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.texture);
        triangle({0, 0}, {4, 0}, {0, 4}, IM_COL32_WHITE, c.uv);
        TlnImage image;
        image.Resize(4, 4, 0);
        RasterizeOptions options;
        options.UserData = &image_texture;
        // The lambda captures nothing, so it can serve as a plain function pointer; the image
        // reaches it through UserData. Id 42 finds the image, 43 yields null.
        options.TextureLookup = [](ImTextureID id, void* user) -> const TlnImage* {
            return id == ImTextureID(42) ? static_cast<const TlnImage*>(user) : nullptr;
        };
        TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), options, 1.0f);
        // Centre (1.5, 1.5) is inside the triangle, as 1.5 + 1.5 < 4.
        EXPECT_EQ(at(image, 1, 1), c.expected);
    }
}

TEST_F(Raster, OriginAndScaleMapDisplayPointsToPixels)
{
    start();
    triangle({100, 50}, {102, 50}, {100, 52}, IM_COL32_WHITE);
    triangle({102, 50}, {102, 52}, {100, 52}, IM_COL32_WHITE);
    TlnImage image;
    image.Resize(8, 8, 0);
    // A pixel position is (point - origin) x scale: (100 - 99) x 2 = 2 and (102 - 99) x 2 = 6. The
    // side at 6 ends before the centre of pixel 6, which is 6.5.
    TlnGui::RasterizeDrawList(list, image, ImVec2(99, 49), RasterizeOptions{}, 2.0f);
    // (100, 50)..(102, 52) becomes pixels 2..5 on both axes.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(image, x, y) != 0, x >= 2 && x < 6 && y >= 2 && y < 6) << x << "," << y;
}

TEST_F(Raster, ADrawListClearsWhenAskedAndNeverResizes)
{
    start();
    // The centre of pixel (0, 0) lies exactly on the slanted side, because 0.5 + 0.5 = 1. It is
    // drawn since that side bounds the triangle on the right and bottom.
    triangle({0, 0}, {1, 0}, {0, 1}, IM_COL32_WHITE);
    TlnImage image;
    image.Resize(3, 2, IM_COL32(1, 2, 3, 4));
    RasterizeOptions options;
    options.Clear = true;
    options.ClearColor = IM_COL32(9, 9, 9, 9);
    TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), options, 1.0f);
    EXPECT_EQ(image.Width, 3);
    EXPECT_EQ(image.Height, 2);
    // The far corner shows the clear colour instead of the old fill, while pixel (0, 0) shows that
    // the clear comes before the triangle.
    EXPECT_EQ(at(image, 2, 1), IM_COL32(9, 9, 9, 9));
    EXPECT_EQ(at(image, 0, 0), IM_COL32_WHITE);

    // An image without pixels stays that way even with Clear set, and a null list has to be
    // accepted as well.
    TlnImage empty;
    TlnGui::RasterizeDrawList(list, empty, ImVec2(0, 0), options, 1.0f);
    TlnGui::RasterizeDrawList(nullptr, image, ImVec2(0, 0), options, 1.0f);
    EXPECT_EQ(empty.Pixels.Size, 0);
}

TEST_F(Raster, AWholeFrameTakesTheDisplaySizeAndClearsOnAChangeOfSize)
{
    start();
    triangle({0, 0}, {2, 0}, {0, 2}, half_red);
    ImDrawData data;
    data.Valid = true;
    data.DisplayPos = ImVec2(0, 0);
    // Sizes round to the nearest pixel: 4.8 gives 5 and 3.2 gives 3. Cutting off would give a
    // width of 4, rounding up a height of 4.
    data.DisplaySize = ImVec2(4.8f, 3.2f);
    data.FramebufferScale = ImVec2(1.0f, 1.0f);
    data.CmdLists.push_back(list);
    data.CmdListsCount = 1;
    const ImU32 clear = IM_COL32(0, 0, 255, 255);
    RasterizeOptions options;
    options.ClearColor = clear; // Clear stays false

    TlnImage image;
    // Starts at another size than the frame's, so the first call has to resize, and that clears
    // even though Clear is false.
    image.Resize(2, 2, IM_COL32(0, 255, 0, 255));
    TlnGui::RasterizeDrawDataInto(&data, image, options);
    ASSERT_EQ(image.Width, 5);
    ASSERT_EQ(image.Height, 3);
    EXPECT_EQ(at(image, 4, 2), clear);
    const ImU32 once = at(image, 0, 0);
    // Half red over opaque blue: red 128, blue 255 x 127 / 255 = 127, alpha 128 + 127 = 255.
    EXPECT_EQ(once, IM_COL32(128, 0, 127, 255));
    // The same size without Clear: drawn over what is there.
    TlnGui::RasterizeDrawDataInto(&data, image, options);
    // The second layer blends over the first: red 128 + 128 x 127 / 255 = 192, blue 127 x 127 /
    // 255 = 63.
    EXPECT_EQ(at(image, 0, 0), IM_COL32(192, 0, 63, 255));
    EXPECT_EQ(at(image, 4, 2), clear);
    options.Clear = true;
    TlnGui::RasterizeDrawDataInto(&data, image, options);
    // Back to a single layer; a third one without the clear would raise red to about 224.
    EXPECT_EQ(at(image, 0, 0), once);
    // Null draw data leaves the picture even with Clear set; a clear would have turned this pixel
    // blue.
    TlnGui::RasterizeDrawDataInto(nullptr, image, options);
    EXPECT_EQ(at(image, 0, 0), once);
    // Drops the borrowed pointer. ImVector does not delete what its pointers refer to, so the list
    // itself is unaffected.
    data.CmdLists.clear();
}

TEST_F(Raster, WithoutRenderedDrawDataTheFrameEntryLeavesTheImage)
{
    TlnImage image;
    image.Resize(1, 1, 5);
    // With no frame rendered the entry reports false, and both the size and the pixel value must
    // survive.
    EXPECT_FALSE(TlnGui::RasterizeDrawData(image, RasterizeOptions{}));
    EXPECT_EQ(image.Width, 1);
    EXPECT_EQ(image.Pixels[0], 5u);
}

TEST_F(Raster, AnAlphaMaskTakesTheTrianglesFromAnIndexOnAndAccumulatesTheirAlpha)
{
    start();
    triangle({0, 0}, {8, 0}, {0, 8}, IM_COL32_WHITE); // before the first index: left out
    // A position in the index buffer, not a triangle number: 3 after one triangle.
    const int first = list->IdxBuffer.Size;
    triangle({0, 0}, {4, 0}, {0, 4}, IM_COL32(0, 0, 0, 128)); // colour does not count, alpha does
    triangle({4, 0}, {0, 4}, {0, 0}, IM_COL32(255, 255, 255, 128));
    triangle({20, 20}, {30, 20}, {20, 30}, IM_COL32_WHITE); // outside the mask
    // A 6 x 5 mask in rows of 8 bytes; the two bytes past each row stay as they are.
    std::vector<unsigned char> mask(8 * 5, 7);
    for (int row = 0; row < 5; ++row)
        for (int x = 0; x < 6; ++x) mask[size_t(row * 8 + x)] = 0;
    // Width 6, height 5 and 8 bytes from one row to the next. The mask is added to, not cleared,
    // so the caller zeroes it beforehand.
    TlnGui::RasterizeTrianglesToAlpha(list, first, mask.data(), 6, 5, 8, 1.0f, ImVec2(0, 0));
    // 0 -> 128 -> 192: ((1 - a) d / 255 + a) x 255, rounded.
    EXPECT_EQ(mask[0], 192);
    EXPECT_EQ(mask[size_t(1 * 8 + 1)], 192);
    // Pixel (3, 3) is outside the two small triangles (3.5 + 3.5 > 4) but inside the large one
    // before first, so 0 shows that one was skipped.
    EXPECT_EQ(mask[size_t(3 * 8 + 3)], 0);
    EXPECT_EQ(mask[size_t(4 * 8 + 5)], 0);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(mask[size_t(row * 8 + 6)], 7);
        EXPECT_EQ(mask[size_t(row * 8 + 7)], 7);
    }
    // Scale and origin as for images: the same triangles, twice as large from (-1, -1).
    std::vector<unsigned char> big(16 * 16, 0);
    // The corners land on (2, 2), (10, 2) and (2, 10). In row 2, column 8 is inside and column 10
    // is past the tip.
    TlnGui::RasterizeTrianglesToAlpha(list, first, big.data(), 16, 16, 16, 2.0f, ImVec2(-1, -1));
    EXPECT_EQ(big[0], 0);
    EXPECT_EQ(big[size_t(3 * 16 + 3)], 192);
    EXPECT_EQ(big[size_t(2 * 16 + 8)], 192);
    EXPECT_EQ(big[size_t(2 * 16 + 10)], 0);
    // Nothing without a list or a buffer.
    TlnGui::RasterizeTrianglesToAlpha(nullptr, 0, mask.data(), 6, 5, 8, 1.0f, ImVec2(0, 0));
    TlnGui::RasterizeTrianglesToAlpha(list, 0, nullptr, 6, 5, 8, 1.0f, ImVec2(0, 0));
    EXPECT_EQ(mask[0], 192);
}

TEST_F(Raster, AnAlphaMaskReadsIndicesStraightIntoTheVertexBuffer)
{
    // A second command whose vertex offset the mask does not apply: its
    // indices name the list's first vertices instead.
    reset(ImDrawListFlags_AllowVtxOffset);
    list->PushTexture(plain);
    triangle({0, 0}, {4, 0}, {0, 4}, IM_COL32_WHITE);
    list->AddDrawCmd();
    // The header and the open command get the same offset, 3, and indices restart at 0. The second
    // triangle thus writes indices 0, 1, 2 for vertices 3, 4, 5; AddDrawCmd() before this keeps
    // the first command's offset at 0.
    list->_CmdHeader.VtxOffset = unsigned(list->VtxBuffer.Size);
    list->CmdBuffer.back().VtxOffset = list->_CmdHeader.VtxOffset;
    list->_VtxCurrentIdx = 0;
    const int first = list->IdxBuffer.Size;
    triangle({10, 10}, {14, 10}, {10, 14}, IM_COL32_WHITE);
    std::vector<unsigned char> mask(16 * 16, 0);
    TlnGui::RasterizeTrianglesToAlpha(list, first, mask.data(), 16, 16, 16, 1.0f, ImVec2(0, 0));
    // Only the second triangle's indices are walked, yet the first triangle appears. With the
    // offset applied, (11, 11) would be the filled pixel.
    EXPECT_EQ(mask[size_t(1 * 16 + 1)], 255);
    EXPECT_EQ(mask[size_t(11 * 16 + 11)], 0);
}

TEST(Image, CompareCountsPixelsPastTheThresholdAndTheLargestDifference)
{
    TlnImage a, b;
    a.Resize(10, 10, IM_COL32(10, 20, 30, 40));
    // The copy has its own pixels, so the edits to b below leave a as it was.
    b = a;
    int largest = -1;
    EXPECT_EQ(TlnGui::CompareImages(a, a, 0, &largest), 0.0f);
    EXPECT_EQ(largest, 0);
    b.Pixels[37] = IM_COL32(10, 20, 30, 140); // alpha counts like any channel
    b.Pixels[60] = IM_COL32(13, 20, 30, 40);
    // A pixel counts when its largest channel difference exceeds the threshold. The differences
    // are 100 and 3 among 100 pixels: threshold 2 counts both (0.02), 3 only the larger, 100 none.
    // The reported largest difference ignores the threshold.
    const struct {
        int threshold;
        float fraction;
    } cases[] = {{0, 0.02f}, {2, 0.02f}, {3, 0.01f}, {99, 0.01f}, {100, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(TlnGui::CompareImages(a, b, c.threshold, &largest), c.fraction) << c.threshold;
        EXPECT_EQ(largest, 100);
    }
    EXPECT_FLOAT_EQ(TlnGui::CompareImages(b, a, 0), 0.02f);

    TlnImage other, empty;
    other.Resize(10, 9, 0);
    // Images of different sizes count as wholly different, with the largest possible difference of
    // 255.
    for (const TlnImage* x : {&other, &empty}) {
        largest = -1;
        EXPECT_EQ(TlnGui::CompareImages(a, *x, 0, &largest), 1.0f);
        EXPECT_EQ(largest, 255);
    }
    // Two images without pixels also count as different, not as equal.
    EXPECT_EQ(TlnGui::CompareImages(empty, empty, 0, &largest), 1.0f);
}

TEST(Image, ResizeFillsAndRefusesSizesPastItsCount)
{
    TlnImage image;
    image.Resize(3, 2, 0xAABBCCDDu);
    EXPECT_EQ(image.Width, 3);
    EXPECT_EQ(image.Height, 2);
    ASSERT_EQ(image.Pixels.Size, 6);
    for (ImU32 p : image.Pixels) EXPECT_EQ(p, 0xAABBCCDDu);
    TlnImage copy = image;
    EXPECT_NE(copy.Pixels.Data, image.Pixels.Data);
    // ImVector grows an empty buffer to at least 8 entries, so a copy of 6 pixels has capacity 8.
    EXPECT_EQ(copy.Pixels.Capacity, 8);
    EXPECT_EQ(copy.Pixels[5], 0xAABBCCDDu);
    // The pixel count has to fit a signed int: 46341 x 46341 = 2147488281 is just above
    // 2147483647, and 65536 x 65536 would wrap to 0 in 32 bits. A refused size empties the image
    // instead of keeping the old one.
    for (auto [w, h] : {std::pair{-1, 4}, {4, -1}, {0, 4}, {65536, 65536}, {46341, 46341}}) {
        image.Resize(w, h, 1);
        EXPECT_EQ(image.Width, 0);
        EXPECT_EQ(image.Height, 0);
        EXPECT_EQ(image.Pixels.Size, 0);
    }
}

TEST(Image, CropKeepsWhatLiesInsideTheSource)
{
    TlnImage source;
    source.Resize(4, 3, 0);
    // Each pixel holds its own index, y x 4 + x, so a value tells where it came from: 5 is (1, 1).
    for (int i = 0; i < 12; ++i) source.Pixels[i] = ImU32(i);
    struct Case {
        int x, y, w, h;
        int width, height;
        ImU32 first;
    };
    // The rectangle is cut to the source on all sides: x -1 with width 3 spans columns -1..1 and
    // keeps 0 and 1. When nothing is left, both width and height become 0, even if only one side
    // was empty.
    const Case cases[] = {
        {1, 1, 2, 2, 2, 2, 5},   {-1, 0, 3, 1, 2, 1, 0}, // a negative x shortens the width
        {2, 1, 10, 10, 2, 2, 6}, {0, -2, 4, 3, 4, 1, 0},  {4, 0, 1, 1, 0, 0, 0},
        {-5, 0, 3, 3, 0, 0, 0},  {0, 0, 0, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TlnImage out;
        // Filled beforehand, so an empty crop has to empty the output and cannot pass by leaving
        // it alone.
        out.Resize(2, 2, 77);
        source.Crop(c.x, c.y, c.w, c.h, out);
        EXPECT_EQ(out.Width, c.width) << c.x << "," << c.y;
        EXPECT_EQ(out.Height, c.height);
        EXPECT_EQ(out.Pixels.Size, c.width * c.height);
        if (out.Pixels.Size) {
            EXPECT_EQ(out.Pixels[0], c.first);
            EXPECT_EQ(out.Pixels.back(), ImU32((c.y > 0 ? c.y : 0) + c.height - 1) * 4 + ImU32((c.x > 0 ? c.x : 0) + c.width - 1));
        }
    }
    // The output may be the source itself, so its pixels must be read before they are replaced.
    // The result is 5, 6, 9, 10.
    source.Crop(1, 1, 2, 2, source); // into itself
    EXPECT_EQ(source.Width, 2);
    EXPECT_EQ(source.Pixels[3], 10u);
}

} // namespace
