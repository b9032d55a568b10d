// The icon vertex cache on a headless draw list: what shares a key, that a
// hit is recoloured and turned, that cached draws give the renderer's own
// vertices, what is never kept, and the wholesale clear at the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/draw/icons/cache.h"
#include "gui/draw/icons/icons.h"
#include "gui/draw/icons/registry.h"
#include "gui/draw/image.h"
#include "gui/draw/raster.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

constexpr ImDrawListFlags aa = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;

struct Drawn {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
};

class Cache : public drawtest::DrawList {
protected:
    void SetUp() override
    {
        drawtest::DrawList::SetUp();
        TlnGui::SetIconCacheEnabled(true);
        TlnGui::ClearIconCache();
        reset(aa);
    }
    void TearDown() override
    {
        TlnGui::ShutdownIconRegistry();
        TlnGui::SetIconCacheEnabled(true);
        TlnGui::ClearIconCache();
        drawtest::DrawList::TearDown();
    }
    Drawn draw(int id, const TlnGui::IconStyle& style, float size = 32.0f, ImVec2 pos = ImVec2(100, 100))
    {
        reset(aa);
        TlnGui::DrawIcon(list, id, pos, style, size);
        return {std::vector<ImDrawVert>(list->VtxBuffer.begin(), list->VtxBuffer.end()),
                std::vector<ImDrawIdx>(list->IdxBuffer.begin(), list->IdxBuffer.end())};
    }
    Drawn uncached(int id, const TlnGui::IconStyle& style, float size = 32.0f)
    {
        TlnGui::SetIconCacheEnabled(false);
        Drawn d = draw(id, style, size);
        TlnGui::SetIconCacheEnabled(true);
        return d;
    }
    // Same triangles and colours; positions to a rounding of the turn.
    static ::testing::AssertionResult alike(const Drawn& a, const Drawn& b, float tolerance)
    {
        if (a.vertices.size() != b.vertices.size() || a.indices != b.indices)
            return ::testing::AssertionFailure() << a.vertices.size() << " vertices against " << b.vertices.size();
        for (size_t i = 0; i < a.vertices.size(); ++i) {
            const ImDrawVert &p = a.vertices[i], &q = b.vertices[i];
            if (std::fabs(p.pos.x - q.pos.x) > tolerance || std::fabs(p.pos.y - q.pos.y) > tolerance)
                return ::testing::AssertionFailure() << "vertex " << i << " at " << p.pos.x << "," << p.pos.y
                                                     << " against " << q.pos.x << "," << q.pos.y;
            if (p.col != q.col)
                return ::testing::AssertionFailure() << "vertex " << i << " colour " << std::hex << p.col
                                                     << " against " << q.col;
            if (p.uv.x != q.uv.x || p.uv.y != q.uv.y) return ::testing::AssertionFailure() << "vertex " << i << " uv";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Cache, SizesInOneEighthOfAPixelShareAnEntry)
{
    const struct {
        float size;
        int key;
    } cases[] = {{10.0f, 80}, {10.05f, 80}, {10.07f, 81}, {32.0f, 256}};
    for (const auto& c : cases) {
        TlnGui::IconCacheKey key;
        ASSERT_TRUE(TlnGui::MakeIconCacheKey(list, 112, 0, c.size, 2.0f, &key));
        EXPECT_EQ(key.Size, c.key) << c.size;
        EXPECT_EQ(key.StrokeWidth, 32);
        EXPECT_EQ(key.FringeScale, 64);
        EXPECT_EQ(key.Flags, 5);
    }
    TlnGui::IconStyle style;
    style.Color = IM_COL32_WHITE;
    style.StrokeWidth = 2.0f;
    draw(112, style, 10.0f);
    draw(112, style, 10.05f);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 1);
    draw(112, style, 10.07f);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 2);
    // Everything else in the key splits it too: id, mode, width, the list's
    // fringe and anti-aliasing.
    draw(113, style, 10.0f);
    style.Mode = TlnGui::IconModeFilled;
    draw(112, style, 10.0f);
    style.StrokeWidth = 2.5f;
    draw(112, style, 10.0f);
    reset(ImDrawListFlags_None);
    TlnGui::DrawIcon(list, 112, ImVec2(50, 50), style, 10.0f);
    reset(aa);
    list->_FringeScale = 0.5f;
    TlnGui::DrawIcon(list, 112, ImVec2(50, 50), style, 10.0f);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 7);
}

TEST_F(Cache, AHitInAnotherColourIsRecolouredAndTurnedAboutItsCentre)
{
    TlnGui::IconStyle style;
    style.Color = IM_COL32(255, 0, 0, 255);
    const Drawn red = draw(112, style, 32.0f, ImVec2(100, 100));
    ASSERT_EQ(TlnGui::GetIconCacheSize(), 1);
    style.Color = IM_COL32(0, 0, 255, 200);
    style.Rotation = 0.3f;
    const Drawn blue = draw(112, style, 32.0f, ImVec2(100, 100));
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 1); // a hit
    ASSERT_EQ(blue.vertices.size(), red.vertices.size());
    EXPECT_EQ(blue.indices, red.indices);
    const float cs = std::cos(0.3f), sn = std::sin(0.3f);
    for (size_t i = 0; i < red.vertices.size(); ++i) {
        const ImVec2 d(red.vertices[i].pos.x - 100.0f, red.vertices[i].pos.y - 100.0f);
        EXPECT_NEAR(blue.vertices[i].pos.x, 100.0f + d.x * cs - d.y * sn, 1e-3f) << i;
        EXPECT_NEAR(blue.vertices[i].pos.y, 100.0f + d.x * sn + d.y * cs, 1e-3f) << i;
        const ImU32 a = red.vertices[i].col >> IM_COL32_A_SHIFT;
        EXPECT_EQ(red.vertices[i].col & 0x00FFFFFFu, 0x0000FFu) << i;
        EXPECT_EQ(blue.vertices[i].col, IM_COL32(0, 0, 255, a == 255 ? 200 : 0)) << i;
    }
}

TEST_F(Cache, CachedDrawsGiveTheRenderersOwnVerticesForEveryIconAndMode)
{
    // The first cached draw is a miss, the second a hit: both must be what
    // the renderer draws without the cache.
    for (int mode = 0; mode < 3; ++mode) {
        TlnGui::IconStyle style;
        style.Color = IM_COL32(200, 120, 40, 230);
        style.Mode = mode;
        for (int id = 0; id < 256; ++id) {
            SCOPED_TRACE(testing::Message() << "id " << id << " mode " << mode);
            const Drawn reference = uncached(id, style);
            ASSERT_FALSE(reference.vertices.empty());
            const Drawn miss = draw(id, style), hit = draw(id, style);
            EXPECT_TRUE(alike(miss, reference, 1e-4f));
            EXPECT_TRUE(alike(hit, reference, 1e-4f));
        }
    }
}

TEST_F(Cache, ATurnedMissAndItsHitsAgree)
{
    // A cached icon is turned as finished vertices: a miss and a hit at the
    // same turn give the same triangles.
    for (int mode = 0; mode < 3; ++mode) {
        TlnGui::IconStyle style;
        style.Color = IM_COL32(20, 220, 240, 255);
        style.Mode = mode;
        style.Rotation = 0.7f;
        for (int id = 0; id < 256; ++id) {
            SCOPED_TRACE(testing::Message() << "id " << id << " mode " << mode);
            const Drawn miss = draw(id, style), hit = draw(id, style);
            EXPECT_TRUE(alike(miss, hit, 1e-4f));
        }
    }
}

TEST_F(Cache, ATurnedOutlineLooksAsTheRendererDrawsIt)
{
    // The renderer turns the recorded points before stroking, the cache the
    // finished vertices; fills may be cut into other triangles, so the two
    // are compared as pictures.
    TlnGui::IconStyle style;
    style.Color = IM_COL32(255, 255, 255, 255);
    style.Rotation = 0.7f;
    const auto picture = [this](int id, const TlnGui::IconStyle& s) {
        reset(aa);
        TlnGui::DrawIcon(list, id, ImVec2(24, 24), s, 32.0f);
        TlnGui::TlnImage image;
        image.Resize(48, 48, IM_COL32(0, 0, 0, 255));
        TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
        return image;
    };
    for (int id = 0; id < 256; ++id) {
        TlnGui::SetIconCacheEnabled(false);
        const TlnGui::TlnImage reference = picture(id, style);
        TlnGui::SetIconCacheEnabled(true);
        picture(id, style);
        const TlnGui::TlnImage hit = picture(id, style);
        // Roundings of the turn move an edge pixel's coverage by a few levels at most.
        int largest = 0;
        EXPECT_EQ(TlnGui::CompareImages(hit, reference, 4, &largest), 0.0f) << id << ", largest difference " << largest;
    }
}

TEST_F(Cache, SharedDrawingsKeepEntriesOfTheirOwn)
{
    // People and Players are one drawing under two ids.
    TlnGui::IconStyle style;
    style.Color = IM_COL32(90, 200, 120, 255);
    const Drawn people = draw(0, style);
    const Drawn players = draw(103, style);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 2);
    EXPECT_TRUE(alike(people, players, 0.0f));
    EXPECT_TRUE(alike(draw(103, style), people, 1e-4f));
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 2);
}

TEST_F(Cache, PartialScaledAndUncachedDrawsAreNeverKept)
{
    TlnGui::IconStyle style;
    style.Color = IM_COL32_WHITE;
    style.Progress = 0.5f;
    draw(112, style);
    style.Progress = 1.0f;
    style.Scale = 1.5f;
    draw(112, style);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 0);
    style.Scale = 1.0f;
    draw(112, style);
    ASSERT_EQ(TlnGui::GetIconCacheSize(), 1);
    TlnGui::SetIconCacheEnabled(false);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 0);
    EXPECT_FALSE(draw(112, style).vertices.empty());
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 0);
    // Sizes past what the key holds are drawn, not kept.
    TlnGui::SetIconCacheEnabled(true);
    reset(aa);
    TlnGui::DrawIcon(list, 115, ImVec2(0, 0), style, 1e30f);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 0);
    EXPECT_TRUE(well_formed());
}

// An icon that starts a new draw command in the middle of its drawing.
void clipped(const TlnGui::IconCanvas& canvas, void*)
{
    canvas.DrawList->PushClipRect(ImVec2(0, 0), ImVec2(10, 10));
    canvas.DrawList->AddRectFilled(ImVec2(1, 1), ImVec2(5, 5), IM_COL32_WHITE);
    canvas.DrawList->PopClipRect();
    canvas.Line(4.6f, 12.0f, 19.4f, 12.0f);
}

TEST_F(Cache, AnIconThatStartsANewCommandIsDrawnButNotKept)
{
    const int id = TlnGui::RegisterIcon("Clipped", clipped, nullptr);
    ASSERT_EQ(id, 1024);
    TlnGui::IconStyle style;
    style.Color = IM_COL32(0, 255, 0, 255);
    const Drawn first = draw(id, style), second = draw(id, style);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 0);
    EXPECT_TRUE(alike(first, second, 0.0f));
    // The line is recoloured like any other miss.
    EXPECT_EQ(first.vertices.back().col & 0x00FFFFFFu, 0x00FF00u);
    EXPECT_TRUE(well_formed());
}

TEST_F(Cache, The2049thEntryEmptiesTheCacheBeforeItIsKept)
{
    TlnGui::IconStyle style;
    style.Color = IM_COL32_WHITE;
    style.StrokeWidth = 1.0f;
    for (int i = 0; i < TlnGui::IconCacheCapacity; ++i) {
        reset(aa);
        TlnGui::DrawIcon(list, 115, ImVec2(50, 50), style, 8.0f + float(i) / 8.0f);
    }
    ASSERT_EQ(TlnGui::GetIconCacheSize(), 2048);
    reset(aa);
    TlnGui::DrawIcon(list, 115, ImVec2(50, 50), style, 8.0f + 2048.0f / 8.0f);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 1);
    EXPECT_GT(list->VtxBuffer.Size, 0);
    // The earlier ones are gone: drawing the first again is a new entry.
    reset(aa);
    TlnGui::DrawIcon(list, 115, ImVec2(50, 50), style, 8.0f);
    EXPECT_EQ(TlnGui::GetIconCacheSize(), 2);
}

} // namespace
